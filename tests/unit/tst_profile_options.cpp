/*
 * Drives the option-field rules in OptionsRules through Qt Test. It covers the key filters for the
 * two text-box arrays, paste cleanup, length limits, and the range checks for the refresh and
 * kick-delay fields together with the refusal boxes they show. It also covers the value kept on
 * entry and restored on leaving, and the rotating example prefix. Each data-driven slot pairs a
 * _data method that fills rows with a method that fetches one row and compares a single call, so
 * adding a case only needs a new row.
 */
#include "profiles/optionsrules.h"

#include <QTest>

using namespace OptionsRules;

class TestProfileOptions : public QObject {
    Q_OBJECT
private slots:
    void keyFilter_data();
    void keyFilter();
    void pastedQuotes();
    void maxLengths();
    void refreshRange_data();
    void refreshRange();
    void kickDelayRange_data();
    void kickDelayRange();
    void refusalBoxes();
    void valueBeforeEdit();
    void exampleWordCycle();
};

void TestProfileOptions::keyFilter_data() {
    QTest::addColumn<bool>("mnuOpt"); // txtMnuOpt instead of txtOptions
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    // Rows for txtOptions by index: 5 and 3 take digits only, with 3 also taking key 8
    // (backspace). Index 4 refuses the minus sign, and 6 takes letters. Double quotes are refused
    // in 0, 2 and 6, while the apostrophe passes.
    QTest::newRow("port letter") << false << 5 << int('a') << false;
    QTest::newRow("port digit") << false << 5 << int('7') << true;
    QTest::newRow("refresh backspace") << false << 3 << 8 << true;
    QTest::newRow("refresh blank") << false << 3 << int(' ') << false;
    QTest::newRow("kick delay minus") << false << 4 << int('-') << false;
    QTest::newRow("kick delay nine") << false << 4 << int('9') << true;
    QTest::newRow("game port letter") << false << 6 << int('a') << true;
    QTest::newRow("address colon") << false << 0 << int(':') << true;
    QTest::newRow("address quote") << false << 0 << int('"') << false;
    QTest::newRow("password quote") << false << 2 << int('"') << false;
    QTest::newRow("password apostrophe") << false << 2 << int('\'') << true;
    QTest::newRow("game port quote") << false << 6 << int('"') << false;
    // The txtMnuOpt filter is given only the key, so the index in these rows is ignored. The
    // double quote is refused there too, while 0xE9, above ASCII, is accepted.
    QTest::newRow("message quote") << true << 1 << int('"') << false;
    QTest::newRow("caption letter") << true << 0 << int('x') << true;
    QTest::newRow("message Windows-1252 letter") << true << 3 << 0xE9 << true;
}

void TestProfileOptions::keyFilter() {
    QFETCH(bool, mnuOpt);
    QFETCH(int, index);
    QFETCH(int, key);
    QFETCH(bool, accepted);
    QCOMPARE(mnuOpt ? txtMnuOptKeyAccepted(key) : txtOptionsKeyAccepted(index, key), accepted);
}

void TestProfileOptions::pastedQuotes() {
    // Each pasted double quote becomes an apostrophe, while CR LF and all other characters stay as
    // they are.
    QCOMPARE(pastable("say \"hi\"\r\nnow"), QString("say 'hi'\r\nnow"));
    QCOMPARE(pastable("plain"), QString("plain"));
}

void TestProfileOptions::maxLengths() {
    const int options[] = {0, 0, 0, 3, 2, 5, 5};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(txtOptionsMaxLength(i), options[i]);
    // txtMnuOpt alternates between two kinds of field: even indices allow 20 characters and odd
    // ones 104. isMessageField is true exactly for the odd ones.
    const int mnuOpt[] = {20, 104, 20, 104, 20, 104};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(txtMnuOptMaxLength(i), mnuOpt[i]);
        QCOMPARE(isMessageField(i), i % 2 == 1);
    }
}

