// The practice server's pure parts: settings, console commands, the server's reading of
// client bytes, and the status query replies.
#include "simconsole.h"
#include "simgame.h"
#include "simquery.h"
#include "simwire.h"

#include "console/wire.h"
#include "util/cp1252.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Builds the configuration most tests start from: a fixed seed of 7 and a 64-player cap, with the
// player count as the only argument. Tests that need another cap or awkward names copy the result
// and change that field before building a SimGame.
SimConfig staticConfig(int players = 4) {
    SimConfig c;
    c.players = players;
    c.maxPlayers = 64;
    c.isStatic = true;
    c.seed = 7;
    return c;
}

// The real server's error form and messages, written out here rather than taken from the
// practice server's own constants, so that a change to those shows.
QString err(const QString &line, const QString &message) {
    // Produces the two-line error text the console returns for a rejected line, each line ending
    // in a line feed; note the two blanks before "(1)". For example, err("admin.fly", kUnknown)
    // gives "Error  (1): admin.fly", a line feed, "Error : Unknown object or method!" and a line
    // feed. The line argument must be the command exactly as sent, trailing blanks included,
    // because tests compare whole replies.
    return QStringLiteral("Error  (1): %1\nError : %2\n").arg(line, message);
}

// Texts for the four fixed console errors; each goes into err() as its second argument.
const QString kUnknown = QStringLiteral("Unknown object or method!");
const QString kWrongSyntax = QStringLiteral("Wrong syntax!");
const QString kPlayerNotFound = QStringLiteral("Player not found!");
const QString kMapNotFound = QStringLiteral("Map not found!");

// Argument-count message for a command given fewer arguments than it needs. tooFew(1) ends in "is
// 1!", the form a bare set-only name or a kick with no id gets.
QString tooFew(int min) {
    return QStringLiteral("Too few arguments, the min no of arguments is %1!").arg(min);
}

// Counterpart of tooFew. tooMany(0) is what a command that takes no argument reports when given
// one, and tooMany(1) is what a setter reports for two values.
QString tooMany(int max) {
    return QStringLiteral("Too many arguments, the max no of arguments is %1!").arg(max);
}

// A datagram's fields split at backslashes, the empty first one included, as the
// program's field operations count them.
QList<QByteArray> fields(const QByteArray &d) {
    // QByteArray::split keeps empty parts, so \a\1 yields three fields: empty, a and 1. A datagram
    // that starts with a backslash and holds only whole key/value pairs therefore splits into an
    // odd count, one plus twice the pairs, which the shape tests check.
    return d.split('\\');
}

// The key/value pairs of a datagram that starts with a backslash.
QList<QPair<QByteArray, QByteArray>> pairsOf(const QByteArray &d) {
    QList<QPair<QByteArray, QByteArray>> out;
    const QList<QByteArray> f = fields(d);
    // Starts at field 1 to skip the empty field before the leading backslash, and steps by two.
    // The i + 1 bound drops a trailing key that has no value. For \final\\queryid\12.1 this gives
    // the pairs (final, empty) and (queryid, 12.1).
    for (qsizetype i = 1; i + 1 < f.size(); i += 2)
        out.append({f[i], f[i + 1]});
    return out;
}

// Returns the value of the first pair whose key matches, searching the datagrams in order. A
// missing key and a key with an empty value both come back as an empty array, so isEmpty() cannot
// tell them apart.
QByteArray valueOf(const QList<QByteArray> &datagrams, const QByteArray &key) {
    for (const QByteArray &d : datagrams) {
        for (const auto &[k, v] : pairsOf(d)) {
            if (k == key)
                return v;
        }
    }
    return {};
}

// Streams built in the tests use the client-side Wire encoder, so the reader's decodeCredential is
// checked against that real encoding.
QByteArray credential(const QString &text, const QByteArray &key) {
    return Wire::EncodeCredential(text, key);
}

// Lays out a console packet by hand: a 32-bit string count, then each string as a 32-bit length
// followed by its raw bytes. No terminator is added, so the caller decides which bytes end a
// command. packet({}) is just a count of zero.
QByteArray packet(const QList<QByteArray> &strings) {
    QByteArray out;
    Wire::appendInt32(out, qint32(strings.size()));
    for (const QByteArray &s : strings) {
        Wire::appendInt32(out, qint32(s.size()));
        out += s;
    }
    return out;
}

// Feeds a stream to a reader in pieces of `step` bytes; returns what was read: the
// credential texts first, then one entry per packet with its commands joined by "|".
QStringList readStream(const QByteArray &stream, qsizetype step, const QByteArray &key,
                       int credentials, bool *invalid) {
    // The reader is told what comes next before each item and is re-armed after each completed one
    // below. The first `credentials` items are read as credentials and every later one as a
    // packet.
    SimWire::Reader reader;
    if (credentials > 0)
        reader.expectCredential();
    else
        reader.expectPacket();
    QStringList out;
    *invalid = false;
    // Slices the stream into pieces of at most `step` bytes, the last one shorter when the size is
    // not a multiple; for example, 10 bytes at step 4 give pieces of 4, 4 and 2. A step of
    // stream.size() feeds the whole stream at once. The invalid flag is set only on an Invalid
    // verdict, so a stream that ends mid-item leaves it false.
    for (qsizetype at = 0; at < stream.size() && !*invalid; at += step) {
        QByteArrayView piece =
            QByteArrayView(stream).sliced(at, std::min(step, stream.size() - at));
        // One piece can finish an item and start the next, so it is fed repeatedly. `used` reports
        // how many bytes feed consumed, and the rest is fed again until the piece is empty or the
        // reader needs more.
        while (!piece.isEmpty()) {
            qsizetype used = 0;
            const auto status = reader.feed(piece, used);
            piece = piece.sliced(used);
            if (status == SimWire::Reader::Status::Invalid) {
                *invalid = true;
                // Leaves the inner loop; the outer loop's condition then stops feeding the
                // remaining pieces, so nothing after a rejected item is read.
                break;
            }
            // The piece ended mid-item; the next piece continues the same item.
            if (status == SimWire::Reader::Status::NeedMore)
                break;
            // Items are classed by how many have been read. While fewer than `credentials` are in
            // the list, this one is a credential, decoded with the same key that encoded it.
            if (out.size() < credentials) {
                out.append(SimWire::decodeCredential(reader.takeCredential(), key));
                // Chooses what the next item is: another credential until the count is reached,
                // then packets for the rest of the stream.
                if (out.size() < credentials)
                    reader.expectCredential();
                else
                    reader.expectPacket();
            } else {
                // A packet that commandsOf rejects shows as "<bad>". Accepted ones join their
                // commands with bars, so an empty command shows as two bars in a row and a packet
                // with no commands as an empty string.
                const auto commands = SimWire::commandsOf(reader.takeStrings());
                out.append(commands ? commands->join(QLatin1Char('|')) : QStringLiteral("<bad>"));
                reader.expectPacket();
            }
        }
    }
    // With two credentials and one packet of one command, the list has three entries: the two
    // texts, then the command.
    return out;
}

