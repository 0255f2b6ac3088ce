// Feeds arbitrary bytes to the console reply decoder, cut into pieces at offsets taken
// from the input itself, with the usual keep limit or a listing's (also taken from the
// input), and checks that it never keeps more than it may: no string over the limit, no
// reply over the cap on a whole reply.
#include "console/wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const size_t step = 1 + data[0] % 37;
    const bool listing = data[0] >= 128;
    const qint32 limit = listing ? Wire::kMaxReplyBytes : Wire::kMaxKeptString;
    QByteArrayView stream(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    Wire::ReplyDecoder decoder;
    if (listing)
        decoder.setKeepLimit(limit);
    while (!stream.isEmpty()) {
        QByteArrayView piece = stream.first(std::min<qsizetype>(qsizetype(step), stream.size()));
        stream = stream.sliced(piece.size());
        while (!piece.isEmpty()) {
            qsizetype used = 0;
            const auto status = decoder.feed(piece, used);
            if (used < 0 || used > piece.size())
                std::abort();
            piece = piece.sliced(used);
            if (status == Wire::ReplyDecoder::Status::Invalid)
                return 0;
            if (status == Wire::ReplyDecoder::Status::Complete) {
                const Wire::Reply reply = decoder.take();
                if (reply.strings.size() != reply.announced)
                    std::abort();
                qint64 kept = 0;
                for (const QByteArray &s : reply.strings) {
                    if (s.size() > limit)
                        std::abort();
                    kept += s.size();
                }
                if (kept > Wire::kMaxReplyBytes)
                    std::abort();
            } else if (!piece.isEmpty()) {
                std::abort(); // NeedMore must have used the whole piece
            }
        }
    }
    return 0;
}
