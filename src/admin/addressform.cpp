#include "addressform.h"

#include <QRegularExpression>

namespace PlayerAdmin {

bool isAddress(const QString &text) {
    // Anchored at the very end: a "$" would also let a line feed after the address
    // through, and with it the end of the command line.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})(?::(\\d{1,5}))?")));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (m.captured(i).toInt() > 255)
            return false;
    }
    if (m.hasCaptured(5)) {
        const int port = m.captured(5).toInt();
        if (port < 1 || port > 65535)
            return false;
    }
    return true;
}

QString hostOf(const QString &address) {
    return address.section(QLatin1Char(':'), 0, 0);
}

} // namespace PlayerAdmin
