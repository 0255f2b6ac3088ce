#include "profile.h"

#include "storage/recordformat.h"
#include "storage/storedfile.h"
#include "util/dialogs.h"

#include <QDir>
#include <QFileInfo>

Q_LOGGING_CATEGORY(lcProfiles, "sentrel.profiles")

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Ranges the active settings can hold; the refresh interval must also fit a 32-bit
// millisecond timer interval.
constexpr qint64 kMaxRefresh = 2147483;
constexpr qint64 kMax16 = 32767;
constexpr qint64 kMaxPort = 65535;

// The number a numeric txtOptions field (3 refresh, 4 kick delay, 5 console port)
// holds; other fields are texts and always convert.
std::optional<qint64> numberOf(int index, const QString &text) {
    switch (index) {
    case 3:
        return Record::wholeNumber(text, 0, kMaxRefresh);
    case 4:
        return Record::wholeNumber(text, 0, kMax16);
    case 5:
        return Record::wholeNumber(text, 0, kMaxPort);
    default:
        return 0;
    }
}

std::optional<qint64> cycleOf(const QString &text) {
    return Record::wholeNumber(text, 0, kMax16);
}

// A double quote would end its record early and shift every record after it.
bool replaceQuotes(QString &text) {
    if (!text.contains(u'"'))
        return false;
    text.replace(u'"', u'\'');
    return true;
}

QByteArray encodeProfile(const ProfileFields &f) {
    QByteArray out;
    for (int i = 0; i < 6; ++i)
        out += Record::text(f.txtOptions[i]);
    for (const QString &t : f.txtMnuOpt)
        out += Record::text(t);
    out += Record::number(f.autoMsgChecked ? 1 : 0);
    out += Record::text(f.cycleText);
    out += Record::text(f.txtOptions[6]);
    return out;
}

} // namespace

ProfileFields ProfileFields::defaults() {
    ProfileFields f;
    f.txtOptions = {QStringLiteral("0.0.0.0"), QStringLiteral("username"), kPlaceholderPassword,
                    QStringLiteral("10"),      QStringLiteral("10"),       QStringLiteral("4711"),
                    QStringLiteral("14567")};
    f.txtMnuOpt = {QStringLiteral("Teamkilling"),
                   QStringLiteral("for TeamKilling!!!\r\n"),
                   QStringLiteral("Vehicle Whore"),
                   QStringLiteral("Please Don't Shoot your \r\nTeammates Vehicles!!!\r\n"),
                   QStringLiteral("Obscene Language"),
                   QStringLiteral("Please Watch Your Language!!!\r\n")};
    f.autoMsgChecked = false;
    f.cycleText = QStringLiteral("10");
    return f;
}

MenuCaptions ApplyMenuCaptions(const ProfileFields &fields) {
    const QString &tk = fields.txtMnuOpt[0];
    const QString &whore = fields.txtMnuOpt[2];
    const QString &language = fields.txtMnuOpt[4];
    return {
        {QStringLiteral("mnuBanTK"), tk},
        {QStringLiteral("mnuKickTK"), tk},
        {QStringLiteral("mnuWarnTK"), tk},
        {QStringLiteral("mnuBanWhore"), whore},
        {QStringLiteral("mnuKickPlaneWhore"), whore},
        {QStringLiteral("mnuWarnWhore"), whore},
        {QStringLiteral("mnuBanLanguage"), language},
        {QStringLiteral("mnuKickLanuguage"), language},
        {QStringLiteral("mnuWarnLanguage"), language},
    };
}

Profile::Profile(ActiveSettings &settings, Dialogs *dialogs, QString programFolder, QObject *parent)
    : QObject(parent), m_settings(settings), m_dialogs(dialogs), m_folder(std::move(programFolder)),
      m_fields(ProfileFields::defaults()) {}

void Profile::setFields(const ProfileFields &fields) {
    m_fields = fields;
    emit fieldsReplaced();
}

QString Profile::pathOf(const QString &fileName) const {
    return QDir(m_folder).filePath(fileName);
}

void Profile::setOptionsChanged(bool changed) {
    m_settings.OptionsChanged = changed;
    emit optionsChangedChanged(changed);
}

void Profile::saveFailed(const QString &fileName, const QString &reason) {
    qCWarning(lcProfiles) << "profile not saved:" << fileName << reason;
    m_dialogs->messageBox(QStringLiteral("Error Saving ") + fileName + kCrLf + reason + kCrLf +
                              QStringLiteral("The settings were not saved."),
                          QStringLiteral("VARN - Sentrel Error"), Dialogs::Icon::Critical);
}

bool Profile::SaveProfile(const QString &fileName, bool confirm) {
    return save(fileName, confirm, true);
}

