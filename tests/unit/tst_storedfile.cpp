/*
 * Unit tests for StoredFile. Replacement writes through a temporary beside the target and swaps it
 * in on commit, read caps the size it loads, and read and write refuse any entry that is not a
 * regular file or a link to one inside the same folder. keepAside moves an odd entry out of the
 * way. Each test works in its own QTemporaryDir and checks modes with modeOf and folder listings
 * with entries, so stray temporaries and permission changes show up.
 */
#include "storage/storedfile.h"
#include "support/profilefixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace ProfileFixtures;

namespace {

// Sets the process's umask for the life of the object.
class Umask {
public:
    // ::umask returns the mask it replaces, and the destructor puts that mask back so later tests
    // see the process's usual mask.
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_previous;
};

// Hidden and system entries are included so that a leftover temporary cannot escape the listing;
// sorting by name makes the lists comparable.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestStoredFile : public QObject {
    Q_OBJECT
private slots:
    void newFileIsOwnerOnlyFromCreation_data();
    void newFileIsOwnerOnlyFromCreation();
    void readCap_data();
    void readCap();
    void onlyRegularFilesInTheFolder_data();
    void onlyRegularFilesInTheFolder();
    void linkInsideFolderIsFollowed();
};

void TestStoredFile::newFileIsOwnerOnlyFromCreation_data() {
    QTest::addColumn<bool>("replacing");
    QTest::newRow("new file") << false;
    QTest::newRow("replacing a file others could read") << true;
}

void TestStoredFile::newFileIsOwnerOnlyFromCreation() {
    QFETCH(bool, replacing);
    QTemporaryDir dir;
    const QString path = dir.filePath("Office.cfg");
    // The old file is made readable by group and others, so the test shows that the new mode does
    // not come from the file being replaced.
    if (replacing) {
        QVERIFY(writeFile(path, "old"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    // A caller whose umask lets everybody read what it creates.
    const Umask everybody(0);

    // With umask 0 nothing masks the mode, so the 0600 checked below must come from StoredFile
    // itself.
    StoredFile::Replacement replacement(path);
    // begin() and commit() return an error text, empty on success; between them the target still
    // holds its old contents.
    QCOMPARE(replacement.begin(), QString());
    const QString temporary = replacement.temporaryPath();
    // The temporary sits in the target's own folder.
    QCOMPARE(QFileInfo(temporary).absolutePath(), QFileInfo(path).absolutePath());
    QCOMPARE(modeOf(temporary), 0600);
    if (replacing)
        QCOMPARE(readFile(path), QByteArray("old"));

    QCOMPARE(replacement.commit("new"), QString());
    QCOMPARE(readFile(path), QByteArray("new"));
    QCOMPARE(modeOf(path), 0600);
    // Only the target remains, so commit left no temporary behind.
    QCOMPARE(entries(dir.path()), QStringList{"Office.cfg"});

    // A replacement given up leaves nothing behind and the file as it was.
    {
        // Destroying a begun Replacement without commit removes its temporary and leaves the
        // target untouched.
        StoredFile::Replacement abandoned(path);
        QCOMPARE(abandoned.begin(), QString());
    }
    QCOMPARE(entries(dir.path()), QStringList{"Office.cfg"});
    QCOMPARE(readFile(path), QByteArray("new"));
}

void TestStoredFile::readCap_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    QTest::newRow("empty") << qint64(0) << true;
    // kMaxBytes itself is still read; one byte more yields no value rather than a cut-short
    // buffer.
    QTest::newRow("at the cap") << StoredFile::kMaxBytes << true;
    QTest::newRow("one byte over") << StoredFile::kMaxBytes + 1 << false;
    QTest::newRow("far over") << 8 * StoredFile::kMaxBytes << false;
}

void TestStoredFile::readCap() {
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath("Big.cfg");
    QVERIFY(writeFile(path, QByteArray(size, 'x')));
    const auto bytes = StoredFile::read(path);
    QCOMPARE(bytes.has_value(), read);
    if (read)
        QCOMPARE(bytes->size(), size);
}

void TestStoredFile::onlyRegularFilesInTheFolder_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("link out of the folder") << "outside";
    QTest::newRow("link to nothing") << "dangling";
    QTest::newRow("link to a folder inside") << "folder";
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("folder") << "dir";
}

void TestStoredFile::onlyRegularFilesInTheFolder() {
    QFETCH(QString, kind);
    QTemporaryDir outer;
    const QString folder = outer.filePath("program");
    QVERIFY(QDir().mkpath(folder + "/sub"));
    const QString outside = outer.filePath("outside.cfg");
    QVERIFY(writeFile(outside, kDefaultProfile));
    QVERIFY(QFile::setPermissions(outside, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString path = QDir(folder).filePath("Odd.cfg");
    // Each kind puts a non-regular entry at the path: a relative link out of the folder, a link to
    // a missing file, a link to the sub folder, a FIFO, or a real directory.
    if (kind == "outside")
        QVERIFY(QFile::link("../outside.cfg", path));
    else if (kind == "dangling")
        QVERIFY(QFile::link("../missing.cfg", path));
    else if (kind == "folder")
        QVERIFY(QFile::link("sub", path));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir(folder).mkdir("Odd.cfg"));

    // Nothing is read, and a pipe does not hold the read up.
    QVERIFY(!StoredFile::read(path));
    // write returns an error text instead of going through the entry; the checks after it show
    // that the outside file kept its contents and 0644 mode, the dangling link created nothing,
    // sub stayed empty and no temporary was left.
    QVERIFY(!StoredFile::write(path, "written").isEmpty());
    QCOMPARE(readFile(outside), kDefaultProfile);
    QCOMPARE(modeOf(outside), 0644);
    QVERIFY(!QFile::exists(outer.filePath("missing.cfg")));
    QCOMPARE(entries(folder + "/sub"), QStringList());
    QCOMPARE(entries(folder), (QStringList{"Odd.cfg", "sub"}));

    // Anything but a folder can be moved aside, after which a regular file takes its place.
    const auto aside = StoredFile::keepAside(path);
    // keepAside renames the entry to the path plus ".bad"; a directory is refused and yields no
    // value.
    if (kind == "dir") {
        QVERIFY(!aside);
        return;
    }
    QCOMPARE(aside, std::optional<QString>(path + ".bad"));
    QCOMPARE(StoredFile::write(path, "written"), QString());
    QCOMPARE(readFile(path), QByteArray("written"));
    // The new file takes the place of the moved-aside entry itself, not of whatever it pointed to.
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(readFile(outside), kDefaultProfile);
}

void TestStoredFile::linkInsideFolderIsFollowed() {
    QTemporaryDir dir;
    const QString real = dir.filePath("Real.cfg");
    const QString alias = dir.filePath("Alias.cfg");
    QVERIFY(writeFile(real, "old"));
    QVERIFY(QFile::link("Real.cfg", alias));
    // A link to a file in the same folder is followed for reading and writing; the write lands in
    // Real.cfg, Alias.cfg stays a link, and the real file ends up 0600.
    QCOMPARE(StoredFile::read(alias), std::optional<QByteArray>("old"));
    QCOMPARE(StoredFile::write(alias, "new"), QString());
    QVERIFY(QFileInfo(alias).isSymLink());
    QCOMPARE(readFile(real), QByteArray("new"));
    QCOMPARE(modeOf(real), 0600);
    // Nothing to keep aside where nothing stands.
    QCOMPARE(StoredFile::keepAside(dir.filePath("None.cfg")), std::optional<QString>(QString()));
}

QTEST_GUILESS_MAIN(TestStoredFile)
#include "tst_storedfile.moc"
