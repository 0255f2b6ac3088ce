/*
 * Converts between the server's stored reply texts and the grid's cell texts, and holds the editor
 * rules. valueRule picks one conversion per row from its choices, bounds or variable. displayValue
 * maps a stored reply, with its NUL terminator, to a cell text, and sendValue maps a cell text
 * back to the value a set command sends. The remaining functions give the help text, the editor
 * choices, the key handling, the escape text, the range check and the cell alignment.
 */
#include "valuerules.h"

#include "status/datagram.h"

#include <cmath>

namespace Settings {

namespace {

const QChar kNul(u'\0');

QStringView withoutTerminator(QStringView text) {
    // Only one trailing NUL is removed; any others stay in the text.
    return text.endsWith(kNul) ? text.chopped(1) : text;
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// A typed whole number: digits only (blanks around allowed), at most 32767, as the
// 16-bit conversion of the grid's values allows.
std::optional<int> wholeNumber(QStringView text) {
    const QStringView t = text.trimmed();
    // With at most nine digits, toInt stays within int range before the 32767 check.
    if (!allDigits(t) || t.size() > 9)
        return std::nullopt;
    const int value = t.toInt();
    if (value > 32767)
        return std::nullopt;
    return value;
}

const QList<std::pair<QString, QString>> &connectionTypes() {
    static const QList<std::pair<QString, QString>> types{
        {QStringLiteral("CTModem56Kbps"), QStringLiteral("Modem 56 Kbps")},
        {QStringLiteral("CTCable128Kbps"), QStringLiteral("Cable 128 Kbps")},
        {QStringLiteral("CTCable256Kbps"), QStringLiteral("Cable 256 Kbps")},
        {QStringLiteral("CTLanT1"), QStringLiteral("Lan T1")},
    };
    return types;
}

std::optional<QString> scaled(const QString &stored, double factor) {
    const std::optional<double> n = storedNumber(stored);
    if (!n)
        return std::nullopt;
    return shortestNumber(*n * factor);
}

} // namespace

QString shortestNumber(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == 0)
        return QStringLiteral("0"); // never "-0"
    // Fifteen significant digits hide binary rounding: 0.1 * 3 shows as 0.3, not
    // 0.30000000000000004.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('e')))
        return text;
    // Very small or very large: write the same 15 digits without an exponent.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    // Example: 1.5e-7 has exponent -7, so 21 decimals are written and the trailing zeros are then
    // cut, giving 0.00000015.
    text = QString::number(value, 'f', std::max(0, 14 - exponent));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

std::optional<double> storedNumber(QStringView stored) {
    const QStringView t = withoutTerminator(stored).trimmed();
    qsizetype i = 0;
    // One optional sign, then digits with at most one decimal point; no exponent and no group
    // separators are accepted.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    qsizetype digits = 0;
    for (; i < t.size() && isAsciiDigit(t[i]); ++i)
        ++digits;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        for (++i; i < t.size() && isAsciiDigit(t[i]); ++i)
            ++digits;
    }
    // There must be a digit somewhere, so ".5" and "5." pass but "." and "-" do not; any text left
    // after the number rejects it.
    if (digits == 0 || i != t.size() || t.size() > 64)
        return std::nullopt;
    return t.toDouble();
}

std::optional<QString> NumberToYesNo(const QString &text) {
    // Any nonzero number shows as Yes and 0 as No; a reply that does not convert gives nullopt.
    const std::optional<qint16> n = StatusText::toInt16(withoutTerminator(text));
    if (!n)
        return std::nullopt;
    return *n != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
}

int YesNoToNumber(const QString &text) {
    // Anything but the exact text Yes counts as 0, so an unknown choice sends No.
    return text == QLatin1String("Yes") ? 1 : 0;
}

ValueRule valueRule(const SettingEntry &entry) {
    // The choice lists are checked first, so a choice row never reaches the numeric rules; a 0 to
    // 100 row is a percentage whatever its variable.
    if (entry.choices == QLatin1String(kChoicesYesNo))
        return ValueRule::YesNo;
    if (entry.choices == QLatin1String(kChoicesBandwidth))
        return ValueRule::Bandwidth;
    if (entry.choices == QLatin1String(kChoicesConnection))
        return ValueRule::ConnectionType;
    if (entry.minValue == 0 && entry.maxValue == 100)
        return ValueRule::Percent;
    if (entry.variable == QLatin1String("admin.TimeLimit"))
        return ValueRule::Minutes;
    if (entry.variable == QLatin1String("admin.SetTicketRatio"))
        return ValueRule::TicketRatio;
    return ValueRule::Plain;
}

std::optional<QString> displayValue(const SettingEntry &entry, const QString &stored) {
    switch (valueRule(entry)) {
    case ValueRule::Plain:
        // The reply's terminator is not part of the value; it would only show as a stray
        // character and make an unchanged cell look edited.
        return withoutTerminator(stored).toString();
    case ValueRule::Minutes:
        return scaled(stored, 1.0 / 60);
    case ValueRule::Percent:
        return scaled(stored, 100);
    case ValueRule::TicketRatio:
        if (withoutTerminator(stored) == QLatin1String("NA"))
            return QStringLiteral("NA");
        return scaled(stored, 100);
    case ValueRule::Bandwidth: {
        const std::optional<double> n = storedNumber(stored);
        if (!n)
            return std::nullopt;
        if (*n == 0)
            return QStringLiteral("No Limit");
        // Stored bandwidth is multiplied by 8 for display: 16 shows as 128 Kbps.
        return shortestNumber(*n * 8) + QStringLiteral(" Kbps");
    }
    case ValueRule::ConnectionType:
        for (const auto &[name, shown] : connectionTypes()) {
            // The reply must be the name followed by exactly one NUL; an unknown name shows an
            // empty cell, not an error.
            if (stored == name + kNul)
                return shown;
        }
        return QString();
    case ValueRule::YesNo:
        return NumberToYesNo(stored);
    }
    return std::nullopt;
}

std::optional<QString> sendValue(const SettingEntry &entry, const QString &cellText) {
    switch (valueRule(entry)) {
    case ValueRule::YesNo:
        return QString::number(YesNoToNumber(cellText));
    case ValueRule::Bandwidth: {
        if (cellText == QLatin1String("No Limit"))
            return QStringLiteral("0");
        // Only the number before the first blank is read: "128 Kbps" sends 128 / 8 = 16, the
        // inverse of the display rule.
        const std::optional<int> n = wholeNumber(cellText.section(QLatin1Char(' '), 0, 0));
        if (!n)
            return std::nullopt;
        return shortestNumber(*n / 8.0);
    }
    case ValueRule::ConnectionType:
        for (const auto &[name, shown] : connectionTypes()) {
            if (cellText == shown)
                return name;
        }
        return std::nullopt;
    case ValueRule::Percent:
    case ValueRule::TicketRatio: {
        const std::optional<int> n = wholeNumber(cellText);
        if (!n)
            return std::nullopt;
        // Example: 50 sends 0.5, and 33 sends 0.33.
        return shortestNumber(*n / 100.0);
    }
    case ValueRule::Minutes: {
        const std::optional<int> n = wholeNumber(cellText);
        if (!n)
            return std::nullopt;
        // Minutes are sent as seconds: 30 sends 1800.
        return QString::number(*n * 60);
    }
    case ValueRule::Plain:
        if (!wholeNumber(cellText))
            return std::nullopt;
        // After the digit check the trimmed text itself is sent, not a reformatted number, so
        // "007" goes out as typed.
        return cellText.trimmed();
    }
    return std::nullopt;
}

QString helpBoxText(const SettingEntry &entry) {
    QString text = entry.helpText + QStringLiteral("\r\n");
    // A row whose bounds are both 0, such as a choice row, gets no range line.
    if (entry.minValue != 0 || entry.maxValue != 0)
        text += QStringLiteral("Range: %1 to %2").arg(entry.minValue).arg(entry.maxValue);
    return text;
}

QStringList editorChoices(const SettingEntry &entry) {
    if (entry.hasChoices())
        return entry.choiceList();
    // A numeric row bounded 0 to 1 without choices is also edited as Yes or No.
    if (entry.minValue == 0 && entry.maxValue == 1)
        return QString::fromLatin1(kChoicesYesNo).split(QLatin1Char('|'));
    return {};
}

EditorKey editorKey(int key) {
    // Backspace and digits go to the editor; every other key except Enter and Escape gives
    // Discard.
    if (key == kKeyBackspace || (key >= '0' && key <= '9'))
        return EditorKey::Accept;
    if (key == kKeyEnter)
        return EditorKey::Commit;
    if (key == kKeyEscape)
        return EditorKey::Abandon;
    return EditorKey::Discard;
}

std::optional<QString> escapeText(int page, int row) {
    // Only the ticket ratio row has an escape text, NA, the value it keeps because it cannot be
    // asked for.
    if (page == ServerPage && row == kTicketRatioRow)
        return QStringLiteral("NA");
    return std::nullopt;
}

EntryCheck validateEntry(int page, int row, const QString &editorText, bool editAbandoned) {
    const SettingEntry *e = entry(page, row);
    // Choice rows, abandoned edits and the text NA pass without a range check.
    if (!e || editAbandoned || e->hasChoices() || editorText == QLatin1String("NA"))
        return {};
    if (page == ServerPage && row == kRoundsPerLevelRow && editorText.isEmpty())
        return {EntryCheck::KeepOpen, QString()};
    // An empty text reads as 0; anything but digits (pasted text) is no number at all and
    // gets the same message as a number out of range.
    const std::optional<int> value =
        editorText.trimmed().isEmpty() ? std::optional<int>(0) : wholeNumber(editorText);
    if (value && *value >= e->minValue && *value <= e->maxValue)
        return {};
    return {
        EntryCheck::OutOfRange,
        QStringLiteral("Please Enter a range between %1 and %2").arg(e->minValue).arg(e->maxValue)};
}

bool alignsLeft(const QString &cellText) {
    // Only connection type texts such as "Cable 128 Kbps" align left; a text of three characters
    // or fewer never does.
    if (cellText.size() <= 3)
        return false;
    const QString first = cellText.section(QLatin1Char(' '), 0, 0);
    return first == QLatin1String("Modem") || first == QLatin1String("Cable") ||
           first == QLatin1String("Lan");
}

} // namespace Settings
