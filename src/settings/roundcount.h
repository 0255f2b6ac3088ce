#pragma once

#include "settings/settingsvalues.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Rounds Per Level cannot be asked for on the console; the server's UDP rules reply
// carries it. The socket that asks is owned elsewhere (it sends rulesRequest() to the
// server's query port and accepts datagrams only from there); these read the reply:
//
//     storeRulesReply(values, datagram);   // then redisplay the Server page
//     storeRulesFailure(values);           // the reply could not be handled: "NA"
namespace Settings {

QByteArray rulesRequest();

// The round count of a rules reply: the value of the key "Number Of Rounds" (older
// servers) or "number_of_rounds" (current ones), whichever comes first. Present but not
// a whole number gives an empty text; nullopt when neither key is there.
std::optional<QString> roundCountOf(QByteArrayView datagram);

// Sets Rounds Per Level from a rules reply. A round count entered in the grid since the
// program started wins over the reply. A reply without the count leaves the row as it
// was; a count that is not a whole number stores "NA".
void storeRulesReply(SettingsValues &values, QByteArrayView datagram);
void storeRulesFailure(SettingsValues &values);

} // namespace Settings
