/*
 * Sends the first argument to the console, query or history subcommand, which gets the whole
 * argument list and returns its own exit status. Otherwise it answers version and help itself, or
 * prints the usage to standard error and exits with 1.
 */
#include "cli/cli_console.h"
#include "cli/cli_history.h"
#include "cli/cli_query.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

namespace {

void printUsage(QTextStream &out) {
    out << "Usage: sentrel-cli <command> [options]\n"
           "\n"
           "Commands:\n"
           "  console   send commands to a game server's remote console and print the replies\n"
           "  query     ask a game server's status query for its info and players\n"
           "  history   print the program's record of warnings, kicks and bans\n"
           "\n"
           "Run 'sentrel-cli <command> --help' for the options and exit statuses of a\n"
           "command, 'sentrel-cli --version' for the version.\n";
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sentrel-cli"));
    // SENTREL_VERSION must be defined as a string when compiling.
    QCoreApplication::setApplicationVersion(QStringLiteral(SENTREL_VERSION));
    // The program's own diagnostics are for debugging, not for a script's terminal;
    // QT_LOGGING_RULES still switches them on.
    QLoggingCategory::setFilterRules(QStringLiteral("sentrel.*.debug=false"));
    const QStringList args = QCoreApplication::arguments();
    // value(1) is empty when no command is named, which leads to the error below.
    const QString command = args.value(1);
    // The list still holds the command word; parseSubcommand takes it out.
    if (command == QLatin1String("console"))
        return runConsoleCommand(args);
    if (command == QLatin1String("query"))
        return runQueryCommand(args);
    if (command == QLatin1String("history"))
        return runHistoryCommand(args);
    // Only the first argument is checked here; a subcommand answers its own --version.
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        QTextStream out(stdout);
        printUsage(out);
        return 0;
    }
    QTextStream err(stderr);
    if (command.isEmpty())
        err << "Name a command to run.\n\n";
    else
        err << "Unknown command \"" << command << "\".\n\n";
    // The usage goes to standard error, and the exit status 1 matches a subcommand's usage error.
    printUsage(err);
    return 1;
}
