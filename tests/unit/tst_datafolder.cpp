/*
 * Checks how the program picks its data folder, with real temporary folders so each check can see
 * what gets created or left alone. DataFolder::choose takes an Inputs value (program folder,
 * whether it is writable, installed bin folder, configuration folder) and returns a Choice holding
 * the folder, a portable flag and a problem text. inputsForThisProcess builds those Inputs from
 * the environment, isWritableFolder is the write probe, and helpFolder finds the guide.
 * Environment and permissions changed by a test are put back before its first comparison, so a
 * failed check leaves nothing changed for later tests.
 */
#include "util/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Where the program keeps its files: beside itself when used portably, else in the
// user's configuration folder, made owner-only.
class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void choice_data();
    void choice();
    void namingCreatesNothing();
    void configFolderOfThisProcess_data();
    void configFolderOfThisProcess();
    void writableProbe();
    void helpFolderPrefersInstalledGuide();

private:
    // Creates an empty file. A failing QVERIFY returns only from this helper, so the calling test
    // records the failure but keeps running.
    static void touch(const QString &path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
};

void TestDataFolder::initTestCase() {
    // The application name set here is the last part of every expected configuration path below.
    QCoreApplication::setApplicationName(QStringLiteral("VARN Sentrel"));
}

void TestDataFolder::choice_data() {
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("portableSetup");  // sentrel.ini beside the program
    QTest::addColumn<bool>("installedHere");  // the program folder is the installed bin folder
    QTest::addColumn<bool>("home");
    QTest::addColumn<bool>("configSetup");    // the configuration folder already has files
    QTest::addColumn<QString>("expected");    // "program", "config" or "none"

    // As the rows expect: a sentrel.ini beside the program keeps that folder even when it is
    // read-only. Otherwise a writable program folder wins unless it is the installed bin folder.
    // Otherwise the configuration folder is used. Without HOME and without a usable program
    // folder, the choice is "none".
    QTest::newRow("writable program folder") << true << false << false << true << false << "program";
    QTest::newRow("read-only program folder") << false << false << false << true << false << "config";
    QTest::newRow("read-only, configuration folder in use")
        << false << false << false << true << true << "config";
    QTest::newRow("no HOME, writable program folder")
        << true << false << false << false << false << "program";
    QTest::newRow("no HOME, read-only program folder")
        << false << false << false << false << false << "none";
    QTest::newRow("existing portable setup kept")
        << true << true << false << true << true << "program";
    QTest::newRow("existing portable setup kept, folder now read-only")
        << false << true << false << true << false << "program";
    QTest::newRow("installed copy that root may write beside")
        << true << false << true << true << false << "config";
    QTest::newRow("installed copy, no HOME") << true << false << true << false << false << "none";
}

void TestDataFolder::choice() {
    QFETCH(bool, writable);
    QFETCH(bool, portableSetup);
    QFETCH(bool, installedHere);
    QFETCH(bool, home);
    QFETCH(bool, configSetup);
    QFETCH(QString, expected);

    QTemporaryDir program;
    QTemporaryDir homeDir;
    // The configuration folder lies inside a temporary home, so whether the choice created it can
    // be checked and it is removed afterwards.
    const QString config = homeDir.filePath(QStringLiteral(".config/VARN Sentrel"));
    if (portableSetup)
        touch(QDir(program.path()).filePath(QStringLiteral("sentrel.ini")));
    if (configSetup) {
        QVERIFY(QDir().mkpath(config));
        touch(QDir(config).filePath(QStringLiteral("sentrel.ini")));
    }

    DataFolder::Inputs inputs;
    inputs.programFolder = program.path();
    inputs.programFolderWritable = writable;
    // A path that never exists stands for "not installed here", because it can never equal the
    // program folder.
    inputs.installedFolder = installedHere ? program.path() : QStringLiteral("/nonexistent/bin");
    // An empty configuration folder is how these inputs say there is no HOME.
    inputs.configFolder = home ? config : QString();
    const DataFolder::Choice choice = DataFolder::choose(inputs);

    if (expected == QLatin1String("program")) {
        QCOMPARE(choice.folder, program.path());
        QVERIFY(choice.portable);
        QVERIFY(choice.problem.isEmpty());
        // Choosing the program folder must not create the configuration folder as a side effect.
        if (!configSetup)
            QVERIFY(!QFileInfo::exists(config));
    } else if (expected == QLatin1String("config")) {
        QCOMPARE(choice.folder, config);
        QVERIFY(!choice.portable);
        QVERIFY(choice.problem.isEmpty());
        QVERIFY(QFileInfo(config).isDir());
        if (!configSetup) {
            // Made by the choice: nobody but its owner may enter it.
            const QFileDevice::Permissions ownerGroupOther(0x7077);
            // The mask keeps the owner, group and other bits of QFileDevice::Permissions and
            // leaves out the User bits, which describe this process's access rather than the
            // folder's mode. The result must be exactly read, write and execute for the owner.
            QCOMPARE(QFileInfo(config).permissions() & ownerGroupOther,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        } else {
            QVERIFY(QFileInfo::exists(QDir(config).filePath(QStringLiteral("sentrel.ini"))));
        }
    } else {
        QVERIFY(choice.folder.isEmpty());
        // When nothing fits, the problem text must name both the program folder (in native
        // separators) and HOME, so the user sees both reasons.
        QVERIFY(choice.problem.contains(QDir::toNativeSeparators(program.path())));
        QVERIFY(choice.problem.contains(QLatin1String("HOME")));
    }
    // The choice never writes into the program folder.
    QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             portableSetup ? QStringList{"sentrel.ini"} : QStringList{});
}

