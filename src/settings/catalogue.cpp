/*
 * Defines the fixed catalogue behind the settings pages. For each page, it holds an ordered list
 * of editable entries and a parallel list of query variables used to read values back. Both are
 * indexed by page numbers below kPageCount, and row numbers line up between them, so one row picks
 * the same setting in each. Rows past the end of the query list are set-only. The tables are
 * function-local statics built on first use. Every lookup checks page and row and otherwise
 * returns an empty list, a null pointer or an empty string.
 */
#include "catalogue.h"

namespace Settings {

namespace {

// Joins multi-line help texts, so lines break as CRLF.
const QString kCrLf = QStringLiteral("\r\n");

// The maximum comes before the minimum, so numeric(..., 240, 0) allows 0 to 240. An empty choices
// string is what marks the entry as numeric.
SettingEntry numeric(const char *label, const char *variable, const QString &help, qint16 max,
                     qint16 min) {
    return SettingEntry{
        QString::fromLatin1(label), QString::fromLatin1(variable), help, max, min, QString()};
}

// Choice entries carry a zero range, and their options are one '|'-separated string that
// choiceList splits.
SettingEntry choice(const char *label, const char *variable, const QString &help,
                    const char *choices) {
    return SettingEntry{QString::fromLatin1(label),  QString::fromLatin1(variable), help, 0, 0,
                        QString::fromLatin1(choices)};
}

QString text(const char *help) {
    return QString::fromLatin1(help);
}

// Splits a comma-separated list of console variable names into a query list.
QStringList split(const char *list) {
    return QString::fromLatin1(list).split(QLatin1Char(','));
}

} // namespace

// Splitting an empty QString would yield one empty element, so the empty check makes numeric
// entries report no choices at all.
QStringList SettingEntry::choiceList() const {
    return choices.isEmpty() ? QStringList() : choices.split(QLatin1Char('|'));
}

// This page has nine rows but only seven queries, so Rounds Per Level and Server Ticket Ratio
// (rows 7 and 8) can be set but never read back. The ticket ratio is limited to 100–1000.
QList<SettingEntry> BuildSettingsServer() {
    return {
        numeric("Round Time Limit (min)", "admin.TimeLimit",
                text("Rounds will end when this time limit has expired. (0=No Limit)"), 240, 0),
        numeric("Round Score Limit", "admin.ScoreLimit",
                text("Rounds will end when this score is reached.") + kCrLf + text("(0=No Limit)"),
                500, 0),
        numeric("Spawn Time (sec)", "admin.TimeToNextWave",
                text("Set's the interval between waves of reinforcements.") + kCrLf, 120, 0),
        numeric("Spawn Delay (sec)", "admin.SpawnWaveTime",
                text("Sets the delay before players will spawn.") + kCrLf, 120, 0),
        numeric("Start Delay (sec)", "admin.DelayBeforeStartingGame",
                text("Sets the delay before each round starts.") + kCrLf, 120, 0),
        choice("Server Bandwith Limit", "admin.BandwidthChokeLimit",
               text("Set this value to the maximum amount of bandwith the server will be allowed "
                    "to use."),
               kChoicesBandwidth),
        choice("Max Allowed Connection", "admin.MaxAllowedConnectionType",
               text("Set this value to the fastest client connection you want the server to "
                    "support."),
               kChoicesConnection),
        numeric("Rounds Per Level", "admin.SetNrOfRounds",
                text("Number of times each map is played before moving to the next map. (Set "
                     "Only)"),
                10, 1),
        numeric("Server Ticket Ratio", "admin.SetTicketRatio",
                text("Starting ticket values are multiplied by this percentage. (Set Only)"), 1000,
                100),
    };
}

// Six rows, each with a query in the same order. The help texts here are single lines with no
// trailing CRLF.
QList<SettingEntry> BuildSettingsFF() {
    return {
        numeric("Soldier Friendly Fire %", "admin.soldierFFRatio",
                text("Percentage of damage taken from projectiles fired by players on the same "
                     "team."),
                100, 0),
        numeric("Soldier Splash Damage %", "admin.SoldierFFRatioOnSplash",
                text("Percentage of Splash damage taken from projectiles fired by players on the "
                     "same team."),
                100, 0),
        numeric("Vehicle Friendly Fire %", "admin.VehicleFFRatio",
                text("Percentage of damage taken from projectiles fired by vehicles on the same "
                     "team."),
                100, 0),
        // Spelt differently from the query list's "admin.VehicleFFRatioOnSplash"; the server
        // takes both, as it reads command names without regard to case.
        numeric("Vehicle Splash Damage %", "admin.VehicleFFRatiOonSplash",
                text("Percentage of Splash damage taken from projectiles fired by vehicles on "
                     "the same team."),
                100, 0),
        numeric("Friendly Fire Kickback %", "admin.Kickback",
                text("Percentage of friendly fire projectile damage reflected back to the "
                     "originator."),
                100, 0),
        numeric("Splash Damage Kickback %", "admin.KickbackOnSplash",
                text("Percentage of friendly fire Splash damage reflected back to the "
                     "originator."),
                100, 0),
    };
}

// Six rows with matching queries. The choice rows use the yes/no list, and the TK penalty spans 0
// to 5 spawn waves.
QList<SettingEntry> BuildSettingsMisc() {
    return {
        choice("Auto Balance Teams", "admin.AutoBalanceTeam",
               text("Forces players onto the team with fewer players when the player joins the "
                    "server."),
               kChoicesYesNo),
        choice("Allow External Camera Views", "admin.ExternalViews",
               text("This allows external camera views while in vehicles."), kChoicesYesNo),
        choice("Allow Nose Camera View", "admin.AllowNoseCam",
               text("Allows cockpit views without the instrument panel."), kChoicesYesNo),
        choice("Allow Freelook Camera View", "game.EnableFreeCamera",
               text("Allows the player to freely move the camera view while waiting to "
                    "respawn."),
               kChoicesYesNo),
        choice("Enable TK Forgive Mode", "admin.tkPunishMode",
               text("A setting of Yes forgives players who teamkill until the victim punishes the "
                    "offender. A setting of No punishes the offender automatically."),
               kChoicesYesNo),
        numeric("Spawn Delay TK Penalty", "admin.spawnDelayPenaltyForTK",
                text("Sets the number of spawn waves a player must wait to spawn after commiting "
                     "a TK."),
                5, 0),
    };
}

// Seven rows with matching queries. Kick Player Majority has no help text, so its help is an empty
// string.
QList<SettingEntry> BuildSettingsVote() {
    return {
        numeric("Voting Time (sec)", "admin.VotingTime",
                text("Maximum time allowed for players to cast a vote."), 120, 0),
        choice("Enable Map Voting", "admin.EnableMapVote", text("Allows voting to change maps."),
               kChoicesYesNo),
        numeric("Map Voting Majority %", "admin.VoteMapMajority",
                text("Percentage majority votes required to change maps."), 100, 0),
        choice("Enable Kick Player Voting", "admin.EnableKickPlayerVote",
               text("Allows voting to kick players."), kChoicesYesNo),
        numeric("Kick Player Majority %", "admin.VoteKickPlayerMajority", QString(), 100, 0),
        choice("Enable Kick Team Player Voting", "admin.EnableKickTeamPlayerVote",
               text("Allows team voting to kick a team member."), kChoicesYesNo),
        numeric("Kick Team Player Majority %", "admin.VoteKickTeamPlayerMajority",
                text("Percentage majority votes required by a team to kick a member of their "
                     "team."),
                100, 0),
    };
}

// The array is built once, on the first call, and lives for the rest of the program. References
// returned from it, and from the empty fallback, therefore stay valid.
const QList<SettingEntry> &table(int page) {
    static const QList<SettingEntry> tables[kPageCount] = {
        BuildSettingsServer(), BuildSettingsFF(), BuildSettingsMisc(), BuildSettingsVote()};
    static const QList<SettingEntry> none;
    return page >= 0 && page < kPageCount ? tables[page] : none;
}

// The returned pointer refers into a static table, so it stays valid. A row or page out of range
// gives nullptr.
const SettingEntry *entry(int page, int row) {
    const QList<SettingEntry> &rows = table(page);
    return row >= 0 && row < rows.size() ? &rows[row] : nullptr;
}

int rowCount(int page) {
    return int(table(page).size());
}

// Each list must keep the same row order as its page's table, since readBackQueries and
// readBackIndex use row numbers to index into it.
const QStringList &queryList(int page) {
    static const QStringList lists[kPageCount] = {
        split("admin.TimeLimit,admin.ScoreLimit,admin.TimeToNextWave,admin.SpawnWaveTime,"
              "admin.DelayBeforeStartingGame,admin.BandwidthChokeLimit,"
              "admin.MaxAllowedConnectionType"),
        split("admin.soldierFFRatio,admin.SoldierFFRatioOnSplash,admin.VehicleFFRatio,"
              "admin.VehicleFFRatioOnSplash,admin.Kickback,admin.KickbackOnSplash"),
        split("admin.AutoBalanceTeam,admin.ExternalViews,admin.AllowNoseCam,"
              "game.EnableFreeCamera,admin.tkPunishMode,admin.spawnDelayPenaltyForTK"),
        split("admin.VotingTime,admin.EnableMapVote,admin.VoteMapMajority,"
              "admin.EnableKickPlayerVote,admin.VoteKickPlayerMajority,"
              "admin.EnableKickTeamPlayerVote,admin.VoteKickTeamPlayerMajority"),
    };
    static const QStringList none;
    return page >= 0 && page < kPageCount ? lists[page] : none;
}

// Captions follow the same page numbering as the tables; an unknown page gives an empty caption.
QString pageCaption(int page) {
    static const char *const captions[kPageCount] = {"Server", "FF", "Misc", "Voting"};
    return page >= 0 && page < kPageCount ? QString::fromLatin1(captions[page]) : QString();
}

} // namespace Settings
