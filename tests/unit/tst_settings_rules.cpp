// The settings catalogue and its value rules: display and send forms, the help box, the
// editor's keys and the range check.
#include "settings/catalogue.h"
#include "settings/valuerules.h"

#include <QRegularExpression>
#include <QTest>

using namespace Settings;

namespace {

// A single NUL character. The display tables append it to stored values, and the cases without it
// show how each rule treats text that lacks it.
const QString kNul(QChar(u'\0'));
// Marks a conversion that must fail in the tables below.
const QString kNone = QStringLiteral("<none>");

// Builds a stored value from Latin-1 text with the NUL appended.
QString nul(const char *text) {
    return QString::fromLatin1(text) + kNul;
}

// Folds a failed conversion into kNone, so a single QCOMPARE checks both successes and failures.
QString orNone(const std::optional<QString> &value) {
    return value ? *value : kNone;
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows its partner reads
// through QFETCH.
class TestSettingsRules : public QObject {
    Q_OBJECT
private slots:
    void queryListsMatchTables();
    void rowRules_data();
    void rowRules();
    void shortestNumbers_data();
    void shortestNumbers();
    void display_data();
    void display();
    void send_data();
    void send();
    void sentValuesCannotCarryCommands();
    void helpBox_data();
    void helpBox();
    void editorKeys_data();
    void editorKeys();
    void editorChoicesAndAlignment();
    void validation_data();
    void validation();
};

// Checks that each page's query list names the same variables as its catalogue rows, in the same
// order.
void TestSettingsRules::queryListsMatchTables() {
    // Row counts for pages 0 to 3, in page order.
    const int rows[] = {9, 6, 6, 7};
    for (int page = 0; page < kPageCount; ++page) {
        QCOMPARE(rowCount(page), rows[page]);
        const QStringList &queries = queryList(page);
        // The Server page's rows 7 and 8 can only be set.
        QCOMPARE(queries.size(), page == ServerPage ? 7 : rows[page]);
        for (int row = 0; row < queries.size(); ++row) {
            const QString variable = entry(page, row)->variable;
            // The match ignores letter case, because the FF page's row 3 spells its variable
            // differently in the catalogue and in the query list.
            QVERIFY2(queries[row].compare(variable, Qt::CaseInsensitive) == 0,
                     qPrintable(queries[row] + " / " + variable));
        }
    }
    // Each spelling of the splash variable is sent exactly as written.
    QCOMPARE(entry(FFPage, 3)->variable, QStringLiteral("admin.VehicleFFRatiOonSplash"));
    QCOMPARE(queryList(FFPage)[3], QStringLiteral("admin.VehicleFFRatioOnSplash"));
    // Indexes past a page's rows, past the last page or below 0 give nullptr.
    QCOMPARE(entry(ServerPage, 9), nullptr);
    QCOMPARE(entry(4, 0), nullptr);
    QCOMPARE(entry(-1, 0), nullptr);
}

void TestSettingsRules::rowRules_data() {
    QTest::addColumn<int>("page");
    // The rules are stored as ints so that the data table can hold them in a QList<int>.
    QTest::addColumn<QList<int>>("rules"); // ValueRule per row
    using R = ValueRule;
    // Converts a list of ValueRule values into the int list the data column expects.
    const auto list = [](std::initializer_list<R> rs) {
        QList<int> out;
        for (R r : rs)
            out.append(int(r));
        return out;
    };
    // The Server page's special rows are 0 (minutes), 5 (bandwidth), 6 (connection type) and 8
    // (ticket ratio).
    QTest::newRow("server") << int(ServerPage)
                            << list({R::Minutes, R::Plain, R::Plain, R::Plain, R::Plain,
                                     R::Bandwidth, R::ConnectionType, R::Plain, R::TicketRatio});
    QTest::newRow("ff") << int(FFPage)
                        << list({R::Percent, R::Percent, R::Percent, R::Percent, R::Percent,
                                 R::Percent});
    QTest::newRow("misc") << int(MiscPage)
                          << list({R::YesNo, R::YesNo, R::YesNo, R::YesNo, R::YesNo, R::Plain});
    QTest::newRow("voting") << int(VotePage)
                            << list({R::Plain, R::YesNo, R::Percent, R::YesNo, R::Percent, R::YesNo,
                                     R::Percent});
}

void TestSettingsRules::rowRules() {
    QFETCH(int, page);
    QFETCH(QList<int>, rules);
    // QCOMPARE returns from the test on a mismatch, so the loop below never reads past the page's
    // rows.
    QCOMPARE(rowCount(page), rules.size());
    for (int row = 0; row < rules.size(); ++row)
        QCOMPARE(int(valueRule(*entry(page, row))), rules[row]);
}

// shortestNumber prints a double in short decimal form with no exponent, and prints negative zero
// as 0.
void TestSettingsRules::shortestNumbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 50.0 << "50";
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("seconds") << 1800.0 << "1800";
    QTest::newRow("binary noise") << 0.333 * 100 << "33.3";
    // The sum 0.1 + 0.2 is not the double nearest 0.3, yet it must still print as 0.3.
    QTest::newRow("sum noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("small, no exponent") << 0.00001 << "0.00001";
    // 1e17 is written out in full rather than in exponent form.
    QTest::newRow("large, no exponent") << 1e17 << "100000000000000000";
}

void TestSettingsRules::shortestNumbers() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(shortestNumber(value), text);
}

// Maps a stored value, as it arrives for a row, to the text shown in the grid. kNone means the
// rule rejects the value.
void TestSettingsRules::display_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown"); // kNone: the page display reports an error

