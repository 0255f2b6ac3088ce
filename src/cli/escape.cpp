/*
 * Keeps each printable character, and line feeds and tabs when separators are kept; every other
 * character, including each half of a surrogate pair, becomes a hex escape.
 */
#include "escape.h"

QString escapeControls(const QString &text, Separators separators) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool layoutChar = c == QLatin1Char('\n') || c == QLatin1Char('\t');
        if ((c.isPrint() && !layoutChar) || (layoutChar && separators == Separators::Kept)) {
            out += c;
            continue;
        }
        const ushort code = c.unicode();
        // The escape character 0x1B comes out as \x1b; a code above 0xFF always takes four hex
        // digits.
        out += code <= 0xff ? QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'))
                            : QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
    }
    return out;
}
