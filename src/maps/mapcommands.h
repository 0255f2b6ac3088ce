#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class MapListModel;

// The rules behind the map buttons, free of widgets and sockets: which map names are
// the same map, which entries may be sent to the console, and where the next-map mark
// goes.
namespace MapCommands {

inline constexpr char kChangeMap[] = "admin.changemap ";
inline constexpr char kRestartMap[] = "admin.RestartMap";
inline constexpr char kSetNextLevel[] = "admin.setNextLevel ";
inline constexpr char kTogglePause[] = "admin.togglegamepause";
// The console log spells the command with a capital S.
inline constexpr char kSetNextEcho[] = "> admin.SetNextLevel ";
inline constexpr char kRestartEcho[] = "> admin.RestartMap";

// After Change or Restart the status is asked again this often, this many times at most,
// until it shows the map the command loads: the roster, the counts and the map name then
// agree within seconds instead of at the next refresh.
inline constexpr int kFollowIntervalMs = 2000;
inline constexpr int kFollowQueries = 5;

// The status query writes "El Alamein" where the map list has "el_alamein": two names
// are the same map when they match with blanks and underscores alike and the letter case
// ignored. Surrounding blanks do not count.
bool sameMap(const QString &a, const QString &b);

// Whether a map name may follow a map command on the console line: not empty, and made
// of ASCII letters, digits, '_', '-' and '.' alone. Anything else (a blank, a quote, ';',
// '\\', a control character) could end the name early or start another command.
bool isPlainMapName(const QString &name);

void ClearNextMapMarks(MapListModel &maps);

// Marks the entry after each entry of the running map; after the last entry the
// rotation starts again, so the first entry is marked then. An empty map name marks
// nothing.
void MarkNextMap(MapListModel &maps, const QString &mapName);

// Which of "Change" and "Set Next" a selected entry allows: no change to the map that is
// running, no second Set Next for the entry already marked.
struct ButtonRule {
    bool change = true;
    bool setNext = true;
    bool operator==(const ButtonRule &) const = default;
};
ButtonRule selectionRule(const QString &consoleName, bool marked, const QString &runningMap);

// What the server's answer to "admin.setNextLevel" alone says about the next map: the
// map's name, or its number in the map list (1 the first entry). True when it names
// expected, false when it names another map, nothing when it is no such answer (an
// error text, say) and tells nothing.
std::optional<bool> nextLevelIs(const QString &reply, const QString &expected,
                                const QStringList &listNames);

} // namespace MapCommands
