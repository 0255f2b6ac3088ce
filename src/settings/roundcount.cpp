/*
 * Reads the round count from the server's UDP rules reply and writes it into the Server page's
 * Rounds Per Level row, unless a count typed in the grid takes precedence.
 */
#include "roundcount.h"

#include "status/datagram.h"

namespace Settings {

namespace {

bool isWholeNumber(const QString &text) {
    // The cap of nine digits keeps the text within what an int conversion can hold.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QByteArray rulesRequest() {
    return QByteArrayLiteral("\\rules\\");
}

std::optional<QString> roundCountOf(QByteArrayView datagram) {
    const StatusText::Datagram d = StatusText::parseDatagram(datagram);
    for (const auto &[key, value] : d.pairs) {
        if (key == QLatin1String("Number Of Rounds") || key == QLatin1String("number_of_rounds"))
            return isWholeNumber(value) ? value : QString();
    }
    return std::nullopt;
}

void storeRulesReply(SettingsValues &values, QByteArrayView datagram) {
    // An entered count is written back on every reply, so a later reply never replaces it.
    if (values.roundsPerLevelEntered != 0) {
        values.setValue(ServerPage, kRoundsPerLevelRow,
                        QString::number(values.roundsPerLevelEntered));
        return;
    }
    const std::optional<QString> count = roundCountOf(datagram);
    if (!count)
        return;
    values.setValue(ServerPage, kRoundsPerLevelRow,
                    count->isEmpty() ? QStringLiteral("NA") : *count);
}

void storeRulesFailure(SettingsValues &values) {
    values.setValue(ServerPage, kRoundsPerLevelRow, QStringLiteral("NA"));
}

} // namespace Settings