    // The minutes rule divides stored seconds by 60: 1800 gives 30 and 90 gives 1.5.
    QTest::newRow("time limit in minutes") << 0 << 0 << nul("1800") << "30";
    QTest::newRow("time limit fraction") << 0 << 0 << nul("90") << "1.5";
    QTest::newRow("time limit not a number") << 0 << 0 << nul("abc") << kNone;
    QTest::newRow("time limit empty") << 0 << 0 << "" << kNone;
    // "1e3" is a number, but the exponent form is rejected.
    QTest::newRow("time limit exponent") << 0 << 0 << nul("1e3") << kNone;
    QTest::newRow("score unchanged, without its NUL") << 0 << 1 << nul("250") << "250";
    // A Plain row shows whatever text arrived, error text included, without its trailing NUL.
    QTest::newRow("score error text shown as it came")
        << 0 << 1 << nul("Error : Wrong syntax!") << "Error : Wrong syntax!";
    // Bandwidth is shown as the stored value times 8 in Kbps, with 0 read as No Limit. 10 gives 80
    // even though 80 is not one of the choices.
    QTest::newRow("bandwidth 0") << 0 << 5 << nul("0") << "No Limit";
    QTest::newRow("bandwidth 8") << 0 << 5 << nul("8") << "64 Kbps";
    QTest::newRow("bandwidth 1024") << 0 << 5 << nul("1024") << "8192 Kbps";
    QTest::newRow("bandwidth not in the list") << 0 << 5 << nul("10") << "80 Kbps";
    QTest::newRow("bandwidth not a number") << 0 << 5 << nul("lots") << kNone;
    QTest::newRow("modem") << 0 << 6 << nul("CTModem56Kbps") << "Modem 56 Kbps";
    QTest::newRow("cable 128") << 0 << 6 << nul("CTCable128Kbps") << "Cable 128 Kbps";
    QTest::newRow("cable 256") << 0 << 6 << nul("CTCable256Kbps") << "Cable 256 Kbps";
    QTest::newRow("lan") << 0 << 6 << nul("CTLanT1") << "Lan T1";
    // A connection name maps to its label only when it matches exactly and ends in the NUL.
    // Otherwise the result is an empty text, not a failure.
    QTest::newRow("connection without NUL") << 0 << 6 << "CTLanT1"
                                            << "";
    QTest::newRow("connection other case") << 0 << 6 << nul("ctlant1") << "";
    QTest::newRow("connection unknown") << 0 << 6 << nul("CTFibre") << "";
    // The rounds row shows its text unchanged, with no NUL expected.
    QTest::newRow("rounds before the rules reply") << 0 << 7 << ""
                                                   << "";
    QTest::newRow("rounds from the rules reply") << 0 << 7 << "3"
                                                 << "3";
    QTest::newRow("rounds NA") << 0 << 7 << "NA"
                               << "NA";
    QTest::newRow("ticket ratio NA") << 0 << 8 << "NA"
                                     << "NA";
    // The ticket ratio is shown times 100, so 1.5 gives 150. NA stays NA, while other non-numbers
    // fail.
    QTest::newRow("ticket ratio applied") << 0 << 8 << "1.5"
                                          << "150";
    QTest::newRow("ticket ratio garbage") << 0 << 8 << "N/A" << kNone;
    // The percent rule multiplies by 100 and prints the result through shortestNumber, so 0.333
    // gives 33.3.
    QTest::newRow("ff half") << 1 << 0 << nul("0.5") << "50";
    QTest::newRow("ff fraction in shortest form") << 1 << 3 << nul("0.333") << "33.3";
    QTest::newRow("ff whole") << 1 << 5 << nul("1") << "100";
    // A leading or trailing decimal point is accepted, but a point alone or two numbers are not.
    QTest::newRow("ff leading point") << 1 << 1 << nul(".25") << "25";
    QTest::newRow("ff trailing point") << 1 << 1 << nul("1.") << "100";
    QTest::newRow("ff point alone") << 1 << 1 << nul(".") << kNone;
    QTest::newRow("ff two numbers") << 1 << 1 << nul("0.5 0.5") << kNone;
    QTest::newRow("ff applied, no NUL") << 1 << 2 << "0.07"
                                        << "7";
    QTest::newRow("yes") << 2 << 0 << nul("1") << "Yes";
    QTest::newRow("no") << 2 << 1 << nul("0") << "No";
    // A Yes/No value is rounded half to even and then read as No for 0 and Yes otherwise. So 0.5
    // rounds to 0 and gives No, and 1.5 rounds to 2 and gives Yes.
    QTest::newRow("any other number is yes") << 2 << 2 << nul("2") << "Yes";
    QTest::newRow("rounded half to even to 0") << 2 << 3 << nul("0.5") << "No";
    QTest::newRow("rounded to 2") << 2 << 4 << nul("1.5") << "Yes";
    // 40000 does not fit in 16 bits and is rejected.
    QTest::newRow("beyond 16 bits") << 3 << 1 << nul("40000") << kNone;
    QTest::newRow("yes/no as a word") << 3 << 3 << nul("on") << kNone;
    QTest::newRow("yes/no empty") << 3 << 5 << "" << kNone;
    QTest::newRow("tk penalty unchanged") << 2 << 5 << nul("2") << "2";
    QTest::newRow("voting time unchanged") << 3 << 0 << nul("60") << "60";
    QTest::newRow("majority") << 3 << 2 << nul("0.6") << "60";
    QTest::newRow("kick majority") << 3 << 4 << nul("0.75") << "75";
}

