#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class SimGame;

// The practice server's status query replies (UDP), built as a real server of the final
// patch level builds them, or in the older layout on request.
namespace SimQuery {

// Datagrams stay under this size; the split leaves room for final and queryid.
inline constexpr int kDatagramLimit = 1400;
inline constexpr int kBodyLimit = 1350;
// Requests longer than this are not requests.
inline constexpr int kMaxRequest = 1024;

enum Section { Basic = 1, Info = 2, Rules = 4, Players = 8 };

// The sections a request asks for (\basic\, \info\, \rules\, \players\, \status\ = all
// four); 0 when it asks for none.
int sectionsOf(QByteArrayView request);

struct Options {
    bool legacy = false;
    bool omitFinal = false;
};

// One section of a reply as it goes on the wire: "\key\value" pairs back to back, and
// where each pair starts, so a reply can be cut between pairs.
struct PairList {
    QByteArray bytes;
    QList<qsizetype> starts;

    void add(QByteArrayView key, QByteArrayView value);
    void addText(QByteArrayView key, const QString &value);
    void addNumber(QByteArrayView key, qint64 value);
    // The bytes of pair i.
    QByteArrayView pair(qsizetype i) const;
};

// Each section as a real server orders its keys.
PairList basicSection(const SimGame &game);
PairList infoSection(const SimGame &game);
PairList rulesSection(const SimGame &game, bool legacy = false);
PairList playersSection(const SimGame &game);
PairList legacyInfoSection(const SimGame &game);
PairList legacyPlayersSection(const SimGame &game);

// The reply datagrams to one request, numbered queryid.1, queryid.2, ... Empty when the
// request asks for no section.
QList<QByteArray> reply(const SimGame &game, QByteArrayView request, quint32 queryId,
                        Options options = {});

} // namespace SimQuery
