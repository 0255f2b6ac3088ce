#pragma once

#include "settings/settingsvalues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// The pure steps of reading the server's state: the two query batches, their replies
// into the value lists, the map list and banlist replies into plain lists, and the lines
// the console log shows. The retrieval itself (busy state, reconnecting, sending through
// the console session) is a coroutine built on these:
//
//     log(retrievalHeader(now, mapName));
//     values.resetPage(ServerPage); values.resetPage(FFPage);
//     ... reconnect, or log(kRetrieveFailedLine) ...
//     const QStringList first = co_await session.SendCommandEx(firstQueryBatch());
//     if (!storeFirstBatchReplies(values, first)) fail;
//     log(pageLog(values, ServerPage) + pageLog(values, FFPage));
//     const QStringList second = co_await session.SendCommandEx(secondQueryBatch());
//     if (!storeSecondBatchReplies(values, second)) fail;
//     log(pageLog(values, MiscPage) + pageLog(values, VotePage));
//     const BFCP::Listing mapReply = co_await session.SendListing(kListMapsCommand);
//     maps = parseMapList(mapReply.text);       // no reply: fail; too long: no maps
//     const BFCP::Listing banReply = co_await session.SendListing(kListBansCommand);
//     bans = parseBanlist(banReply.text);       // no reply: fail; too long: said so
//     then the rules query (roundcount.h)
namespace Settings {

// Each batch asks for two pages: 7 + 6 and 6 + 7 settings, one reply per query.
inline constexpr int kBatchSize = 13;
inline constexpr char kListMapsCommand[] = "game.listmaps";
inline constexpr char kListBansCommand[] = "admin.listBannedAddresses";
inline constexpr char kRetrievingCaption[] = "Retrieving Admin Settings";
// Logged, after a line break, when the retrieval cannot reconnect or fails later.
inline constexpr char kRetrieveFailedLine[] = "> Unable to Retrieve Settings";
// Logged, after a line break, for a list whose reply is over the cap on a whole reply;
// the retrieval goes on without it.
inline constexpr char kMapListTooLongLine[] = "> Map list: (too long to show)";
inline constexpr char kBanlistTooLongLine[] = "> Banlist: (too long to show)";

// Thirteen queries each: the Server queries then the FF queries; the Misc queries then
// the Voting queries. Nothing else goes in: an empty command is no console command, and
// the server would answer it (and log it) like any other.
QStringList firstQueryBatch();
QStringList secondQueryBatch();

// Store the replies of a batch into its two pages' value lists, unchanged. False, with
// nothing stored, when the list does not answer the batch entry for entry (the exchange
// failed: the session gives an empty list). The first batch also sets Rounds Per Level
// to the empty text, to be filled by the rules reply, and the ticket ratio, which cannot
// be asked for, to "NA". The second batch empties the Misc and Voting lists first, also
// when it then fails.
bool storeFirstBatchReplies(SettingsValues &values, const QStringList &replies);
bool storeSecondBatchReplies(SettingsValues &values, const QStringList &replies);

// The map names of a "game.listmaps" reply, in reply order: the second blank-separated
// field of every LF-ended line, in its shown form. The text after the last LF is not a
// line; a line without a name adds nothing.
QStringList parseMapList(const QString &reply);

// The banlist rows of an "admin.listBannedAddresses" reply: every LF-ended line as it
// was printed, cut into cells at tab characters; the text after the last LF is not a
// line. The first cell is the address exactly as the server wrote it.
QList<QStringList> parseBanlist(const QString &reply);

// The console log: a blank line and "hh:mm MAP Retrieving Settings", then per queried
// row "> variable" and the reply on the next line (each preceded by a line break, the
// reply without its terminating NUL).
QString retrievalHeader(const QTime &now, const QString &mapName);
QString pageLog(const SettingsValues &values, int page);

} // namespace Settings
