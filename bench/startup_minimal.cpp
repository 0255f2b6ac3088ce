// The least a Qt Widgets program does to put a window on screen, ending once it has been
// painted: the other child of bench_startup.
#include "startup_first_paint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Hello"));
    window.resize(640, 480);
    ExitAfterFirstPaint exit(&window);
    window.show();
    return app.exec();
}
