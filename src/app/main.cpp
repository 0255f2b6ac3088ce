/*
 * Starts the program: the options that print and exit are handled without a display; otherwise it
 * picks the data folder, fills an environment with the clock, dialogs and desktop services, and
 * runs the main window. The environment holds pointers to locals of main; declared before window,
 * they are destroyed after it.
 */
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/systemdesktop.h"
#include "ui/widgetdialogs.h"
#include "util/clock.h"
#include "util/datafolder.h"
#include "util/environment.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <cstring>

namespace {

const char kUsage[] =
    "Usage: sentrel [--print-folder | --help | --version]\n"
    "\n"
    "Without options, starts VARN Sentrel, the remote administration window for a\n"
    "Battlefield 1942 dedicated server.\n"
    "\n"
    "  --print-folder  print the folder the program keeps its profiles and settings in\n"
    "                  (beside the program for a copy in a folder of its own, else the\n"
    "                  user's configuration folder) and exit\n"
    "  -h, --help      print this help and exit\n"
    "  -v, --version   print the version and exit\n";

// The options that print and exit; they need no display. -1: none of them was given
// (Qt's own options, such as -platform, are left to the window).
int runPrintingOption(int argc, char *argv[]) {
    enum class Option { None, PrintFolder, Help, Version } option = Option::None;
    // Only the first recognised option counts, so "--version --help" prints the version; unknown
    // arguments are skipped.
    for (int i = 1; i < argc && option == Option::None; ++i) {
        if (std::strcmp(argv[i], "--print-folder") == 0)
            option = Option::PrintFolder;
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            option = Option::Help;
        else if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            option = Option::Version;
    }
    if (option == Option::None)
        return -1;
    // A core application is enough, since nothing here opens a window.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(Application::name());
    QTextStream out(stdout);
    switch (option) {
    case Option::Help:
        out << kUsage;
        return 0;
    case Option::Version:
        out << "sentrel " << SENTREL_VERSION << '\n';
        return 0;
    default:
        break;
    }
    // Create::No: printing the folder does not create it. When no folder comes back, the problem
    // text goes to stderr with status 1.
    const DataFolder::Choice choice =
        DataFolder::choose(DataFolder::inputsForThisProcess(), DataFolder::Create::No);
    if (choice.folder.isEmpty()) {
        QTextStream(stderr) << "sentrel: " << choice.problem << '\n';
        return 1;
    }
    out << QDir::toNativeSeparators(choice.folder) << '\n';
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    // 0 or 1 means an option ran; -1 falls through to the window.
    if (const int status = runPrintingOption(argc, argv); status >= 0)
        return status;

    QApplication app(argc, argv);
    Application::prepare();

    SystemClock clock;
    WidgetDialogs dialogs;
    SystemDesktop desktop;
    // With no usable folder, the error dialog shows before setParentWidget is called, so it has no
    // parent window.
    const DataFolder::Choice folder = DataFolder::choose(DataFolder::inputsForThisProcess());
    if (folder.folder.isEmpty()) {
        dialogs.messageBox(folder.problem, QStringLiteral("VARN ERROR"), Dialogs::Icon::Critical);
        return 1;
    }
    Environment env;
    env.clock = &clock;
    env.dialogs = &dialogs;
    env.desktop = &desktop;
    env.programFolder = folder.folder;
    env.helpFolder = DataFolder::helpFolder(QCoreApplication::applicationDirPath());

    form1 window(env);
    // Dialogs get the window as their parent once it exists; Form_Load runs before show, so the
    // window is filled when it first appears.
    dialogs.setParentWidget(&window);
    window.Form_Load();
    window.show();
    return app.exec();
}
