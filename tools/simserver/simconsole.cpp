/*
 * Turns one console command line into the text the server prints. execute() splits the line with
 * parse() into a lower-cased name and its arguments, then tries the settings catalogue first, then
 * the commands that take arguments, then a table of commands that take none, and answers anything
 * else with the unknown-object error. A command that succeeds without output returns an empty
 * string, and every refusal returns the two-line text built by errorText(). All changes to the
 * game are made through SimGame's methods.
 */
#include "simconsole.h"

#include "simgame.h"

#include <QStringList>

namespace SimConsole {

namespace {

// rest keeps the argument text whole, inner blanks and quotes included, for echo and game.sayall;
// args splits it at runs of blanks, so a quoted name with a blank becomes two arguments.
struct Command {
    QString line; // as received
    QString name; // lower case
    QString rest; // everything after the first blank, leading blanks removed
    QStringList args;
};

Command parse(const QString &line) {
    Command c;
    c.line = line;
    // Only a space ends the name, after outer blanks are trimmed: "  ECHO hi" has the name "echo".
    const QString trimmed = line.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    c.name = (blank < 0 ? trimmed : trimmed.left(blank)).toLower();
    if (blank >= 0) {
        c.rest = trimmed.mid(blank + 1);
        // Extra blanks between the name and the first argument are dropped: "echo   hi" gives rest
        // "hi".
        while (c.rest.startsWith(QLatin1Char(' ')))
            c.rest.remove(0, 1);
        c.args = c.rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return c;
}

// Checks the argument count; returns the error text when it does not fit.
std::optional<QString> arity(const Command &c, int min, int max) {
    // Example: admin.kickplayer with no argument gives "Too few arguments, the min no of arguments
    // is 1!".
    if (c.args.size() < min)
        return errorText(c.line, tooFew(min));
    if (c.args.size() > max)
        return errorText(c.line, tooMany(max));
    return std::nullopt;
}

// Without an argument a setting answers its current value, unless the spec is setOnly; with one
// argument it sets the value, and an empty problem text from set() means success with an empty
// reply.
QString setting(SimGame &game, const Command &c, int index) {
    const SimSettings::Spec &spec = SimSettings::catalogue()[index];
    if (c.args.isEmpty()) {
        if (spec.setOnly)
            return errorText(c.line, tooFew(1));
        return game.settings().value(spec.name);
    }
    if (auto bad = arity(c, 1, 1))
        return *bad;
    const QString problem = game.settings().set(spec.name, c.args[0]);
    return problem.isEmpty() ? QString() : errorText(c.line, problem);
}

QString unquote(QString text) {
    // Only a pair of quotes around the whole text is stripped; a lone opening quote and any inner
    // quotes stay.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

QString kick(SimGame &game, const Command &c) {
    if (auto bad = arity(c, 1, 1))
        return *bad;
    bool ok = false;
    // A non-number id is a syntax error; a number that matches no player gives "Player not
    // found!".
    const int id = c.args[0].toInt(&ok);
    if (!ok)
        return errorText(c.line, QString::fromLatin1(kWrongSyntax));
    if (!game.removePlayer(id))
        return errorText(c.line, QString::fromLatin1(kPlayerNotFound));
    return {};
}

QString mapCommand(SimGame &game, const Command &c, bool next) {
    // Alone, as a setting is, it answers the map the next round loads.
    if (next && c.args.isEmpty())
        return game.maps()[game.nextMapIndex()].name;
    if (auto bad = arity(c, 1, 1))
        return *bad;
    QString map = c.args[0];
    // The next level may also be given by its number in game.listmaps.
    bool isNumber = false;
    const int number = map.toInt(&isNumber);
    // Numbers count from 1 as listMaps prints them, so "2" picks maps()[1]; only setnextlevel
    // takes numbers, and one out of range is tried as a map name.
    if (next && isNumber && number >= 1 && number <= game.maps().size())
        map = game.maps()[number - 1].name;
    const bool done = next ? game.setNextMap(map) : game.changeMap(map);
    return done ? QString() : errorText(c.line, QString::fromLatin1(kMapNotFound));
}

} // namespace

QString tooFew(int min) {
    return QStringLiteral("Too few arguments, the min no of arguments is %1!").arg(min);
}

QString tooMany(int max) {
    return QStringLiteral("Too many arguments, the max no of arguments is %1!").arg(max);
}

QString errorText(const QString &line, const QString &message) {
    return QStringLiteral("Error  (1): %1\nError : %2\n").arg(line, message);
}

QString listPlayers(const SimGame &game) {
    QString out;
    for (const SimPlayer &p : game.players()) {
        // The id is right-aligned in two characters, so id 5 prints as "Id: 5".
        out += QStringLiteral("Id:%1 - %2 is remote ip: %3").arg(p.id, 2).arg(p.name, p.address);
        if (game.listHashes())
            out += QStringLiteral(" hash:") + p.keyHash;
        out += QLatin1Char('\n');
    }
    return out;
}

QString listMaps(const SimGame &game) {
    QString out;
    for (int i = 0; i < game.maps().size(); ++i) {
        const SimMap &m = game.maps()[i];
        // Numbering starts at 1, matching the numbers admin.setnextlevel accepts.
        out += QStringLiteral("%1 %2 %3\n").arg(i + 1).arg(m.name, m.gameType);
    }
    return out;
}

QString listBans(const SimGame &game) {
    QString out;
    for (const QString &ip : game.banList())
        out += ip + QLatin1Char('\n');
    return out;
}

QString execute(SimGame &game, const QString &line) {
    const Command c = parse(line);
    // A blank line gets an empty reply, not an error.
    if (c.name.isEmpty())
        return {};
    // Settings are looked up before every command below, so a setting name always wins over a
    // command of the same name.
    const int settingIndex = SimSettings::indexOf(c.name);
    if (settingIndex >= 0)
        return setting(game, c, settingIndex);

    if (c.name == QLatin1String("echo"))
        return c.rest;
    if (c.name == QLatin1String("game.sayall")) {
        if (c.rest.isEmpty())
            return errorText(c.line, tooFew(1));
        // Quotes around the whole message are removed before it reaches the chat log.
        game.say(unquote(c.rest));
        return {};
    }
    if (c.name == QLatin1String("admin.kickplayer"))
        return kick(game, c);
    if (c.name == QLatin1String("admin.changemap"))
        return mapCommand(game, c, false);
    if (c.name == QLatin1String("admin.setnextlevel"))
        return mapCommand(game, c, true);
    if (c.name == QLatin1String("admin.addaddresstobanlist")) {
        if (auto bad = arity(c, 1, 1))
            return *bad;
        // ban() fails only on an address parseAddress rejects; banning an address already on the
        // list still succeeds.
        return game.ban(c.args[0]) ? QString()
                                   : errorText(c.line, QString::fromLatin1(kWrongSyntax));
    }
    if (c.name == QLatin1String("admin.removeaddressfrombanlist")) {
        if (auto bad = arity(c, 1, 1))
            return *bad;
        // Unbanning an address not on the list is not an error.
        game.unban(c.args[0]);
        return {};
    }

    // Commands without arguments.
    using Action = QString (*)(SimGame &);
    // Built once; every entry runs only after arity(c, 0, 0), so any argument gets the too-many
    // error.
    static const QList<QPair<QString, Action>> plain{
        {QStringLiteral("game.listplayers"), [](SimGame &g) { return listPlayers(g); }},
        {QStringLiteral("game.listmaps"), [](SimGame &g) { return listMaps(g); }},
        {QStringLiteral("admin.listbannedaddresses"), [](SimGame &g) { return listBans(g); }},
        {QStringLiteral("admin.clearbanlist"),
         [](SimGame &g) {
             g.clearBans();
             return QString();
         }},
        {QStringLiteral("admin.restartmap"),
         [](SimGame &g) {
             g.restartMap();
             return QString();
         }},
        {QStringLiteral("admin.togglegamepause"),
         [](SimGame &g) {
             g.togglePause();
             return QString();
         }},
    };
    for (const auto &[name, action] : plain) {
        if (c.name == name) {
            if (auto bad = arity(c, 0, 0))
                return *bad;
            return action(game);
        }
    }
    return errorText(c.line, QString::fromLatin1(kUnknown));
}

} // namespace SimConsole
