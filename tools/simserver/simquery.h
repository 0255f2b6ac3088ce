#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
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

using Pairs = QList<QPair<QString, QString>>;

// The key/value pairs of each section, in the order a real server sends them.
Pairs basicPairs(const SimGame &game);
Pairs infoPairs(const SimGame &game);
Pairs rulesPairs(const SimGame &game, bool legacy = false);
Pairs playersPairs(const SimGame &game);
Pairs legacyInfoPairs(const SimGame &game);
Pairs legacyPlayersPairs(const SimGame &game);

// The reply datagrams to one request, numbered queryid.1, queryid.2, ... Empty when the
// request asks for no section.
QList<QByteArray> reply(const SimGame &game, QByteArrayView request, quint32 queryId,
                        Options options = {});

} // namespace SimQuery