// Every page and row used in the table exists, so the dereference of entry() is valid.
void TestSettingsRules::display() {
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(orNone(displayValue(*entry(page, row), stored)), shown);
}

// Maps an edited cell's text to the value sent for the row. kNone means nothing is sent.
void TestSettingsRules::send_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("sent"); // kNone: nothing is recorded

    // Minutes are multiplied by 60 to give seconds, so 30 gives 1800.
    QTest::newRow("minutes to seconds") << 0 << 0 << "30"
                                        << "1800";
    QTest::newRow("minutes zero") << 0 << 0 << "0"
                                  << "0";
    QTest::newRow("minutes, text") << 0 << 0 << "abc" << kNone;
    QTest::newRow("minutes, empty") << 0 << 0 << "" << kNone;
    QTest::newRow("score unchanged") << 0 << 1 << "250"
                                     << "250";
    // A Plain row sends only a single number. A line break followed by a second command, or a
    // second word, gives nothing.
    QTest::newRow("score with a second command") << 0 << 1 << "250\r\nadmin.TimeLimit 0" << kNone;
    QTest::newRow("score with two words") << 0 << 1 << "1 2" << kNone;
    // Bandwidth labels are divided by 8, so 64 Kbps gives 8 and 8192 Kbps gives 1024. "80 Kbps",
    // which can be shown from a stored 10, sends 10.
    QTest::newRow("no limit") << 0 << 5 << "No Limit"
                              << "0";
    QTest::newRow("64 Kbps") << 0 << 5 << "64 Kbps"
                             << "8";
    QTest::newRow("1024 Kbps") << 0 << 5 << "1024 Kbps"
                               << "128";
    QTest::newRow("8192 Kbps") << 0 << 5 << "8192 Kbps"
                               << "1024";
    QTest::newRow("shown from a value outside the list") << 0 << 5 << "80 Kbps"
                                                         << "10";
    // "No Limit" is recognised only in its exact case. Otherwise the text must be a number
    // followed by Kbps.
    QTest::newRow("bandwidth not a number") << 0 << 5 << "no limit" << kNone;
    QTest::newRow("bandwidth with a command") << 0 << 5 << "64;admin.x Kbps" << kNone;
    // Only an exact connection label maps back to its name. Anything appended to it, or an empty
    // text, sends nothing.
    QTest::newRow("cable 128") << 0 << 6 << "Cable 128 Kbps"
                               << "CTCable128Kbps";
    QTest::newRow("lan") << 0 << 6 << "Lan T1"
                         << "CTLanT1";
    QTest::newRow("connection not in the list") << 0 << 6 << "Lan T1 admin.TimeLimit 0" << kNone;
    QTest::newRow("connection empty") << 0 << 6 << "" << kNone;
    QTest::newRow("rounds unchanged") << 0 << 7 << "3"
                                      << "3";
    // The ticket ratio is divided by 100, so 150 gives 1.5 and 100 gives 1. NA is never sent.
    QTest::newRow("ticket ratio") << 0 << 8 << "150"
                                  << "1.5";
    QTest::newRow("ticket ratio 100") << 0 << 8 << "100"
                                      << "1";
    QTest::newRow("ticket ratio NA") << 0 << 8 << "NA" << kNone;
    // Percent cells take whole numbers that fit in 16 bits and are divided by 100, so 33 gives
    // 0.33. Decimals and negative numbers are refused.
    QTest::newRow("percent") << 1 << 0 << "50"
                             << "0.5";
    QTest::newRow("percent quarter") << 1 << 3 << "25"
                                     << "0.25";
    QTest::newRow("percent odd") << 1 << 4 << "33"
                                 << "0.33";
    QTest::newRow("percent whole") << 1 << 5 << "100"
                                   << "1";
    QTest::newRow("percent with a point") << 1 << 0 << "5.5" << kNone;
    QTest::newRow("percent negative") << 1 << 0 << "-5" << kNone;
    QTest::newRow("beyond 16 bits") << 1 << 0 << "99999" << kNone;
    // Only the exact text "Yes" sends 1. Any other text sends 0, including a lower-case yes or Yes
    // followed by a command, so a Yes/No row never fails.
    QTest::newRow("yes") << 2 << 0 << "Yes"
                         << "1";
    QTest::newRow("no") << 2 << 0 << "No"
                        << "0";
    QTest::newRow("yes in lower case") << 2 << 1 << "yes"
                                       << "0";
    QTest::newRow("yes and a command") << 2 << 1 << "Yes\nadmin.TimeLimit 0"
                                       << "0";
    QTest::newRow("tk penalty unchanged") << 2 << 5 << "4"
                                          << "4";
    QTest::newRow("voting time unchanged") << 3 << 0 << "90"
                                           << "90";
    QTest::newRow("majority") << 3 << 6 << "75"
                              << "0.75";
}