bool Profile::save(const QString &fileName, bool confirm, bool setTimer) {
    if (!isProfileFileName(fileName)) {
        saveFailed(fileName, QStringLiteral("This is not a valid server name."));
        return false;
    }

    bool quotesReplaced = false;
    for (QString &t : m_fields.txtOptions)
        quotesReplaced |= replaceQuotes(t);
    for (QString &t : m_fields.txtMnuOpt)
        quotesReplaced |= replaceQuotes(t);
    quotesReplaced |= replaceQuotes(m_fields.cycleText);
    if (quotesReplaced)
        emit fieldsReplaced();

    // Checked before anything is written, so that a file is never left holding a value
    // that the next load cannot read.
    QString invalid;
    if (!numberOf(3, m_fields.txtOptions[3]))
        invalid = QStringLiteral("Refresh");
    else if (!numberOf(4, m_fields.txtOptions[4]))
        invalid = QStringLiteral("Kick Delay");
    else if (!numberOf(5, m_fields.txtOptions[5]))
        invalid = QStringLiteral("Rmt. Console Port");
    else if (!cycleOf(m_fields.cycleText))
        invalid = QStringLiteral("Cycle Time");
    if (!invalid.isEmpty()) {
        saveFailed(fileName, invalid + QStringLiteral(" is not a valid number."));
        return false;
    }

    const QString error = StoredFile::write(pathOf(fileName), encodeProfile(m_fields));
    if (!error.isEmpty()) {
        saveFailed(fileName, error);
        return false;
    }
    qCDebug(lcProfiles) << "profile saved:" << fileName;

    emit menuCaptionsChanged(ApplyMenuCaptions(m_fields));
    makeFieldsActive();
    if (setTimer)
        emit refreshIntervalChanged(m_settings.RefreshSeconds);
    m_savedFields = m_fields;
    setOptionsChanged(false);

    if (confirm) {
        m_dialogs->messageBox(serverNameOf(fileName) +
                                  QStringLiteral(" settings Saved Successfully"),
                              QStringLiteral("VARN - Sentrel"), Dialogs::Icon::Information);
    }
    return true;
}

// Only called once the three numeric fields are known to convert.
void Profile::makeFieldsActive() {
    m_settings.ServerAddress = m_fields.txtOptions[0].trimmed();
    m_settings.ConsoleUsername = m_fields.txtOptions[1].trimmed();
    m_settings.ConsolePassword = m_fields.txtOptions[2].trimmed();
    m_settings.RefreshSeconds = qint32(numberOf(3, m_fields.txtOptions[3]).value_or(0));
    m_settings.KickDelay = qint16(numberOf(4, m_fields.txtOptions[4]).value_or(0));
    m_settings.ConsolePort = quint16(numberOf(5, m_fields.txtOptions[5]).value_or(0));
}

namespace {

// Reads the records into fields, which hold the values of a new window: as many as the
// file gives before a record is missing or does not convert. False when it ends early.
bool readRecords(QByteArrayView bytes, ProfileFields &fields) {
    Record::Reader reader(bytes);
    for (int i = 0; i < 6; ++i) {
        const auto value = reader.next();
        if (!value || !numberOf(i, *value))
            return false;
        fields.txtOptions[i] = *value;
    }
    for (QString &field : fields.txtMnuOpt) {
        const auto value = reader.next();
        if (!value)
            return false;
        field = *value;
    }

    const auto checkText = reader.next();
    if (!checkText)
        return false;
    const auto check = Record::wholeNumber(*checkText, -kMax16 - 1, kMax16);
    if (!check)
        return false;
    fields.autoMsgChecked = *check != 0;

    const auto cycleText = reader.next();
    if (!cycleText || !cycleOf(*cycleText))
        return false;
    fields.cycleText = *cycleText;

    const auto gamePort = reader.next();
    if (!gamePort)
        return false;
    fields.txtOptions[6] = *gamePort;
    return true;
}

} // namespace

bool Profile::differsFromSaved() const {
    return !m_savedFields || *m_savedFields != m_fields;
}

bool Profile::LoadProfile(const QString &fileName) {
    bool ok = false;
    if (isProfileFileName(fileName)) {
        // Fresh fields: what the file lacks takes the values of a new window, never
        // those of the profile shown before, which may belong to another server.
        ProfileFields fields = ProfileFields::defaults();
        const auto bytes = StoredFile::read(pathOf(fileName));
        ok = bytes && readRecords(*bytes, fields);
        m_fields = fields;
        m_settings.AutoMsgEnabled = m_fields.autoMsgChecked;
        m_settings.CycleMinutes = qint16(cycleOf(m_fields.cycleText).value_or(0));
    }
    emit fieldsReplaced();
    if (!ok)
        return recreate(fileName);

    m_savedFields = m_fields;
    emit menuCaptionsChanged(ApplyMenuCaptions(m_fields));
    makeFieldsActive();
    setOptionsChanged(false);
    qCDebug(lcProfiles) << "profile loaded:" << fileName;
    return true;
}

bool Profile::recreate(const QString &fileName) {
    qCWarning(lcProfiles) << "profile unreadable, recreating:" << fileName;
    // The unreadable file may be the only copy of somebody's settings: it moves aside
    // before the new file takes its name, and a file that cannot move is not replaced.
    // A name that is no profile file's is refused by the save below.
    std::optional<QString> kept = QString();
    if (isProfileFileName(fileName))
        kept = StoredFile::keepAside(pathOf(fileName));
    QString text = QStringLiteral("Error Loading ") + m_settings.CurrentProfileFile + kCrLf +
                   QStringLiteral("This may be due to an upgrade.") + kCrLf +
                   QStringLiteral("VARN-Sentrel will create a new: ") + fileName + kCrLf +
                   QStringLiteral("Check Your Settings.");
    if (!kept) {
        text += kCrLf + QStringLiteral("The unreadable file could not be kept aside, so it was "
                                       "left as it is.");
    } else if (!kept->isEmpty()) {
        text += kCrLf + QStringLiteral("The unreadable file was kept as ") +
                QFileInfo(*kept).fileName() + QStringLiteral(".");
    }
    m_dialogs->messageBox(text, QStringLiteral("Creating New Config File"),
                          Dialogs::Icon::Information);
    if (kept) {
        // A load never touches the refresh interval of a running session.
        save(fileName, false, false);
    } else {
        setOptionsChanged(true);
    }
    return false;
}
