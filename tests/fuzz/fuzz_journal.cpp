// Feeds arbitrary bytes to the reader of the journal of waiting actions, the file a run
// leaves beside the record for the next start. Checks that what is read is consistent
// (no actions from a file that is no journal), and that the actions read come back
// whole and unchanged when written into a journal again and read back.
#include "fuzzcheck.h"
#include "record/recordjournal.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const RecordJournal::Decoded decoded = RecordJournal::decode(bytes);
    FUZZ_CHECK(decoded.unreadable >= 0);
    if (!decoded.problem.isEmpty())
        FUZZ_CHECK(decoded.actions.isEmpty() && decoded.unreadable == 0);
    for (const RecordedAction &a : decoded.actions)
        FUZZ_CHECK(a.consoleId >= -1 && a.consoleId <= 32767);

    const RecordJournal::Decoded again =
        RecordJournal::decode(RecordJournal::encode(decoded.actions));
    FUZZ_CHECK(again.complete());
    FUZZ_CHECK(again.actions == decoded.actions);
    return 0;
}