// The older client's reading of a players reply: per datagram, every field but
// "queryid" and empty ones up to the player_0 pair; then every second field counted back
// from the end of each datagram, newest datagram first; six values per player.
struct LegacyEntry {
    // One roster row in the order the older client reads a player's six values.
    QString name;
    // A missing or non-numeric value becomes 0 through toInt.
    int kills, deaths, score, ping, team;
};
QList<LegacyEntry> legacyRoster(const QList<QByteArray> &datagrams, int numPlayers) {
    QList<QStringList> stores;
    // Once the player_0 pair is stored, `complete` stays true, so every later datagram contributes
    // an empty store.
    bool complete = false;
    for (const QByteArray &d : datagrams) {
        QStringList store;
        // Decodes the bytes as Windows-1252 before splitting, so names with accented letters come
        // back as the QString the game holds.
        const QStringList f = Cp1252::decode(d).split(QLatin1Char('\\'));
        for (qsizetype i = 0; i < f.size() && !complete; ++i) {
            // Skipping empty fields drops the one before the leading backslash, and also any empty
            // value, so positions below count only non-empty fields.
            if (f[i] == QLatin1String("queryid") || f[i].isEmpty())
                continue;
            if (f[i] == QLatin1String("player_0")) {
                store << f[i] << f.value(i + 1);
                complete = true;
                break;
            }
            store << f[i];
        }
        stores.append(store);
    }
    QStringList values;
    // Within a store of n entries, the indices read are n+1, n-1, n-3 and so on, down to 1 or 2,
    // never 0. For n = 5 that is 6, 4 and 2, giving an empty string, store[4] and store[2]. Index
    // n+1 is past the end and yields an empty string. Index 0, which holds the queryid's value, is
    // never read.
    for (qsizetype k = stores.size() - 1; k >= 0; --k) {
        const qsizetype n = stores[k].size();
        for (qsizetype j = 0; j <= n; j += 2)
            values << stores[k].value(n + 1 - j);
    }
    // Drops the empty strings from each store's out-of-range index, along with any other empty
    // value, leaving one flat list in reading order.
    values.removeAll(QString());
    QList<LegacyEntry> roster;
    // Player p starts at value 6p, so player 2 reads values 12 to 17. value() returns an empty
    // string past the end, which gives an empty name and zeros.
    for (int p = 0; p < numPlayers; ++p) {
        const int off = 6 * p;
        roster.append({values.value(off), values.value(off + 1).toInt(),
                       values.value(off + 2).toInt(), values.value(off + 3).toInt(),
                       values.value(off + 4).toInt(), values.value(off + 5).toInt()});
    }
    return roster;
}

} // namespace

// Qt Test suite for the practice server's logic without any sockets. Each private slot is a test,
// and each slot ending in _data supplies the rows for the slot of the same name without that
// suffix.
class TestSimLogic : public QObject {
    Q_OBJECT
private slots:
    void settingsCatalogue();
    void settings_data();
    void settings();
    void settingsShowInRules();
    void commands_data();
    void commands();
    void listPlayers();
    void listMapsAndBans();
    void kickAndBan();
    void addPlayerGuards();
    void mapCommands();
    void readerSplitsAnywhere();
    void readerLeniency_data();
    void readerLeniency();
    void readerRejectsHostileSizes_data();
    void readerRejectsHostileSizes();
    void readerSurvivesNoise();
    void replyEncoding();
    void requests_data();
    void requests();
    void infoReplyShape();
    void statusShapeMatchesCaptures();
    void longReplySplit_data();
    void longReplySplit();
    void staleSlots();
    void legacyLayout();
    void omitFinal();
    void simulationIsDeterministic();
};

void TestSimLogic::settingsCatalogue() {
    // The variables the program asks for, in its four query lists, answer values; the
    // two set-only ones answer errors.
    const QString queried = QStringLiteral(
        "admin.TimeLimit,admin.ScoreLimit,admin.TimeToNextWave,admin.SpawnWaveTime,"
        "admin.DelayBeforeStartingGame,admin.BandwidthChokeLimit,admin.MaxAllowedConnectionType,"
        "admin.soldierFFRatio,admin.SoldierFFRatioOnSplash,admin.VehicleFFRatio,"
        "admin.VehicleFFRatioOnSplash,admin.Kickback,admin.KickbackOnSplash,"
        "admin.AutoBalanceTeam,admin.ExternalViews,admin.AllowNoseCam,game.EnableFreeCamera,"
        "admin.tkPunishMode,admin.spawnDelayPenaltyForTK,admin.VotingTime,admin.EnableMapVote,"
        "admin.VoteMapMajority,admin.EnableKickPlayerVote,admin.VoteKickPlayerMajority,"
        "admin.EnableKickTeamPlayerVote,admin.VoteKickTeamPlayerMajority");
    // The catalogue holds 28 settings: the 26 names queried below plus the two set-only ones.
    QCOMPARE(SimSettings::catalogue().size(), 28);
    SimGame game(staticConfig());
    // A read must be a plain non-negative decimal, whole or with a fraction, or one of the four
    // connection type names. Error replies hold words and blanks, so they never match.
    const QRegularExpression valueForm(QStringLiteral(
        "^([0-9]+(\\.[0-9]+)?|CTModem56Kbps|CTCable128Kbps|CTCable256Kbps|CTLanT1)$"));
    for (const QString &variable : queried.split(QLatin1Char(','))) {
        // A name sent with no value reads the setting, and the reply is checked against the value
        // form.
        const QString reply = SimConsole::execute(game, variable);
        QVERIFY2(valueForm.match(reply).hasMatch(), qPrintable(variable + " -> " + reply));
    }
    for (const char *setOnly : {"admin.SetNrOfRounds", "admin.SetTicketRatio"}) {
        const QString v = QString::fromLatin1(setOnly);
        // A set-only name sent the way a setting is read gives the too-few error for one argument,
        // not a value.
        QCOMPARE(SimConsole::execute(game, v), err(v, tooFew(1)));
    }
}

