#pragma once

#include <QCommandLineParser>
#include <QStringList>

namespace Cli {

enum class Parsed {
    Run,      // the arguments are good: carry the subcommand out
    Answered, // --help or --version was printed: exit with success
    Usage     // the arguments are wrong; the parser's error is printed: exit with a usage error
};

// Parses the arguments of a subcommand (arguments[1] is the word naming it, taken out
// here) and answers --help and --version itself. The help's usage line names the
// subcommand: synopsis (Qt's "[options] HOST") is printed as named ("query [options] HOST...").
Parsed parseSubcommand(QCommandLineParser &parser, QStringList arguments, const QString &synopsis,
                       const QString &named);

} // namespace Cli
