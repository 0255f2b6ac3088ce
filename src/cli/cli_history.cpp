/*
 * Implements the history subcommand. It builds a History::Filter from --profile, --player and
 * --since, and opens the action record read-only in the program folder or in --folder. Each
 * matching action is printed as one line of tab-separated fields on standard output. Text fields
 * are escaped so a tab or line feed inside them cannot split a field or a line. Usage errors exit
 * 1, a record that cannot be opened or queried exits 2, and an empty result still exits 0.
 */
#include "cli_history.h"
#include "subcommand.h"

#include "cli/escape.h"
#include "record/banrecordstore.h"
#include "record/historyquery.h"
#include "util/programfolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Process exit statuses, as listed in the help text.
enum Exit { Ok = 0, Usage = 1, NoRecord = 2 };

// Escapes control characters, the separators included, so each field stays within its own column
// and line.
QString field(const QString &text) {
    return escapeControls(text, Separators::Escaped);
}

QByteArray line(const RecordedAction &a) {
    // The field order matches the help text. The time and the console id are formatted by the
    // program and are not escaped.
    const QStringList fields{History::storedTime(a.time),
                             field(a.profile),
                             field(a.server),
                             field(a.action),
                             field(a.playerName),
                             field(a.playerAddress),
                             QString::number(a.consoleId),
                             field(a.text),
                             field(a.outcome)};
    // Fields are joined with tabs, and the line ends with a line feed and is encoded as UTF-8.
    return (fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
}

} // namespace

int runHistoryCommand(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the record of player actions (warnings, kicks, bans, messages, ban removals "
        "and banlist clears) that the program keeps in its folder, oldest first, one line "
        "per action with these fields separated by tabs: time (UTC), profile, server, "
        "action, player, address, console id, text announced, outcome (ok: the server "
        "took it; failed: it did not; cancelled: called off after the announcement; "
        "unknown: its reply was lost and what the server did could not be checked). "
        "Control characters in a field, the tab and line feed among them, are "
        "shown as \\xHH.\n"
        "Exit status: 0 printed (also when nothing matched); 1 usage error; 2 there is no "
        "record in the folder, or it cannot be read."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption profileOpt(QStringLiteral("profile"),
                                        QStringLiteral("Only actions of this profile."),
                                        QStringLiteral("NAME"));
    const QCommandLineOption sinceOpt(
        QStringLiteral("since"),
        QStringLiteral("Only actions at or after DATE, in UTC: YYYY-MM-DD or "
                       "YYYY-MM-DDTHH:MM[:SS]."),
        QStringLiteral("DATE"));
    const QCommandLineOption playerOpt(
        QStringLiteral("player"),
        QStringLiteral("Only actions on players whose name contains TEXT (letters A-Z in "
                       "either case; at most %1 characters).")
            .arg(History::kMaxPlayerText),
        QStringLiteral("TEXT"));
    const QCommandLineOption folderOpt(
        QStringLiteral("folder"),
        QStringLiteral("The folder that holds the record (default: the folder the window "
                       "keeps its files in, as sentrel --print-folder names it)."),
        QStringLiteral("DIR"));
    parser.addOptions({profileOpt, sinceOpt, playerOpt, folderOpt});

    switch (Cli::parseSubcommand(parser, arguments, QStringLiteral("[options]"),
                                 QStringLiteral("history [options]"))) {
    case Cli::Parsed::Usage:
        return Usage;
    case Cli::Parsed::Answered:
        return Ok;
    case Cli::Parsed::Run:
        break;
    }
    QTextStream err(stderr);
    // Positional arguments are refused rather than ignored.
    if (!parser.positionalArguments().isEmpty()) {
        err << "history takes no arguments besides its options.\n";
        return Usage;
    }

    History::Filter filter;
    if (parser.isSet(profileOpt))
        filter.profile = parser.value(profileOpt);
    if (parser.isSet(playerOpt)) {
        filter.player = parser.value(playerOpt);
        // A player text longer than History::kMaxPlayerText characters is a usage error, checked
        // before the record is opened.
        if (filter.player->size() > History::kMaxPlayerText) {
            err << "The --player text is too long: at most " << History::kMaxPlayerText
                << " characters.\n";
            return Usage;
        }
    }
    if (parser.isSet(sinceOpt)) {
        // A date that cannot be parsed becomes nullopt and is a usage error. Without --since, the
        // filter has no start time.
        filter.since = History::parseSince(parser.value(sinceOpt));
        if (!filter.since) {
            err << "The date must read YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS] (UTC).\n";
            return Usage;
        }
    }
    // --folder replaces the default program folder, and BanRecordStore gives the record's path
    // inside it.
    const QString folder =
        parser.isSet(folderOpt) ? parser.value(folderOpt) : defaultProgramFolder();
    const QString path = BanRecordStore::pathIn(folder);

    BanRecordStore store;
    // Opened read-only. If the open fails, the command exits 2 with the store's message and the
    // native path.
    const BanRecordStore::Opening opening = store.open(path, BanRecordStore::Mode::ReadOnly);
    if (!opening.opened()) {
        err << "No record can be read at " << QDir::toNativeSeparators(path) << ": "
            << opening.message << ".\n";
        return NoRecord;
    }
    QString error;
    // On failure the query fills error and returns nullopt, which also exits 2.
    const std::optional<QList<RecordedAction>> actions = store.history(filter, &error);
    if (!actions) {
        err << "The record at " << QDir::toNativeSeparators(path) << " cannot be read: " << error
            << ".\n";
        return NoRecord;
    }
    // Each line is written as bytes, and standard output is flushed once after the last line.
    for (const RecordedAction &a : *actions) {
        const QByteArray bytes = line(a);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }
    std::fflush(stdout);
    return Ok;
}