// Each row gives a command, the error message expected (empty for success), and a setting to read
// back with its expected value. On a rejected set that value is the default, which shows the
// setting was left alone: time limit 1800, soldier ratio 1, connection type CTLanT1, auto balance
// 0, TK penalty 1.
void TestSimLogic::settings_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("read"); // the setting asked for afterwards
    QTest::addColumn<QString>("value");

    // Builds the out-of-range message; for example, range("0", "14400") is the time limit's bound.
    const auto range = [](const char *min, const char *max) {
        return QStringLiteral("Value out of range, the valid range is %1 to %2!")
            .arg(QLatin1String(min), QLatin1String(max));
    };
    const QString syntax = kWrongSyntax;
    const QString tl = QStringLiteral("admin.TimeLimit");

    QTest::newRow("seconds") << "admin.TimeLimit 2400"
                             << "" << tl << "2400";
    // Setting names match in any letter case.
    QTest::newRow("name in any case") << "ADMIN.timelimit 60"
                                      << "" << tl << "60";
    QTest::newRow("upper bound") << "admin.TimeLimit 14400"
                                 << "" << tl << "14400";
    // 14401 is one past the upper bound, so it is refused and the time limit keeps 1800.
    QTest::newRow("over the range")
        << "admin.TimeLimit 14401" << range("0", "14400") << tl << "1800";
    QTest::newRow("negative") << "admin.TimeLimit -60" << range("0", "14400") << tl << "1800";
    // Whole-number settings reject a fraction as a syntax error rather than rounding it.
    QTest::newRow("fraction on a whole-number setting")
        << "admin.TimeLimit 1.5" << syntax << tl << "1800";
    QTest::newRow("letters") << "admin.TimeLimit abc" << syntax << tl << "1800";
    // Arguments are split at blanks, so two values exceed the one-argument maximum.
    QTest::newRow("two values") << "admin.TimeLimit 5 6" << tooMany(1) << tl << "1800";
    QTest::newRow("ratio") << "admin.soldierFFRatio 0.5"
                           << ""
                           << "admin.soldierFFRatio"
                           << "0.5";
    // A leading dot is accepted, and the value reads back in shortest form: .250 becomes 0.25.
    QTest::newRow("ratio shortest form") << "admin.soldierFFRatio .250"
                                         << ""
                                         << "admin.soldierFFRatio"
                                         << "0.25";
    QTest::newRow("ratio of 50 is a percentage sent by mistake")
        << "admin.soldierFFRatio 50" << range("0", "1") << "admin.soldierFFRatio"
        << "1";
    // Exponent notation is a syntax error even though 1e-1 would be in range, so the ratio stays
    // 1.
    QTest::newRow("exponent") << "admin.soldierFFRatio 1e-1" << syntax << "admin.soldierFFRatio"
                              << "1";
    QTest::newRow("the misspelt splash variable sets the same setting")
        << "admin.VehicleFFRatiOonSplash 0.25"
        << ""
        << "admin.VehicleFFRatioOnSplash"
        << "0.25";
    // Connection type names match in any case and read back in their canonical spelling.
    QTest::newRow("connection type") << "admin.MaxAllowedConnectionType ctcable256kbps"
                                     << ""
                                     << "admin.MaxAllowedConnectionType"
                                     << "CTCable256Kbps";
    QTest::newRow("connection type unknown")
        << "admin.MaxAllowedConnectionType CTFibre" << syntax << "admin.MaxAllowedConnectionType"
        << "CTLanT1";
    // The spaced display form splits into three arguments, so the reply is the too-many error
    // rather than a syntax error.
    QTest::newRow("connection type as displayed") << "admin.MaxAllowedConnectionType Cable 256 Kbps"
                                                  << tooMany(1) << "admin.MaxAllowedConnectionType"
                                                  << "CTLanT1";
    QTest::newRow("yes") << "admin.AutoBalanceTeam 1"
                         << ""
                         << "admin.AutoBalanceTeam"
                         << "1";
    // Yes/no settings take only 0 or 1; 2 is out of range, not a syntax error.
    QTest::newRow("yes/no out of range")
        << "admin.AutoBalanceTeam 2" << range("0", "1") << "admin.AutoBalanceTeam"
        << "0";
    QTest::newRow("bandwidth") << "admin.BandwidthChokeLimit 1024"
                               << ""
                               << "admin.BandwidthChokeLimit"
                               << "1024";
    QTest::newRow("tk penalty bound")
        << "admin.spawnDelayPenaltyForTK 6" << range("0", "5") << "admin.spawnDelayPenaltyForTK"
        << "1";
    QTest::newRow("majority") << "admin.VoteMapMajority 0.51"
                              << ""
                              << "admin.VoteMapMajority"
                              << "0.51";
    // Empty read and value columns mean only the reply is checked, since set-only settings are not
    // read back here.
    QTest::newRow("rounds, set only") << "admin.SetNrOfRounds 3"
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("rounds out of range") << "admin.SetNrOfRounds 0" << range("1", "10") << ""
                                         << "";
    QTest::newRow("ticket ratio") << "admin.SetTicketRatio 1.5"
                                  << ""
                                  << ""
                                  << "";
    // The ticket ratio takes fractions within 1 to 10; 0.5 falls below the lower bound.
    QTest::newRow("ticket ratio below 100%") << "admin.SetTicketRatio 0.5" << range("1", "10") << ""
                                             << "";
}

void TestSimLogic::settings() {
    QFETCH(QString, command);
    QFETCH(QString, reply);
    QFETCH(QString, read);
    QFETCH(QString, value);
    // A fresh game per row, so a setting changed by one row never leaks into the next.
    SimGame game(staticConfig());
    // A successful set replies with an empty string. A failure replies with err() built from the
    // command exactly as sent.
    const QString expected = reply.isEmpty() ? QString() : err(command, reply);
    QCOMPARE(SimConsole::execute(game, command), expected);
    // Reads back only where the row names a setting.
    if (!read.isEmpty())
        QCOMPARE(SimConsole::execute(game, read), value);
}

void TestSimLogic::settingsShowInRules() {
    SimGame game(staticConfig());
    // Each set must succeed before the rules reply is checked.
    for (const char *c :
         {"admin.SetNrOfRounds 3", "admin.SetTicketRatio 2.67", "admin.TimeLimit 2040",
          "admin.soldierFFRatio 0.5", "admin.tkPunishMode 1", "admin.AllowNoseCam 0",
          "admin.TimeToNextWave 12", "admin.SpawnWaveTime 4"})
        QCOMPARE(SimConsole::execute(game, QString::fromLatin1(c)), QString());
    // Rules values are formatted from the settings: 2.67 appears as 267% and 0.5 as 50%. The
    // 2040-second limit appears as 34, that is 2040 / 60. tkPunishMode 1 appears as forgive and
    // AllowNoseCam 0 as no, and the two wave settings get an s suffix.
    const QList<QByteArray> rules = SimQuery::reply(game, "\\rules\\", 1);
    QCOMPARE(valueOf(rules, "number_of_rounds"), QByteArray("3"));
    QCOMPARE(valueOf(rules, "ticket_ratio"), QByteArray("267%"));
    QCOMPARE(valueOf(rules, "time_limit"), QByteArray("34"));
    QCOMPARE(valueOf(rules, "soldier_friendly_fire"), QByteArray("50%"));
    QCOMPARE(valueOf(rules, "tk_mode"), QByteArray("forgive"));
    QCOMPARE(valueOf(rules, "allow_nose_cam"), QByteArray("no"));
    // TimeToNextWave feeds spawn_wave_time and SpawnWaveTime feeds spawn_delay; the names cross
    // over.
    QCOMPARE(valueOf(rules, "spawn_wave_time"), QByteArray("12s"));
    QCOMPARE(valueOf(rules, "spawn_delay"), QByteArray("4s"));
    // The info section keeps the limit in seconds as roundTime.
    QCOMPARE(valueOf(SimQuery::reply(game, "\\info\\", 2), "roundTime"), QByteArray("2040"));
}

