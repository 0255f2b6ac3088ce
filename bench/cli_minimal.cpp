// The least a Qt command-line program linked as sentrel-cli is does: it loads the same
// libraries, makes its application object and ends. Beside sentrel-cli and quakestat in
// bench_monitor_cli, it shows what starting such a program costs before any work.
#include <QCoreApplication>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    return 0;
}
