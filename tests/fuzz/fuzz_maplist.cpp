// Reads arbitrary bytes as the console's reply to game.listmaps, the text before the first
// NUL (when there is one) standing for the running map the status query reported. Checks
// that every name read is a single word without surrounding blanks, that the list never
// has more rows than the reply has lines, and that the next-map mark and the map buttons
// follow the running map.
#include "maps/mapcommands.h"
#include "maps/maplistmodel.h"
#include "settings/retrieval.h"
#include "util/cp1252.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = input.indexOf('\0');
    const QString running = cut < 0 ? QString() : Cp1252::decode(input.first(cut));
    const QString reply = Cp1252::decode(cut < 0 ? input : input.sliced(cut + 1));

    const QStringList names = Settings::parseMapList(reply);
    FUZZ_CHECK(names.size() <= reply.count(QLatin1Char('\n')));
    for (const QString &name : names) {
        FUZZ_CHECK(!name.isEmpty() && name == name.trimmed());
        FUZZ_CHECK(!name.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char('\n')));
        FUZZ_CHECK(MapCommands::sameMap(name, name));
        // A name that passes may follow a map command: nothing in it can end the command.
        if (MapCommands::isPlainMapName(name)) {
            for (const QChar c : name)
                FUZZ_CHECK((c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('_') ||
                           c == QLatin1Char('-') || c == QLatin1Char('.'));
        }
    }

    MapListModel model;
    model.setEntries(mapEntriesFor(names));
    const int count = model.rowCount();
    FUZZ_CHECK(count == names.size());
    FUZZ_CHECK(MapCommands::sameMap(running, running));

    MapCommands::MarkNextMap(model, running);
    QList<bool> runningRows(count, false);
    for (int row = 0; row < count; ++row) {
        const MapEntry e = model.entry(row);
        FUZZ_CHECK(e.consoleName == names[row] && e.displayName == names[row]);
        const bool same = MapCommands::sameMap(e.consoleName, running);
        FUZZ_CHECK(same == MapCommands::sameMap(running, e.consoleName));
        // An empty running map marks nothing.
        runningRows[row] = same && !running.trimmed().isEmpty();
    }
    for (int row = 0; row < count; ++row) {
        const MapEntry e = model.entry(row);
        // A mark sits exactly on the entries that follow an entry of the running map.
        FUZZ_CHECK(e.next == runningRows[(row + count - 1) % count]);
        const QString text = model.text(row);
        FUZZ_CHECK(text == (e.next ? e.displayName + MapListModel::kNextMark : e.displayName));
        FUZZ_CHECK(model.data(model.index(row), Qt::DisplayRole).toString() == text);
        FUZZ_CHECK(model.data(model.index(row), MapListModel::NextMarkRole).toBool() == e.next);
        const MapCommands::ButtonRule rule =
            MapCommands::selectionRule(e.consoleName, e.next, running);
        FUZZ_CHECK(rule.change == !MapCommands::sameMap(e.consoleName, running));
        FUZZ_CHECK(rule.setNext == !e.next);
    }
    FUZZ_CHECK(model.text(-1).isEmpty() && model.text(count).isEmpty());

    MapCommands::ClearNextMapMarks(model);
    for (const MapEntry &e : model.entries())
        FUZZ_CHECK(!e.next);
    return 0;
}