// Each row pairs a console line with its full reply; an empty reply means success with nothing to
// print.
void TestSimLogic::commands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply");
    const QString unknown = kUnknown;
    QTest::newRow("echo") << "echo xyz"
                          << "xyz";
    QTest::newRow("echo keeps inner blanks") << "echo a  b"
                                             << "a  b";
    // Empty and all-blank lines are accepted silently rather than reported as unknown.
    QTest::newRow("empty command") << ""
                                   << "";
    QTest::newRow("blank command") << "   "
                                   << "";
    QTest::newRow("unknown") << "admin.fly" << err("admin.fly", unknown);
    // The error repeats the line as sent, with its arguments and capital letters kept.
    QTest::newRow("unknown keeps the line as sent")
        << "Game.Dance now" << err("Game.Dance now", unknown);
    QTest::newRow("say without text") << "game.sayall" << err("game.sayall", tooFew(1));
    QTest::newRow("pause") << "admin.togglegamepause"
                           << "";
    QTest::newRow("pause takes no argument")
        << "admin.togglegamepause 1" << err("admin.togglegamepause 1", tooMany(0));
    QTest::newRow("clear") << "ADMIN.CLEARBANLIST"
                           << "";
    QTest::newRow("kick without id") << "admin.kickplayer" << err("admin.kickplayer", tooFew(1));
    QTest::newRow("kick of letters")
        << "admin.kickplayer x" << err("admin.kickplayer x", kWrongSyntax);
    QTest::newRow("kick of nobody")
        << "admin.kickplayer 99" << err("admin.kickplayer 99", kPlayerNotFound);
    // A trailing blank does not count as an argument.
    QTest::newRow("ban without address")
        << "admin.addAddressToBanList " << err("admin.addAddressToBanList ", tooFew(1));
    // An address needs four dotted parts, and 10.0.0 has three.
    QTest::newRow("ban of no address") << "admin.addAddressToBanList 10.0.0"
                                       << err("admin.addAddressToBanList 10.0.0", kWrongSyntax);
    // A port above 65535 makes the whole address a syntax error.
    QTest::newRow("ban with a bad port")
        << "admin.addAddressToBanList 10.0.0.1:70000"
        << err("admin.addAddressToBanList 10.0.0.1:70000", kWrongSyntax);
    QTest::newRow("change to no map")
        << "admin.changemap atlantis" << err("admin.changemap atlantis", kMapNotFound);
    // setNextLevel also takes a position number; 99 is beyond the rotation, so it reports a
    // missing map just as an unknown name does.
    QTest::newRow("next of no map")
        << "admin.setNextLevel 99" << err("admin.setNextLevel 99", kMapNotFound);
}

void TestSimLogic::commands() {
    QFETCH(QString, command);
    QFETCH(QString, reply);
    SimGame game(staticConfig());
    QCOMPARE(SimConsole::execute(game, command), reply);
}

void TestSimLogic::listPlayers() {
    SimConfig config = staticConfig(12);
    // Awkward names add blanks at the ends and non-ASCII letters, which the list and the lookups
    // below must keep.
    config.awkwardNames = true;
    SimGame game(config);
    // Two-digit ids: fill the gap so ids reach 10 and beyond.
    const QString reply = SimConsole::listPlayers(game);
    // Every line, the last one included, ends in a line feed, so splitting yields one empty string
    // after the players; hence players + 1.
    QVERIFY(reply.endsWith(QLatin1Char('\n')));
    const QStringList lines = reply.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), game.players().size() + 1);
    // The id takes two characters, right-aligned with a blank. The name is captured greedily,
    // which works because the address part is anchored to the line end.
    const QRegularExpression form(QStringLiteral(
        "^Id:([ 0-9][0-9]) - (.*) is remote ip: (10\\.[0-9]+\\.[0-9]+\\.[0-9]+:[0-9]+)$"));
    for (qsizetype i = 0; i < game.players().size(); ++i) {
        const SimPlayer &p = game.players()[i];
        const auto m = form.match(lines[i]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[i]));
        // arg(p.id, 2) pads to width 2, so id 7 must show as " 7" and id 10 as "10".
        QCOMPARE(m.captured(1), QStringLiteral("%1").arg(p.id, 2));
        QCOMPARE(m.captured(2), p.name); // blanks at the ends kept
        QCOMPARE(m.captured(3), p.address);
    }
    // Checks the unpadded form of a two-digit id as one exact line.
    QVERIFY(lines.contains(QStringLiteral("Id:10 - %1 is remote ip: %2")
                               .arg(game.playerById(10)->name, game.playerById(10)->address)));
    QVERIFY(game.playerByName(QStringLiteral("  Zong")));
    QVERIFY(game.playerByName(QStringLiteral("J\u00f6rg M\u00fcller")));

    // With hashes on, each line gains " hash:" and 32 lowercase hex digits after the address.
    // SkipEmptyParts drops the empty string after the final line feed.
    game.setListHashes(true);
    const QString hashed = SimConsole::listPlayers(game);
    const QRegularExpression hashForm(QStringLiteral(" is remote ip: [0-9.:]+ hash:[0-9a-f]{32}$"));
    for (const QString &line : hashed.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(hashForm.match(line).hasMatch(), qPrintable(line));
}

void TestSimLogic::listMapsAndBans() {
    SimGame game(staticConfig());
    const QString maps = SimConsole::execute(game, QStringLiteral("game.listmaps"));
    QVERIFY(maps.endsWith(QLatin1Char('\n')));
    QStringList lines = maps.split(QLatin1Char('\n'));
    // Drops the empty string after the final line feed so the count matches the rotation.
    lines.removeLast();
    QCOMPARE(lines.size(), game.maps().size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The program takes the second blank-separated field as the map name.
        QCOMPARE(lines[i].split(QLatin1Char(' ')).value(1), game.maps()[i].name);
        // Rows are numbered from 1 and followed by the map name and its game type, separated by
        // single blanks.
        QCOMPARE(lines[i], QStringLiteral("%1 %2 %3")
                               .arg(i + 1)
                               .arg(game.maps()[i].name, game.maps()[i].gameType));
    }

    // An empty ban list lists as an empty string, not as a blank line.
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.listBannedAddresses")), QString());
    // The port is dropped when an address is added, as the listing below shows.
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.addAddressToBanList 10.1.2.3:14567")),
             QString());
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.addAddressToBanList 192.168.0.9")),
             QString());
    // The same address again, with another port: still one entry.
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.addAddressToBanList 10.1.2.3:999")),
             QString());
    // Rows come in the order they were added, each ending in a line feed.
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.listBannedAddresses")),
             QStringLiteral("10.1.2.3\n192.168.0.9\n"));
    // Removal by the text a row shows, with or without the port.
    QCOMPARE(
        SimConsole::execute(game, QStringLiteral("admin.removeAddressFromBanList 10.1.2.3:14567")),
        QString());
    QCOMPARE(game.banList(), QStringList{QStringLiteral("192.168.0.9")});
    // Removing an address that is not on the list succeeds silently.
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.removeAddressFromBanList 10.9.9.9")),
             QString());
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.clearBanList")), QString());
    QVERIFY(game.banList().isEmpty());
}

