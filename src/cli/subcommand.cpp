/*
 * Removes the command word, parses the options that remain, and answers --help and --version
 * before the caller runs the subcommand.
 */
#include "subcommand.h"

#include <QCoreApplication>
#include <QTextStream>

namespace Cli {

Parsed parseSubcommand(QCommandLineParser &parser, QStringList arguments, const QString &synopsis,
                       const QString &named) {
    // Index 0 stays as the program name, which the parser skips.
    arguments.removeAt(1);
    if (!parser.parse(arguments)) {
        QTextStream(stderr) << parser.errorText() << ".\n";
        return Parsed::Usage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // Swaps Qt's usage line for one that also names the subcommand.
        QTextStream(stdout) << parser.helpText().replace(synopsis, named);
        return Parsed::Answered;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << '\n';
        return Parsed::Answered;
    }
    return Parsed::Run;
}

} // namespace Cli