void TestSettingsRules::send() {
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, cell);
    QFETCH(QString, sent);
    QCOMPARE(orNone(sendValue(*entry(page, row), cell)), sent);
}

// Feeds every row texts that an editor could hold after a paste, plus the row's own choices.
void TestSettingsRules::sentValuesCannotCarryCommands() {
    // Texts an editor could hold after a paste; whatever is sent is one plain value.
    const QStringList hostile{
        "12; admin.TimeLimit 0",
        "12\nadmin.TimeLimit 0",
        "12\r",
        QString("12") + kNul + "x",
        "Yes admin.x",
        "Lan T1\n",
        "64 Kbps\nadmin.x",
        " 12 ",
        "１２",
        "12.5.5",
        "NA",
        "",
    };
    // The only allowed form is a run of digits with an optional fraction, or a CT name made of
    // letters and digits.
    const QRegularExpression plain(QStringLiteral("^([0-9]+(\\.[0-9]+)?|CT[A-Za-z0-9]+)$"));
    for (int page = 0; page < kPageCount; ++page) {
        for (int row = 0; row < rowCount(page); ++row) {
            // The row's own choices are added so that genuine selections are held to the same
            // pattern.
            QStringList texts = hostile + entry(page, row)->choiceList();
            for (const QString &text : texts) {
                const std::optional<QString> value = sendValue(*entry(page, row), text);
                // A refused conversion passes, since nothing would be sent.
                if (value)
                    QVERIFY2(plain.match(*value).hasMatch(), qPrintable(*value));
            }
        }
    }
}