void TestSimLogic::kickAndBan() {
    SimGame game(staticConfig(5));
    // A copy, not a reference, so its id, name and address stay readable after the kick removes
    // the player.
    const SimPlayer victim = game.players()[2];
    // The program's ban: kick and ban in one packet.
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.kickplayer %1").arg(victim.id)),
             QString());
    QCOMPARE(SimConsole::execute(
                 game, QStringLiteral("admin.addAddressToBanList %1").arg(victim.address)),
             QString());
    // After the kick the id no longer resolves, and one of the five players is gone.
    QVERIFY(!game.playerById(victim.id));
    QCOMPARE(game.players().size(), 4);
    // The list holds ip(), the address without its port.
    QCOMPARE(game.banList(), QStringList{victim.ip()});
    QVERIFY(!SimConsole::listPlayers(game).contains(victim.name));
    // A kicked id is free again; the banned address never comes back.
    for (int i = 0; i < 40; ++i)
        game.addPlayer();
    // The 40 extra joins bring the game to 44 of its 64 slots, and none of them may draw the
    // banned address.
    for (const SimPlayer &p : game.players())
        QVERIFY(p.ip() != victim.ip());
    // The new player at index 4 carries the freed id, so ids are reused.
    QCOMPARE(game.players()[4].id, victim.id);
}

void TestSimLogic::addPlayerGuards() {
    // A cap of three and no starting players, so each addPlayer call below is counted exactly.
    SimConfig config = staticConfig(0);
    config.maxPlayers = 3;
    SimGame game(config);
    // A backslash would split the status reply, a line feed the player list.
    const int id = game.addPlayer(QStringLiteral("back\\slash\nnewline"));
    // The backslash becomes a slash and the line feed a question mark.
    QCOMPARE(game.playerById(id)->name, QStringLiteral("back/slash?newline"));
    // addPlayer returns 0 for a refused join, here because the cleaned name already exists.
    QCOMPARE(game.addPlayer(QStringLiteral("back/slash?newline")), 0); // name taken
    const int longId = game.addPlayer(QString(500, QLatin1Char('x')));
    // Names are cut to 64 characters.
    QCOMPARE(game.playerById(longId)->name.size(), 64);
    QVERIFY(game.addPlayer() != 0);
    // The third player fills the cap of three, so a fourth join returns 0.
    QCOMPARE(game.addPlayer(), 0); // full
    QCOMPARE(game.players().size(), 3);
}

void TestSimLogic::mapCommands() {
    SimGame game(staticConfig(3));
    int loads = 0;
    // Counts map loads through the game's callback; changemap and RestartMap each fire it once.
    game.onMapLoaded = [&loads] { ++loads; };
    // Gives the first player non-zero stats, so the reset on the map change shows.
    game.setPlayerStats(game.players()[0].id, 9, 7, 3, 50);

    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.changemap El_Alamein")), QString());
    // Map names match in any case. The game stores them in lower case, and the info reply shows
    // the underscore as a blank.
    QCOMPARE(game.currentMap().name, QStringLiteral("el_alamein"));
    QCOMPARE(valueOf(SimQuery::reply(game, "\\info\\", 1), "mapname"), QByteArray("el alamein"));
    QCOMPARE(loads, 1);
    QCOMPARE(game.players()[0].score, 0); // a new round starts from nothing

    // setNextLevel takes either a map name or a position in the rotation; position 1 selects
    // berlin.
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.setNextLevel wake")), QString());
    QCOMPARE(game.maps()[game.nextMapIndex()].name, QStringLiteral("wake"));
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.setNextLevel 1")), QString());
    QCOMPARE(game.maps()[game.nextMapIndex()].name, QStringLiteral("berlin"));

    // RestartMap reloads the current map and counts as a load.
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.RestartMap")), QString());
    QCOMPARE(game.currentMap().name, QStringLiteral("el_alamein"));
    QCOMPARE(loads, 2);

    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.togglegamepause")), QString());
    QVERIFY(game.paused());
    // While paused, advancing time leaves the remaining round time unchanged. After the second
    // toggle resumes the game, ten seconds come off.
    const int remain = game.roundTimeRemain();
    game.advance(10);
    QCOMPARE(game.roundTimeRemain(), remain);
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.togglegamepause")), QString());
    game.advance(10);
    QCOMPARE(game.roundTimeRemain(), remain - 10);

    // The round ends when its time runs out and the rotation moves on.
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.TimeLimit 60")), QString());
    // The restart starts a round under the new 60-second limit, so advancing exactly 60 seconds
    // ends it and loads the map picked by setNextLevel.
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.RestartMap")), QString());
    QCOMPARE(SimConsole::execute(game, QStringLiteral("admin.setNextLevel guadalcanal")),
             QString());
    game.advance(60);
    QCOMPARE(game.currentMap().name, QStringLiteral("guadalcanal"));
    // The info reply reports the new map's game type.
    QCOMPARE(valueOf(SimQuery::reply(game, "\\info\\", 1), "gametype"), QByteArray("ctf"));
}

void TestSimLogic::readerSplitsAnywhere() {
    // A ten-byte key shared by the encoder and the reader's decoder; all that matters here is that
    // both sides use the same bytes.
    const QByteArray key("\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa", 10);
    // Two credentials, then a one-command packet and a three-command packet whose middle command
    // is empty.
    QByteArray stream =
        credential(QStringLiteral("admin"), key) + credential(QStringLiteral("p\u00e4ss"), key);
    stream += Wire::EncodeCommand(QStringLiteral("game.listplayers"));
    stream += Wire::EncodeCommands(
        {QStringLiteral("admin.TimeLimit"), QString(), QStringLiteral("echo \u00e9t\u00e9")});
    const QStringList expected{QStringLiteral("admin"), QStringLiteral("p\u00e4ss"),
                               QStringLiteral("game.listplayers"),
                               QStringLiteral("admin.TimeLimit||echo \u00e9t\u00e9")};
    // Tries every step size from 1 to the whole stream, so every split point between bytes is
    // exercised. The result must match and the stream must never be flagged invalid.
    for (qsizetype step = 1; step <= stream.size(); ++step) {
        bool invalid = false;
        QCOMPARE(readStream(stream, step, key, 2, &invalid), expected);
        QVERIFY(!invalid);
    }
}

void TestSimLogic::readerLeniency_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("commands");
    // Every packet here starts with this header string, and the reader returns the commands after
    // it.
    const QByteArray header("ConsoleMessage 0");
    // Rows vary how the command strings end. The expected column is the commands with their
    // terminators removed, joined by bars.
    QTest::newRow("header with NUL, CR NUL")
        << packet({header + '\0', "admin.TimeLimit\r\0"}) << "admin.TimeLimit";
    QTest::newRow("NUL alone") << packet({header, "admin.TimeLimit\0"}) << "admin.TimeLimit";
    QTest::newRow("no terminator") << packet({header, "admin.TimeLimit"}) << "admin.TimeLimit";
    QTest::newRow("CR LF") << packet({header, "echo a\r\n"}) << "echo a";
    QTest::newRow("text after a NUL is not read") << packet({header, "echo a\0echo b"}) << "echo a";
    QTest::newRow("mixed terminators in one packet")
        << packet({header, "echo 1\0", "echo 2\r\0", "echo 3"}) << "echo 1|echo 2|echo 3";
    // A header with no commands and a packet with no strings both give an empty command list,
    // shown as an empty string.
    QTest::newRow("header only") << packet({header}) << "";
    QTest::newRow("empty packet") << packet({}) << "";
    // A first string that is not the header makes commandsOf reject the packet.
    QTest::newRow("not a console message") << packet({"Hello", "echo 1\0"}) << "<bad>";
}

