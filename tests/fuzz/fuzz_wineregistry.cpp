// Feeds arbitrary text to the reader of Wine's registry files, as the game launcher reads
// the user's system.reg, and checks that it neither crashes nor finds a value outside the key asked
// for.
#include "ui/wineregistry.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString key = QStringLiteral("SOFTWARE\\EA GAMES\\Battlefield 1942");
    const QString value = WineRegistry::readString(text, key, QStringLiteral("gamedir"));
    // A value can only come from a key line that names the key.
    if (!value.isEmpty() && !text.contains(QLatin1String("Battlefield 1942"), Qt::CaseInsensitive))
        std::abort();
    WineRegistry::unixPath(QStringLiteral("/prefix"), value);
    return 0;
}