// The help box shows the help text, a CR LF, and then a Range line for rows that have numeric
// bounds.
void TestSettingsRules::helpBox_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // An empty help text still leaves the leading CR LF before the Range line.
    QTest::newRow("empty help text") << 3 << 4 << "\r\nRange: 0 to 100";
    QTest::newRow("help over two lines")
        << 0 << 1
        << "Rounds will end when this score is reached.\r\n(0=No Limit)\r\nRange: 0 to 500";
    // A help text that ends in a line break leaves a blank line before the Range line.
    QTest::newRow("help ending in a line break")
        << 0 << 2 << "Set's the interval between waves of reinforcements.\r\n\r\nRange: 0 to 120";
    QTest::newRow("range away from 0")
        << 0 << 8
        << "Starting ticket values are multiplied by this percentage. (Set Only)\r\n"
           "Range: 100 to 1000";
    // Choice rows and the connection row end straight after the CR LF, with no Range line.
    QTest::newRow("choice row has no range")
        << 2 << 1 << "This allows external camera views while in vehicles.\r\n";
    QTest::newRow("connection row has no range")
        << 0 << 6
        << "Set this value to the fastest client connection you want the server to support.\r\n";
}

void TestSettingsRules::helpBox() {
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, text);
    QCOMPARE(helpBoxText(*entry(page, row)), text);
}

// Editor keys: ASCII digits and backspace are accepted, Enter commits, Escape abandons, and every
// other key is discarded.
void TestSettingsRules::editorKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("verdict");
    QTest::newRow("0") << int('0') << int(EditorKey::Accept);
    QTest::newRow("9") << int('9') << int(EditorKey::Accept);
    QTest::newRow("backspace") << kKeyBackspace << int(EditorKey::Accept);
    QTest::newRow("enter") << kKeyEnter << int(EditorKey::Commit);
    QTest::newRow("escape") << kKeyEscape << int(EditorKey::Abandon);
    // addRow puts the character code in the row name, which keeps the names printable for control
    // characters such as newline and NUL.
    for (const char c : {'a', 'Y', '-', '+', '.', ',', ';', ' ', '\n', '\t', '\0', '/', ':'})
        QTest::addRow("discard %d", int(c)) << int(c) << int(EditorKey::Discard);
    // Only ASCII digits are accepted, and a digit from another script is discarded.
    QTest::newRow("non-ASCII digit") << 0x0662 << int(EditorKey::Discard);
}

void TestSettingsRules::editorKeys() {
    QFETCH(int, key);
    QFETCH(int, verdict);
    QCOMPARE(int(editorKey(key)), verdict);
}