void TestSimLogic::readerLeniency() {
    QFETCH(QByteArray, stream);
    QFETCH(QString, commands);
    bool invalid = false;
    // The whole stream in one piece with no credentials: exactly one packet is read, and it must
    // not be flagged invalid.
    QCOMPARE(readStream(stream, stream.size(), {}, 0, &invalid), QStringList{commands});
    QVERIFY(!invalid);
}

void TestSimLogic::readerRejectsHostileSizes_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("credentials");
    // Encodes one 32-bit value alone, the prefix the reader takes first as a length or count.
    const auto le = [](qint32 v) {
        QByteArray b;
        Wire::appendInt32(b, v);
        return b;
    };
    // Each row ends right after a size field, with no body behind it. A reader that merely waited
    // for the bytes would return NeedMore, and the test would fail, because only Invalid sets the
    // flag.
    QTest::newRow("credential of 2 GB") << le(0x7fffffff) << 1;
    QTest::newRow("negative credential") << le(-1) << 1;
    QTest::newRow("credential just over the cap") << le(SimWire::kMaxCredential + 1) << 1;
    QTest::newRow("count of 2 billion") << le(0x7fffffff) << 0;
    QTest::newRow("negative count") << le(-5) << 0;
    // Count 2 and a valid 16-byte header, then a second string that claims the largest positive
    // length.
    QTest::newRow("string of 2 GB") << le(2) + le(16) + "ConsoleMessage 0" + le(0x7fffffff) << 0;
    // One string whose length is one byte over the per-string cap.
    QTest::newRow("string over the cap") << le(1) + le(SimWire::kMaxStringLength + 1) << 0;
    // Many strings, each within its cap, that add up to more than a packet may hold.
    QByteArray big = le(200);
    const QByteArray body(SimWire::kMaxStringLength, 'x');
    // With k = kMaxPacket / kMaxStringLength, the loop adds k + 1 strings of exactly the cap.
    // Integer division makes (k + 1) times the cap larger than kMaxPacket, so the sum passes the
    // packet limit while each string stays within its own.
    for (qint64 i = 0; i <= SimWire::kMaxPacket / SimWire::kMaxStringLength; ++i)
        big += le(SimWire::kMaxStringLength) + body;
    QTest::newRow("packet over the cap") << big << 0;
}

void TestSimLogic::readerRejectsHostileSizes() {
    QFETCH(QByteArray, stream);
    QFETCH(int, credentials);
    bool invalid = false;
    // Only the verdict matters; whatever was read before the rejection is ignored.
    readStream(stream, stream.size(), {}, credentials, &invalid);
    QVERIFY(invalid);
}

void TestSimLogic::readerSurvivesNoise() {
    // Random streams end as "need more" or "invalid", never in a crash or a wild read, and
    // how the bytes are split never changes what is read: byte by byte, in random pieces
    // and whole, the same packets and the same verdict.
    SimRandom random(99);
    bool sawInvalid = false;
    bool sawValid = false;
    for (int round = 0; round < 2000; ++round) {
        // Each round is a random length of random bytes. On every third round the 4-byte count
        // field of a one-string packet, a count of 1, is put in front.
        QByteArray noise(random.range(0, 64), '\0');
        for (char &b : noise)
            b = char(random.range(0, 255));
        // A small count first, so that some rounds get past the count into the strings.
        if (round % 3 == 0)
            noise.prepend(packet({"ConsoleMessage 0"}).left(4));
        // Odd rounds expect one credential first; even rounds go straight to packets.
        const int credentials = round % 2;
        bool wholeInvalid = false;
        // The whole stream as one piece is the reference. The max keeps the step at least 1 when
        // the noise is empty.
        const QStringList whole =
            readStream(noise, std::max<qsizetype>(noise.size(), 1), {}, credentials, &wholeInvalid);
        // Byte-by-byte feeding and a random step from range(2, 8) must both give the same items
        // and verdict as the whole stream.
        for (const qsizetype step : {qsizetype(1), qsizetype(random.range(2, 8))}) {
            bool invalid = false;
            const QStringList read = readStream(noise, step, {}, credentials, &invalid);
            QCOMPARE(invalid, wholeInvalid);
            QCOMPARE(read, whole);
        }
        // Every item read took at least its 4-byte length or count.
        QVERIFY(whole.size() <= noise.size() / 4);
        (wholeInvalid ? sawInvalid : sawValid) = true;
    }
    // Both outcomes must occur, so the noise reaches the rejection paths and the normal ones
    // alike.
    QVERIFY(sawInvalid && sawValid);
}

void TestSimLogic::replyEncoding() {
    // Read back with the program's own decoder: two strings, each text plus one NUL.
    const QByteArray bytes =
        SimWire::encodeReply({QString(), QStringLiteral("1800"), QStringLiteral("J\u00f6rg\n")});
    // Three strings go in: an empty one, a number, and a name with a non-ASCII letter and a line
    // feed.
    Wire::ReplyDecoder decoder;
    qsizetype used = 0;
    // The whole reply decodes in one feed, and every byte is consumed.
    QCOMPARE(decoder.feed(bytes, used), Wire::ReplyDecoder::Status::Complete);
    QCOMPARE(used, bytes.size());
    const Wire::Reply reply = decoder.take();
    // Each string comes back with one NUL appended, so the empty one is a single NUL. The letter ö
    // is the single byte 0xF6, and the line feed is kept.
    QCOMPARE(reply.strings, (QList<QByteArray>{QByteArray(1, '\0'), QByteArray("1800\0", 5),
                                               QByteArray("J\xf6rg\n\0", 6)}));
}

void TestSimLogic::requests_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("sections");
    using namespace SimQuery;
    QTest::newRow("info") << QByteArray("\\info\\") << int(Info);
    QTest::newRow("players") << QByteArray("\\players\\") << int(Players);
    QTest::newRow("rules") << QByteArray("\\rules\\") << int(Rules);
    QTest::newRow("basic") << QByteArray("\\basic\\") << int(Basic);
    QTest::newRow("status") << QByteArray("\\status\\") << int(Basic | Info | Rules | Players);
    QTest::newRow("two at once") << QByteArray("\\players\\\\info\\") << int(Info | Players);
    // Unknown keys, a request with no backslashes and an over-long request all yield no sections.
    QTest::newRow("unknown") << QByteArray("\\echo\\hello") << 0;
    QTest::newRow("no backslashes") << QByteArray("info") << 0;
    // 2006 bytes in all, refused although it starts with a known key.
    QTest::newRow("too long") << QByteArray("\\info\\") + QByteArray(2000, 'x') << 0;
}

void TestSimLogic::requests() {
    QFETCH(QByteArray, request);
    QFETCH(int, sections);
    QCOMPARE(SimQuery::sectionsOf(request), sections);
    SimGame game(staticConfig());
    // A reply is produced exactly when the request names at least one section.
    QCOMPARE(SimQuery::reply(game, request, 1).isEmpty(), sections == 0);
}

