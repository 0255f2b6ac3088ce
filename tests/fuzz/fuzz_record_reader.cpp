// Reads arbitrary bytes as a record file, and checks that the reader always moves on,
// never makes up more records than the bytes allow, and that any text without a double
// quote survives being written and read back.
#include "storage/recordformat.h"
#include "util/cp1252.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    Record::Reader reader(bytes);
    qsizetype records = 0;
    qsizetype characters = 0;
    while (const auto value = reader.next()) {
        // Every record uses at least one byte, and no record holds more than there is.
        if (++records > bytes.size())
            std::abort();
        characters += value->size();
        if (characters > bytes.size())
            std::abort();
    }
    if (!reader.atEnd())
        std::abort();

    QString text = Cp1252::decode(bytes);
    text.remove(u'"');
    const QByteArray written = Record::text(text) + Record::number(qint64(size));
    Record::Reader back(written);
    const auto first = back.next();
    const auto second = back.next();
    if (!first || *first != text || !second || *second != QString::number(qint64(size)) ||
        back.next())
        std::abort();
    return 0;
}
