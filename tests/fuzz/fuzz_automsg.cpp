// Reads arbitrary bytes as an auto-message file. Checks that the reader never finds more
// messages than the bytes allow, that no message it gives holds a control character, and
// that messages without a double quote (which the record format cannot carry) survive
// being written and read back unchanged.
#include "automsg/automsgfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QStringList> messages = AutoMsgFile::decode(bytes);
    if (!messages)
        return 0;
    FUZZ_CHECK(messages->size() <= bytes.size());
    qsizetype characters = 0;
    QStringList quoteFree;
    for (const QString &message : *messages) {
        characters += message.size();
        // Nothing that would reach the players as garbage.
        for (const QChar c : message)
            FUZZ_CHECK(c.category() != QChar::Other_Control);
        if (!message.contains(QLatin1Char('"')))
            quoteFree.append(message);
    }
    FUZZ_CHECK(characters <= bytes.size());
    FUZZ_CHECK(AutoMsgFile::decode(AutoMsgFile::encode(quoteFree)) == std::optional(quoteFree));
    return 0;
}