void TestSimLogic::infoReplyShape() {
    SimGame game(staticConfig(2));
    // Query id 12; the reply fits in one datagram.
    const QList<QByteArray> d = SimQuery::reply(game, "\\info\\", 12);
    QCOMPARE(d.size(), 1);
    // 22 keys, final and queryid: 49 fields when split at backslashes.
    QCOMPARE(fields(d[0]).size(), 49);
    // final comes with an empty value, then queryid holds the query id, a dot and the datagram
    // number: 12.1 for the first datagram.
    QVERIFY(d[0].endsWith("\\final\\\\queryid\\12.1"));
    const auto pairs = pairsOf(d[0]);
    QStringList keys;
    // The i + 2 bound leaves out the last two pairs, final and queryid, which come after the
    // sorted keys.
    for (qsizetype i = 0; i + 2 < pairs.size(); ++i)
        keys << QString::fromLatin1(pairs[i].first);
    QStringList sorted = keys;
    // Info keys are in case-insensitive order, so gameId sorts before gamemode.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(keys, sorted);
    // numplayers follows the config's 2 players, and maxplayers its cap of 64.
    QCOMPARE(valueOf(d, "numplayers"), QByteArray("2"));
    QCOMPARE(valueOf(d, "maxplayers"), QByteArray("64"));
    QCOMPARE(valueOf(d, "hostname"), QByteArray("VARN Practice Server"));
}

void TestSimLogic::statusShapeMatchesCaptures() {
    // Key order of a captured v1.612 \status\ reply: basic, 22 info keys, 28 rules keys,
    // six keys per player, the team names, final, queryid.
    const QByteArrayList captured{"gamename",
                                  "gamever",
                                  "averageFPS",
                                  "content_check",
                                  "dedicated",
                                  "gameId",
                                  "gamemode",
                                  "gametype",
                                  "hostname",
                                  "hostport",
                                  "mapId",
                                  "mapname",
                                  "maxplayers",
                                  "numplayers",
                                  "password",
                                  "reservedslots",
                                  "roundTime",
                                  "roundTimeRemain",
                                  "status",
                                  "sv_punkbuster",
                                  "tickets1",
                                  "tickets2",
                                  "unpure_mods",
                                  "version",
                                  "active_mods",
                                  "allied_team_ratio",
                                  "allow_nose_cam",
                                  "auto_balance_teams",
                                  "axis_team_ratio",
                                  "bandwidth_choke_limit",
                                  "content_check",
                                  "cpu",
                                  "external_view",
                                  "free_camera",
                                  "game_start_delay",
                                  "hit_indicator",
                                  "kickback",
                                  "kickback_on_splash",
                                  "name_tag_distance",
                                  "name_tag_distance_scope",
                                  "number_of_rounds",
                                  "soldier_friendly_fire",
                                  "soldier_friendly_fire_on_splash",
                                  "spawn_delay",
                                  "spawn_wave_time",
                                  "sv_punkbuster",
                                  "ticket_ratio",
                                  "time_limit",
                                  "tk_mode",
                                  "unpure_mods",
                                  "vehicle_friendly_fire",
                                  "vehicle_friendly_fire_on_splash",
                                  "deaths_0",
                                  "kills_0",
                                  "ping_0",
                                  "playername_0",
                                  "score_0",
                                  "team_0",
                                  "deaths_1",
                                  "kills_1",
                                  "ping_1",
                                  "playername_1",
                                  "score_1",
                                  "team_1",
                                  "teamname_0",
                                  "teamname_1",
                                  "final",
                                  "queryid"};
    // With two players the player keys run to index 1, and the whole reply fits in one datagram.
    SimGame game(staticConfig(2));
    const QList<QByteArray> d = SimQuery::reply(game, "\\status\\", 542);
    QCOMPARE(d.size(), 1);
    QByteArrayList keys;
    for (const auto &pair : pairsOf(d[0]))
        keys << pair.first;
    // Pairs come in the captured order. content_check, sv_punkbuster and unpure_mods appear twice,
    // once in info and once in rules. Each player's six keys are in alphabetical order.
    QCOMPARE(keys, captured);
    QCOMPARE(valueOf(d, "queryid"), QByteArray("542.1"));

    // An empty server still names the teams; a full one puts basic, info and rules in the
    // first datagram and the players after it, as the captures show.
    SimGame empty(staticConfig(0));
    const QList<QByteArray> e = SimQuery::reply(empty, "\\status\\", 1);
    QCOMPARE(e.size(), 1);
    QVERIFY(e[0].endsWith("\\teamname_0\\axis\\teamname_1\\allied\\final\\\\queryid\\1.1"));
    // 17 players are enough to need a second datagram for \status\.
    SimGame full(staticConfig(17));
    const QList<QByteArray> f = SimQuery::reply(full, "\\status\\", 1142);
    QVERIFY(f.size() >= 2);
    // The first datagram ends with the last rules pair and its queryid, with no final, because
    // more datagrams follow.
    QVERIFY(f[0].endsWith("\\vehicle_friendly_fire_on_splash\\50%\\queryid\\1142.1"));
    // Players begin a new datagram with the first player's first key.
    QVERIFY(f[1].startsWith("\\deaths_0\\"));
}

void TestSimLogic::longReplySplit_data() {
    QTest::addColumn<int>("players");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("awkward");
    // 64 players force several datagrams for both requests, and awkward names change how many
    // bytes each name takes.
    QTest::newRow("64 players, status") << 64 << QByteArray("\\status\\") << false;
    QTest::newRow("64 players, players") << 64 << QByteArray("\\players\\") << false;
    QTest::newRow("64 awkward players, status") << 64 << QByteArray("\\status\\") << true;
    QTest::newRow("17 players, status") << 17 << QByteArray("\\status\\") << false;
}

void TestSimLogic::longReplySplit() {
    QFETCH(int, players);
    QFETCH(QByteArray, request);
    QFETCH(bool, awkward);
    SimConfig config = staticConfig(players);
    config.awkwardNames = awkward;
    SimGame game(config);
    // Query id 77; each datagram carries it with its own number, counting from 1.
    const QList<QByteArray> d = SimQuery::reply(game, request, 77);
    QVERIFY(d.size() >= 2);

    QByteArray joined;
    bool straddles = false;
    for (qsizetype n = 0; n < d.size(); ++n) {
        // Every datagram must stay strictly under the limit.
        QVERIFY2(d[n].size() < SimQuery::kDatagramLimit, QByteArray::number(d[n].size()));
        // Each datagram is whole pairs and ends with this reply's queryid and its number.
        QVERIFY(d[n].startsWith('\\'));
        // An odd field count means whole pairs, as fields() explains.
        QCOMPARE(fields(d[n]).size() % 2, 1);
        const QByteArray id = "\\queryid\\77." + QByteArray::number(n + 1);
        QVERIFY(d[n].endsWith(id));
        const bool last = n + 1 == d.size();
        QCOMPARE(d[n].contains("\\final\\"), last);
        if (last)
            QVERIFY(d[n].endsWith("\\final\\" + id));
        QByteArray body = d[n].chopped(id.size());
        if (last)
            body.chop(7);
        // A player's keys run deaths, kills, ping, playername, score, team: a datagram
        // that starts anywhere but deaths_N carries the rest of a player begun before.
        if (n > 0 && !body.startsWith("\\deaths_") && !body.startsWith("\\teamname_"))
            straddles = true;
        joined += body;
    }
    // With 64 players at least one datagram must begin partway through a player, so splits inside
    // a player are covered.
    if (players == 64)
        QVERIFY(straddles);

    // Put back together, every player is there with the values the game holds.
    const auto pairs = pairsOf(joined);
    // Later keys overwrite earlier ones in the hash, so it is the name count, not the hash size,
    // that catches a player sent twice.
    QHash<QByteArray, QByteArray> map;
    int names = 0;
    for (const auto &[k, v] : pairs) {
        map.insert(k, v);
        names += k.startsWith("playername_");
    }
    // Stale slots are sent with names as well, so they count towards the total.
    QCOMPARE(names, game.players().size() + game.staleSlots().size()); // none lost, none twice
    for (qsizetype i = 0; i < game.players().size(); ++i) {
        const SimPlayer &p = game.players()[i];
        // Slot i in the reply is players()[i], and names are compared as Windows-1252 bytes.
        const QByteArray n = QByteArray::number(i);
        QCOMPARE(map.value("playername_" + n), Cp1252::encode(p.name));
        QCOMPARE(map.value("kills_" + n).toInt(), p.kills);
        QCOMPARE(map.value("deaths_" + n).toInt(), p.deaths);
        QCOMPARE(map.value("score_" + n).toInt(), p.score);
        QCOMPARE(map.value("ping_" + n).toInt(), p.ping);
        QCOMPARE(map.value("team_" + n).toInt(), p.team);
    }
}

