/*
 * Parses the game.listplayers reply into id, address and name records and assigns them to roster
 * entries. lineShape finds the id and where the name starts from the fixed start of a line.
 * remoteAt finds the last " is remote ip:", and the name is what lies between the two.
 * parseAddressTable cuts the reply into lines, keeping a known name's embedded line feeds within
 * one line. MatchPlayerAddresses then pairs records with roster entries by name in two passes.
 */
#include "listplayers.h"

#include <algorithm>
#include <vector>

namespace {

const QString kRemote = QStringLiteral(" is remote ip:");
const QString kHash = QStringLiteral(" hash:");
const QString kIdPrefix = QStringLiteral("Id:");

// nameStart indexes the line where the name begins, after "Id:", the id, blanks and "- ".
struct LineShape {
    int id = 0;
    qsizetype nameStart = 0;
};

// "Id:", blanks, the id's digits, blanks, "-" and one blank: where the name starts.
std::optional<LineShape> lineShape(QStringView line) {
    if (!line.startsWith(kIdPrefix))
        return std::nullopt;
    qsizetype i = kIdPrefix.size();
    while (i < line.size() && line[i] == QLatin1Char(' '))
        ++i;
    int id = 0;
    int digits = 0;
    // The five-digit limit stops int overflow on a long run of digits, and the 32767 check keeps
    // the id in 16 bits.
    for (; i < line.size() && line[i] >= QLatin1Char('0') && line[i] <= QLatin1Char('9'); ++i) {
        if (++digits > 5)
            return std::nullopt;
        id = id * 10 + (line[i].unicode() - '0');
    }
    if (digits == 0 || id > 32767)
        return std::nullopt;
    while (i < line.size() && line[i] == QLatin1Char(' '))
        ++i;
    // The "-" and the blank after it are optional: "Id: 3 Bob" still puts nameStart at "B".
    if (i < line.size() && line[i] == QLatin1Char('-')) {
        ++i;
        if (i < line.size() && line[i] == QLatin1Char(' '))
            ++i;
    }
    return LineShape{id, i};
}

// Position of the " is remote ip:" that ends the name, or -1.
qsizetype remoteAt(QStringView line, qsizetype nameStart) {
    // lastIndexOf is used so that a name containing " is remote ip:" stays part of the name.
    const qsizetype at = line.lastIndexOf(kRemote);
    // With an empty name the blank after "-" is also the blank before "is remote ip:".
    return at >= nameStart - 1 ? at : -1;
}

QString addressAfter(QStringView line, qsizetype remote) {
    QStringView rest = line.mid(remote + kRemote.size());
    const qsizetype hash = rest.indexOf(kHash);
    if (hash >= 0)
        rest = rest.left(hash);
    return rest.trimmed().toString();
}

} // namespace

QString ExtractPlayerAddress(const QString &line) {
    const std::optional<LineShape> shape = lineShape(line);
    // Without a line shape, nameStart 0 sets the lower bound to -1, so any " is remote ip:" in the
    // line counts.
    const qsizetype remote = remoteAt(line, shape ? shape->nameStart : 0);
    return remote < 0 ? QString() : addressAfter(line, remote);
}

QString ExtractPlayerName(const QString &line) {
    const std::optional<LineShape> shape = lineShape(line);
    if (!shape)
        return {};
    const qsizetype remote = remoteAt(line, shape->nameStart);
    // With no address marker, everything after the prefix is the name: a bot's line keeps its "is
    // an AI bot" tail.
    if (remote < 0)
        return line.mid(shape->nameStart);
    return remote <= shape->nameStart ? QString()
                                      : line.mid(shape->nameStart, remote - shape->nameStart);
}

std::optional<AddressRecord> parseListPlayersLine(const QString &line) {
    const std::optional<LineShape> shape = lineShape(line);
    if (!shape)
        return std::nullopt;
    return AddressRecord{shape->id, ExtractPlayerAddress(line), ExtractPlayerName(line)};
}

// broken holds the known names that contain a line feed, longest first, so a name that extends a
// shorter one is tried before it.
AddressTableReading parseAddressTable(const QString &reply, const QStringList &knownNames) {
    QStringList broken;
    for (const QString &name : knownNames) {
        if (name.contains(QLatin1Char('\n')))
            broken.append(name);
    }
    std::sort(broken.begin(), broken.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });

    AddressTableReading reading;
    qsizetype pos = 0;
    while (true) {
        // Only text before a line feed is read, so a trailing piece without one is dropped.
        qsizetype end = reply.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            break;
        const QStringView rest = QStringView(reply).mid(pos);
        // When a player line's name starts with a broken known name followed directly by " is
        // remote ip:", the line end is searched again after that name, so the name's own line
        // feeds do not cut the line.
        if (const auto shape = lineShape(rest.left(end - pos)); shape && !broken.isEmpty()) {
            const QStringView name = rest.mid(shape->nameStart);
            for (const QString &known : std::as_const(broken)) {
                if (name.startsWith(known) && name.mid(known.size()).startsWith(kRemote)) {
                    end = reply.indexOf(QLatin1Char('\n'), pos + shape->nameStart + known.size());
                    break;
                }
            }
            // No line feed after the joined name means the line is unfinished, so reading stops
            // there.
            if (end < 0)
                break;
        }
        const QString line = reply.mid(pos, end - pos);
        pos = end + 1;
        // Blank lines neither add a record nor mark the reply malformed.
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<AddressRecord> record = parseListPlayersLine(line);
        if (record)
            reading.table.append(*record);
        else
            reading.wellFormed = false;
    }
    return reading;
}

void MatchPlayerAddresses(Roster &roster, const AddressTable &table) {
    // A name exactly as the console prints it claims its line first; only then are blanks
    // around names ignored, and only for lines nobody claimed. Otherwise " Bob" - another
    // player - would take Bob's address and console id, and a kick would hit Bob.
    std::vector<bool> claimed(table.size(), false);
    std::vector<bool> matched(roster.size(), false);
    // assign copies the address and id and marks the entry, so the second pass skips it.
    const auto assign = [&](qsizetype i, qsizetype j) {
        roster[i].Address = table[j].Address;
        roster[i].ConsoleId = table[j].ConsoleId;
        matched[i] = true;
    };
    for (qsizetype i = 0; i < roster.size(); ++i) {
        // Entries that already have an address are left alone in both passes.
        if (!roster[i].Address.isEmpty())
            continue;
        for (qsizetype j = 0; j < table.size(); ++j) {
            if (table[j].Name == roster[i].Name) {
                assign(i, j);
                claimed[j] = true;
                break;
            }
        }
    }
    for (qsizetype i = 0; i < roster.size(); ++i) {
        if (matched[i] || !roster[i].Address.isEmpty())
            continue;
        // The second pass compares names with their surrounding blanks removed, only against lines
        // no exact match claimed; the first such line wins.
        const QString name = trimBlanks(roster[i].Name);
        for (qsizetype j = 0; j < table.size(); ++j) {
            if (!claimed[j] && trimBlanks(table[j].Name) == name) {
                assign(i, j);
                break;
            }
        }
    }
}
