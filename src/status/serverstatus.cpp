/*
 * Reads an info reply's host name, map name and player counts into a ServerStatus. It reports
 * whether the reply was whole and whether its numbers could be read.
 */
#include "serverstatus.h"

using StatusText::toInt16;

InfoReading readInfoReply(ServerStatus &status, const StatusText::Datagram &reply) {
    InfoReading reading;
    reading.complete = reply.fieldCount() == 30 || reply.hasFinal;
    for (const auto &[key, value] : reply.pairs) {
        if (key == QLatin1String("hostname")) {
            status.HostName = value;
        } else if (key == QLatin1String("mapname")) {
            status.MapName = value;
        } else if (key == QLatin1String("numplayers") || key == QLatin1String("maxplayers")) {
            const std::optional<qint16> number = toInt16(value);
            const bool isNum = key == QLatin1String("numplayers");
            // maxplayers only needs to read as a 16-bit number. numplayers must also lie between 0
            // and kMaxRosterPlayers, so a count of 300 stops reading with valueError set.
            if (!number || (isNum && (*number < 0 || *number > kMaxRosterPlayers))) {
                reading.valueError = true;
                return reading;
            }
            (isNum ? status.NumPlayers : status.MaxPlayers) = *number;
        }
    }
    return reading;
}