void TestSimLogic::staleSlots() {
    SimGame game(staticConfig(5));
    // Removing index 1 of five leaves four players, yet the reply still lists five slots.
    const SimPlayer leaver = game.players()[1];
    QVERIFY(game.removePlayer(leaver.id));
    const QList<QByteArray> d = SimQuery::reply(game, "\\status\\", 1);
    QCOMPARE(valueOf(d, "numplayers"), QByteArray("4"));
    // Slot 4 still shows the player who left, with nothing to his name.
    QCOMPARE(valueOf(d, "playername_4"), Cp1252::encode(leaver.name));
    QCOMPARE(valueOf(d, "ping_4"), QByteArray("0"));
    QCOMPARE(valueOf(d, "kills_4"), QByteArray("0"));
    // Only five slots exist, indices 0 to 4.
    QVERIFY(valueOf(d, "playername_5").isEmpty());
    // A newcomer takes the slot back.
    game.addPlayer(QStringLiteral("Newcomer"));
    const QList<QByteArray> again = SimQuery::reply(game, "\\players\\", 2);
    QCOMPARE(valueOf(again, "playername_4"), QByteArray("Newcomer"));
}

void TestSimLogic::legacyLayout() {
    SimConfig config = staticConfig(40);
    config.awkwardNames = true;
    SimGame game(config);
    game.removePlayer(game.players()[3].id); // leaves a stale slot behind the real ones
    // The first flag selects the older layout. The second, left false, keeps final; omitFinal sets
    // it to true.
    const SimQuery::Options legacy{true, false};

    const QList<QByteArray> info = SimQuery::reply(game, "\\info\\", 5, legacy);
    QCOMPARE(info.size(), 1);
    // Legacy info has its own field count of 30, smaller than the current layout's 49.
    QCOMPARE(fields(info[0]).size(), 30);
    // 39 players remain, and the stale slot does not count.
    QCOMPARE(valueOf(info, "numplayers"), QByteArray("39"));
    QCOMPARE(valueOf(info, "hostname"), QByteArray("VARN Practice Server"));

    const QList<QByteArray> rules = SimQuery::reply(game, "\\rules\\", 6, legacy);
    // Legacy rules keys are words with capitals and blanks, and one round is the default.
    QCOMPARE(valueOf(rules, "Number Of Rounds"), QByteArray("1"));

    const QList<QByteArray> players = SimQuery::reply(game, "\\players\\", 7, legacy);
    QVERIFY(players.size() >= 2);
    QVERIFY(players.size() <= 6); // the older client keeps six datagrams
    for (qsizetype n = 0; n < players.size(); ++n) {
        QVERIFY(players[n].size() < SimQuery::kDatagramLimit);
        // Legacy datagrams lead with queryid, whereas the current layout ends each datagram with
        // it.
        QVERIFY(players[n].startsWith("\\queryid\\7." + QByteArray::number(n + 1) + "\\"));
    }
    // Players are sent from the highest slot down; 40 slots, 39 players plus the stale one, put
    // team_39 first.
    QVERIFY(players.first().startsWith("\\queryid\\7.1\\team_39\\"));
    // The last datagram ends with player 0's name and final, the pair at which legacyRoster stops.
    QVERIFY(players.last().endsWith("\\player_0\\" + Cp1252::encode(game.players()[0].name) +
                                    "\\final\\"));

    // Read the way the older client reads it, the roster is the game's players.
    const QList<LegacyEntry> roster = legacyRoster(players, int(game.players().size()));
    // Only the game's live players are compared against the rebuilt roster.
    for (qsizetype i = 0; i < game.players().size(); ++i) {
        const SimPlayer &p = game.players()[i];
        QCOMPARE(roster[i].name, p.name);
        QCOMPARE(roster[i].kills, p.kills);
        QCOMPARE(roster[i].deaths, p.deaths);
        QCOMPARE(roster[i].score, p.score);
        QCOMPARE(roster[i].ping, p.ping);
        QCOMPARE(roster[i].team, p.team);
    }
    // \status\ keeps the current layout.
    QVERIFY(SimQuery::reply(game, "\\status\\", 8, legacy).first().startsWith("\\gamename\\"));
}

void TestSimLogic::omitFinal() {
    SimGame game(staticConfig(64));
    for (const bool legacy : {false, true}) {
        for (const char *request : {"\\info\\", "\\players\\", "\\status\\"}) {
            const QList<QByteArray> d =
                SimQuery::reply(game, request, 3, SimQuery::Options{legacy, true});
            QVERIFY(!d.isEmpty());
            for (const QByteArray &datagram : d)
                QVERIFY(!datagram.contains("\\final\\"));
        }
    }
}

void TestSimLogic::simulationIsDeterministic() {
    // Unlike staticConfig, this sets only the count and the seed; the checks below show this game
    // changes as time advances.
    SimConfig config;
    config.players = 20;
    config.seed = 4242;
    SimGame a(config);
    SimGame b(config);
    a.advance(600);
    b.advance(600);
    // Same seed and the same 600 seconds give identical status replies and identical player lists.
    QCOMPARE(SimQuery::reply(a, "\\status\\", 1), SimQuery::reply(b, "\\status\\", 1));
    QCOMPARE(SimConsole::listPlayers(a), SimConsole::listPlayers(b));
    // And the game does move: scores, pings and the clock.
    SimGame c(config);
    // A game that was not advanced differs from one advanced by 600 seconds.
    QVERIFY(SimQuery::reply(c, "\\status\\", 1) != SimQuery::reply(a, "\\status\\", 1));
    QVERIFY(!a.players().isEmpty());
    config.seed = 4243;
    SimGame other(config);
    other.advance(600);
    // Another seed gives a different player list after the same time.
    QVERIFY(SimConsole::listPlayers(other) != SimConsole::listPlayers(a));
}

// Generates main() for the suite without a GUI application. The .moc include below is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSimLogic)
#include "tst_simlogic.moc"
