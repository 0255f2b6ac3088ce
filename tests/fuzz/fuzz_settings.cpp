// Reads arbitrary bytes as the console's replies to the two settings query batches and
// as texts typed into the settings grid: the input is cut at every 0x1F byte, the first
// pieces are the replies (fourteen per batch), and up to four pieces after them are tried
// as cell texts on every row. Checks that a batch of another length stores nothing, that a page
// shows as a whole or not at all, that what a shown value sends shows the same value
// again, that no typed text puts anything but a number or a listed choice into a set
// command, and that the console log never carries a NUL.
#include "settings/catalogue.h"
#include "settings/pendingchanges.h"
#include "settings/retrieval.h"
#include "settings/settingsvalues.h"
#include "settings/valuerules.h"
#include "util/cp1252.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzcheck.h"

using namespace Settings;

namespace {

bool isChoiceName(const QString &value) {
    return value == QLatin1String("CTModem56Kbps") || value == QLatin1String("CTCable128Kbps") ||
           value == QLatin1String("CTCable256Kbps") || value == QLatin1String("CTLanT1");
}

// Digits with at most one decimal point between them.
bool isPlainNumber(const QString &value) {
    if (value.isEmpty() || value.startsWith(QLatin1Char('.')) || value.endsWith(QLatin1Char('.')))
        return false;
    int points = 0;
    for (const QChar c : value) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return points <= 1;
}

// Digits after an optional sign.
bool isSignedNumber(const QString &text) {
    const QStringView digits =
        text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))
            ? QStringView(text).sliced(1)
            : QStringView(text);
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

void checkSendForm(const QString &value) {
    FUZZ_CHECK(isPlainNumber(value) || isChoiceName(value));
}

void checkNumberText(const QString &text) {
    FUZZ_CHECK(!text.isEmpty() && text.size() <= 400 && !text.contains(QLatin1Char('e')) &&
               text != QLatin1String("-0"));
}

QStringList batch(const QStringList &pieces, qsizetype from) {
    QStringList replies = pieces.mid(from, kBatchSize);
    while (replies.size() < kBatchSize)
        replies.append(QString());
    return replies;
}

void checkStoredBatch(const SettingsValues &values, int firstPage, int secondPage,
                      const QStringList &replies) {
    const qsizetype first = queryList(firstPage).size();
    for (qsizetype i = 0; i < first; ++i)
        FUZZ_CHECK(values.value(firstPage, int(i)) == replies[i]);
    for (qsizetype i = 0; i < queryList(secondPage).size(); ++i)
        FUZZ_CHECK(values.value(secondPage, int(i)) == replies[first + i]);
}

void checkDisplay(const SettingsValues &values) {
    for (int page = 0; page < kPageCount; ++page) {
        const std::optional<QStringList> cells = values.displayPage(page);
        bool allShown = true;
        for (int row = 0; row < rowCount(page); ++row) {
            const SettingEntry &e = *entry(page, row);
            const std::optional<QString> cell = values.display(page, row);
            if (!cell) {
                allShown = false;
                continue;
            }
            if (cells)
                FUZZ_CHECK(cells->at(row) == *cell);
            // What the shown value sends shows the same value again.
            const std::optional<QString> sent = sendValue(e, *cell);
            if (sent) {
                checkSendForm(*sent);
                const std::optional<QString> again = displayValue(e, *sent + QChar(u'\0'));
                FUZZ_CHECK(again && *again == cell->trimmed());
            }
        }
        FUZZ_CHECK(cells.has_value() == allShown);
        FUZZ_CHECK(!pageLog(values, page).contains(QChar(u'\0')));
    }
}

void checkTyped(SettingsValues &values, const QString &typed) {
    if (const std::optional<double> n = storedNumber(typed))
        checkNumberText(shortestNumber(*n));
    for (int page = 0; page < kPageCount; ++page) {
        for (int row = 0; row < rowCount(page); ++row) {
            const SettingEntry &e = *entry(page, row);
            const std::optional<QString> sent = sendValue(e, typed);
            if (sent)
                checkSendForm(*sent);
            const EntryCheck verdict = validateEntry(page, row, typed, false);
            if (verdict.verdict == EntryCheck::Accept && !e.hasChoices() &&
                !typed.trimmed().isEmpty() && typed != QLatin1String("NA"))
                FUZZ_CHECK(sent.has_value());
            const std::optional<PendingChange> change = makePendingChange(page, row, typed);
            if (change) {
                FUZZ_CHECK(change->command.count(QLatin1Char(' ')) == 1);
                FUZZ_CHECK(change->variable() == e.variable);
                checkSendForm(change->value());
            }
            const QString before = values.display(page, row).value_or(QString());
            const int entered = values.roundsPerLevelEntered;
            const SettingsValues::EditResult edit = values.finishEdit(page, row, typed, before);
            // Only a number typed as Rounds Per Level stands in for the server's count.
            if (values.roundsPerLevelEntered != entered) {
                FUZZ_CHECK(page == ServerPage && row == kRoundsPerLevelRow);
                FUZZ_CHECK(values.roundsPerLevelEntered > 0 && isSignedNumber(typed.trimmed()));
            }
            if (edit.recorded)
                checkSendForm(edit.recorded->value());
        }
    }
    for (const PendingChange &change : values.pending)
        FUZZ_CHECK(change.command.count(QLatin1Char(' ')) == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input =
        Cp1252::decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QStringList pieces = input.split(QChar(u'\x1f'));

    SettingsValues values;
    const SettingsValues untouched = values;
    const QStringList first = batch(pieces, 0);
    const QStringList second = batch(pieces, kBatchSize);
    // The session gives an empty or shorter list for a failed exchange.
    FUZZ_CHECK(!storeFirstBatchReplies(values, first.mid(0, pieces.size() % kBatchSize)));
    FUZZ_CHECK(values.lists == untouched.lists);

    FUZZ_CHECK(storeFirstBatchReplies(values, first));
    checkStoredBatch(values, ServerPage, FFPage, first);
    FUZZ_CHECK(values.value(ServerPage, kRoundsPerLevelRow).isEmpty());
    FUZZ_CHECK(values.value(ServerPage, kTicketRatioRow) == QLatin1String("NA"));
    FUZZ_CHECK(storeSecondBatchReplies(values, second));
    checkStoredBatch(values, MiscPage, VotePage, second);
    checkDisplay(values);

    // The pieces after the replies are typed texts; without any, the first reply is.
    const QStringList typed =
        pieces.size() > 2 * kBatchSize ? pieces.mid(2 * kBatchSize, 4) : pieces.first(1);
    for (const QString &text : typed)
        checkTyped(values, text);
    return 0;
}