// Yes/No rows offer Yes and No, the bandwidth row offers 8 labels, the connection row ends with
// Lan T1, and the minutes row offers none.
void TestSettingsRules::editorChoicesAndAlignment() {
    QCOMPARE(editorChoices(*entry(MiscPage, 0)), (QStringList{"Yes", "No"}));
    QCOMPARE(editorChoices(*entry(ServerPage, 5)).size(), 8);
    QCOMPARE(editorChoices(*entry(ServerPage, 6)).last(), QStringLiteral("Lan T1"));
    QVERIFY(editorChoices(*entry(ServerPage, 0)).isEmpty());
    // An entry built here, outside the catalogue, still gets the Yes and No choices.
    SettingEntry flag{"Flag", "admin.flag", {}, 1, 0, {}};
    QCOMPARE(editorChoices(flag), (QStringList{"Yes", "No"}));

    // Only the Server page's ticket ratio row has an escape text, NA. The same row number on the
    // FF page has none.
    QCOMPARE(escapeText(ServerPage, kTicketRatioRow), std::optional<QString>("NA"));
    QCOMPARE(escapeText(ServerPage, kRoundsPerLevelRow), std::nullopt);
    QCOMPARE(escapeText(FFPage, kTicketRatioRow), std::nullopt);

    // Connection labels align left, while single words and other labels do not.
    QVERIFY(alignsLeft(QStringLiteral("Lan T1")));
    QVERIFY(alignsLeft(QStringLiteral("Modem 56 Kbps")));
    QVERIFY(alignsLeft(QStringLiteral("Cable 128 Kbps")));
    QVERIFY(!alignsLeft(QStringLiteral("Lan")));
    QVERIFY(!alignsLeft(QStringLiteral("No Limit")));
    QVERIFY(!alignsLeft(QStringLiteral("Yes")));
}

// validateEntry decides whether an edit is accepted, keeps the editor open, or is out of range. An
// out-of-range result carries a message naming the row's bounds.
void TestSettingsRules::validation_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("abandoned");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("message");
    const int ok = EntryCheck::Accept;
    const int open = EntryCheck::KeepOpen;
    const int range = EntryCheck::OutOfRange;

    // Bounds are inclusive: 240 passes and 241 fails for row 0.
    QTest::newRow("upper bound") << 0 << 0 << "240" << false << ok << "";
    QTest::newRow("over the bound")
        << 0 << 0 << "241" << false << range << "Please Enter a range between 0 and 240";
    QTest::newRow("zero at the lower bound") << 0 << 0 << "0" << false << ok << "";
    // An empty text is read as 0. It passes where 0 is within the range and fails under a lower
    // bound of 100.
    QTest::newRow("empty reads as 0") << 0 << 1 << "" << false << ok << "";
    QTest::newRow("empty under a lower bound of 100")
        << 0 << 8 << "" << false << range << "Please Enter a range between 100 and 1000";
    QTest::newRow("under the lower bound")
        << 0 << 8 << "99" << false << range << "Please Enter a range between 100 and 1000";
    // NA, and any abandoned edit, skip the range check.
    QTest::newRow("NA is not checked") << 0 << 8 << "NA" << false << ok << "";
    QTest::newRow("abandoned is not checked") << 0 << 8 << "5" << true << ok << "";
    // The rounds row keeps the editor open when the text is empty, and rejects 0 against its range
    // of 1 to 10.
    QTest::newRow("empty rounds keeps the editor open") << 0 << 7 << "" << false << open << "";
    QTest::newRow("no rounds") << 0 << 7 << "0" << false << range
                               << "Please Enter a range between 1 and 10";
    QTest::newRow("rounds") << 0 << 7 << "10" << false << ok << "";
    // Choice rows are never range-checked, so any text is accepted.
    QTest::newRow("choice rows are not checked") << 2 << 0 << "Maybe" << false << ok << "";
    QTest::newRow("percent over") << 1 << 0 << "101" << false << range
                                  << "Please Enter a range between 0 and 100";
    // Text that is not a number, or one too large to read, is reported as out of range rather than
    // accepted.
    QTest::newRow("pasted text is no number")
        << 1 << 0 << "12a" << false << range << "Please Enter a range between 0 and 100";
    QTest::newRow("huge number") << 1 << 0 << "99999999999999999999" << false << range
                                 << "Please Enter a range between 0 and 100";
    QTest::newRow("tk penalty over")
        << 2 << 5 << "6" << false << range << "Please Enter a range between 0 and 5";
}

void TestSettingsRules::validation() {
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(bool, abandoned);
    QFETCH(int, verdict);
    QFETCH(QString, message);
    // validateEntry takes the page and row instead of an entry, plus whether the edit was
    // abandoned.
    const EntryCheck check = validateEntry(page, row, text, abandoned);
    QCOMPARE(int(check.verdict), verdict);
    QCOMPARE(check.message, message);
}

// The GUI-less main runs these tests under QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestSettingsRules)
#include "tst_settings_rules.moc"
