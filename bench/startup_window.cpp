// The program as it starts (see src/app/main.cpp), ending once its window has been
// painted: one child of bench_startup. The program folder is the first argument, so
// that its profile and settings are read as on any start after the first.
#include "benchwindow.h"
#include "startup_first_paint.h"
#include "ui/application.h"
#include "ui/form1.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    Application::prepare();

    SystemClock clock;
    SilentDialogs dialogs;
    SystemDesktop desktop;
    Environment env;
    env.clock = &clock;
    env.dialogs = &dialogs;
    env.desktop = &desktop;
    env.programFolder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath();

    form1 window(env);
    window.Form_Load();
    ExitAfterFirstPaint exit(&window);
    window.show();
    return app.exec();
}
