#pragma once

#include <QFont>
#include <QString>

// The window asks for the fonts of its design by name ("MS Sans Serif", "MS Serif",
// "Sans Serif", "tahoma"). Where a name is not installed, Qt's substitution picks a
// close font that is; the requested name stays on the QFont.
namespace Fonts {

inline const QString SansSerif = QStringLiteral("MS Sans Serif");
inline const QString Serif = QStringLiteral("MS Serif");
inline const QString PlainSans = QStringLiteral("Sans Serif");
inline const QString Tahoma = QStringLiteral("tahoma");

// Registers the substitutes once per process; harmless to call again.
void registerSubstitutes();

QFont font(const QString &family, int points, bool bold = false);

} // namespace Fonts