void TestDataFolder::namingCreatesNothing() {
    QTemporaryDir program;
    QTemporaryDir homeDir;
    DataFolder::Inputs inputs;
    inputs.programFolder = program.path();
    inputs.configFolder = homeDir.filePath(QStringLiteral(".config/VARN Sentrel"));
    const DataFolder::Choice choice = DataFolder::choose(inputs, DataFolder::Create::No);
    // With Create::No the configuration path is still returned. The missing .config parent shows
    // that not even intermediate folders were made.
    QCOMPARE(choice.folder, inputs.configFolder);
    QVERIFY(!QFileInfo::exists(homeDir.filePath(QStringLiteral(".config"))));
}

void TestDataFolder::configFolderOfThisProcess_data() {
    QTest::addColumn<bool>("home");
    QTest::addColumn<bool>("xdgConfigHome");
    QTest::addColumn<QString>("expected"); // relative to the temporary home, "" for none

    QTest::newRow("HOME") << true << false << ".config/VARN Sentrel";
    // XDG_CONFIG_HOME takes precedence over HOME, and it is enough on its own without HOME.
    QTest::newRow("XDG_CONFIG_HOME") << true << true << "xdg/VARN Sentrel";
    QTest::newRow("XDG_CONFIG_HOME without HOME") << false << true << "xdg/VARN Sentrel";
    QTest::newRow("no HOME") << false << false << "";
}

void TestDataFolder::configFolderOfThisProcess() {
#ifndef Q_OS_UNIX
    QSKIP("HOME and XDG_CONFIG_HOME name the configuration folder on Unix only");
#endif
    QFETCH(bool, home);
    QFETCH(bool, xdgConfigHome);
    QFETCH(QString, expected);
    QTemporaryDir homeDir;
    // Saved so the environment can be put back. The restore happens before any comparison, because
    // a failing QCOMPARE returns early and would otherwise leave HOME altered for later tests.
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    if (home)
        qputenv("HOME", QFile::encodeName(homeDir.path()));
    else
        qunsetenv("HOME");
    if (xdgConfigHome)
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(homeDir.filePath(QStringLiteral("xdg"))));
    else
        qunsetenv("XDG_CONFIG_HOME");
    const DataFolder::Inputs inputs = DataFolder::inputsForThisProcess();
    qputenv("HOME", savedHome);
    if (hadXdg)
        qputenv("XDG_CONFIG_HOME", savedXdg);
    else
        qunsetenv("XDG_CONFIG_HOME");

    QCOMPARE(inputs.configFolder, expected.isEmpty() ? QString() : homeDir.filePath(expected));
    // The program folder comes from the running executable, not from the environment.
    QCOMPARE(inputs.programFolder, QCoreApplication::applicationDirPath());
}

void TestDataFolder::writableProbe() {
    QTemporaryDir folder;
    QVERIFY(DataFolder::isWritableFolder(folder.path()));
    // The probe leaves nothing behind.
    QVERIFY(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .isEmpty());
    // A folder that does not exist, and an empty path, both count as not writable.
    QVERIFY(!DataFolder::isWritableFolder(folder.filePath(QStringLiteral("missing"))));
    QVERIFY(!DataFolder::isWritableFolder(QString()));
#ifdef Q_OS_UNIX
    // root can write into read-only folders, so the read-only check would pass for the wrong
    // reason.
    if (::geteuid() == 0)
        QSKIP("root writes into read-only folders");
    QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool writable = DataFolder::isWritableFolder(folder.path());
    // Write permission is restored before the verdict is checked, so the temporary folder can
    // still be deleted if the check fails.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
    QVERIFY(!writable);
#endif
}

void TestDataFolder::helpFolderPrefersInstalledGuide() {
    // An installation as cmake --install lays it out: bin/ and share/doc/sentrel/.
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString doc = prefix.filePath(QStringLiteral("share/doc/sentrel"));
    QVERIFY(QDir().mkpath(bin));
    // With only bin/ present, helpFolder falls back to the folder it was given.
    QCOMPARE(DataFolder::helpFolder(bin), bin);
    QVERIFY(QDir().mkpath(doc));
    QCOMPARE(DataFolder::helpFolder(bin), bin);
    touch(QDir(doc).filePath(QStringLiteral("readme.txt")));
    QCOMPARE(DataFolder::helpFolder(bin), doc);
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
