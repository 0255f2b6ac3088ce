#include "ui/application.h"
#include "ui/form1.h"
#include "ui/systemdesktop.h"
#include "ui/widgetdialogs.h"
#include "util/clock.h"
#include "util/environment.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    Application::prepare();

    SystemClock clock;
    WidgetDialogs dialogs;
    SystemDesktop desktop;
    Environment env;
    env.clock = &clock;
    env.dialogs = &dialogs;
    env.desktop = &desktop;
    env.programFolder = QCoreApplication::applicationDirPath();

    form1 window(env);
    dialogs.setParentWidget(&window);
    window.Form_Load();
    window.show();
    return app.exec();
}