void TestProfileOptions::refreshRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Accepted values are 0, or 10 to 60 with leading zeros allowed, so "030" counts as 30. "5"
    // and "9" fail. Anything with a sign, a point, a letter or too many digits fails too.
    QTest::newRow("5") << "5" << false;
    QTest::newRow("9") << "9" << false;
    QTest::newRow("10") << "10" << true;
    QTest::newRow("60") << "60" << true;
    QTest::newRow("61") << "61" << false;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("00") << "00" << true;
    QTest::newRow("030") << "030" << true;
    QTest::newRow("999") << "999" << false;
    // Empty text passes here; textOnLeaving later restores the value saved on entry.
    QTest::newRow("empty is put back later") << "" << true;
    QTest::newRow("pasted letters") << "1a" << false;
    QTest::newRow("pasted negative") << "-20" << false;
    QTest::newRow("pasted fraction") << "15.5" << false;
    QTest::newRow("pasted huge") << "99999999999999999999" << false;
}

void TestProfileOptions::refreshRange() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(validateRefresh(text).accepted, accepted);
}

void TestProfileOptions::kickDelayRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("3") << "3" << true;
    QTest::newRow("10") << "10" << true;
    QTest::newRow("11") << "11" << false;
    QTest::newRow("99") << "99" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("pasted letter") << "x" << false;
    QTest::newRow("pasted negative") << "-1" << false;
}

void TestProfileOptions::kickDelayRange() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(validateKickDelay(text).accepted, accepted);
}

void TestProfileOptions::refusalBoxes() {
    // An out-of-range refresh value and a non-numeric one get the same refusal text. Only the
    // refresh refusal asks for the field's text to be selected.
    const FieldCheck refresh = validateRefresh("61");
    QCOMPARE(refresh.message, QString("Please enter a number between 10 and 60 seconds.\r\n"
                                      "Enter 0 to turn OFF the auto refresh"));
    QCOMPARE(refresh.title, QString("Refresh Rate Invalid Entry"));
    QCOMPARE(refresh.icon, Dialogs::Icon::Information);
    QVERIFY(refresh.selectAll);
    QCOMPARE(validateRefresh("abc").message, refresh.message);

    const FieldCheck kick = validateKickDelay("11");
    QCOMPARE(kick.message, QString("Please enter a number between 0 and 10 seconds."));
    QCOMPARE(kick.title, QString("Kick Delay Invalid Entry"));
    QCOMPARE(kick.icon, Dialogs::Icon::Information);
    QVERIFY(!kick.selectAll);
}

void TestProfileOptions::valueBeforeEdit() {
    // Leading zeros are dropped, so "007" gives 7. 40000 is above qint16's 32767 limit, so it
    // gives no value, just as letters or empty text do.
    QCOMPARE(valueOnEntry("30"), std::optional<qint16>(30));
    QCOMPARE(valueOnEntry("007"), std::optional<qint16>(7));
    QCOMPARE(valueOnEntry("x1"), std::nullopt);
    QCOMPARE(valueOnEntry(""), std::nullopt);
    QCOMPARE(valueOnEntry("40000"), std::nullopt);
    // The saved 30 is put back only when the field is left empty; any other text is kept.
    QCOMPARE(textOnLeaving("", 30), QString("30"));
    QCOMPARE(textOnLeaving("15", 30), QString("15"));
}

void TestProfileOptions::exampleWordCycle() {
    // Each call rotates the prefix WARNING, KICKING, BANNING and back to WARNING, keeping
    // "<PlayerName>" and the message unchanged.
    const QString message = "Please Don't Shoot your \r\nTeammates Vehicles!!!\r\n";
    QString example = exampleFor(message);
    QCOMPARE(example, "WARNING!! <PlayerName> " + message);
    example = nextExample(example);
    QCOMPARE(example, "KICKING!! <PlayerName> " + message);
    example = nextExample(example);
    QCOMPARE(example, "BANNING!! <PlayerName> " + message);
    example = nextExample(example);
    QCOMPARE(example, "WARNING!! <PlayerName> " + message);

    // Text without one of those exact uppercase prefixes followed by "!!" comes back unchanged:
    // the idle text, a single-bang "WARNING!" and a lowercase "warning!! x".
    QCOMPARE(nextExample(kExampleIdleText), kExampleIdleText);
    QCOMPARE(nextExample("WARNING!"), QString("WARNING!"));
    QCOMPARE(nextExample("warning!! x"), QString("warning!! x"));
    QCOMPARE(kExampleIntervalMs, 1500);
}

QTEST_GUILESS_MAIN(TestProfileOptions)
#include "tst_profile_options.moc"
