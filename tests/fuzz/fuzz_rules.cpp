// Reads arbitrary bytes as the server's reply to the rules query, with a round count
// entered in the grid or not (taken from the first byte). Checks that the round count read
// is a whole number or nothing, that an entered count always wins, and that Rounds Per
// Level afterwards holds the reply's count, "NA" or what it held before, and still shows.
#include "settings/catalogue.h"
#include "settings/roundcount.h"
#include "settings/settingsvalues.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzcheck.h"

using namespace Settings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> count = roundCountOf(datagram);
    if (count && !count->isEmpty()) {
        FUZZ_CHECK(count->size() <= 9);
        for (const QChar c : *count)
            FUZZ_CHECK(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    }

    SettingsValues values;
    const int entered = size > 0 ? data[0] % 4 : 0;
    values.roundsPerLevelEntered = entered;
    const QString before = size > 1 ? QString::number(data[1]) : QString();
    values.setValue(ServerPage, kRoundsPerLevelRow, before);
    storeRulesReply(values, datagram);
    const QString after = values.value(ServerPage, kRoundsPerLevelRow);
    if (entered != 0)
        FUZZ_CHECK(after == QString::number(entered));
    else if (!count)
        FUZZ_CHECK(after == before);
    else
        FUZZ_CHECK(after == (count->isEmpty() ? QStringLiteral("NA") : *count));
    FUZZ_CHECK(values.display(ServerPage, kRoundsPerLevelRow).has_value());

    storeRulesFailure(values);
    FUZZ_CHECK(values.value(ServerPage, kRoundsPerLevelRow) == QLatin1String("NA"));
    return 0;
}
