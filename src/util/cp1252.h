#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The game server and the stored files speak single-byte Windows-1252. Text is QString
// inside the program and converted once at those edges.
namespace Cp1252 {

// One byte per character. The five bytes Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the control characters of the same value, so every byte
// sequence survives a round trip unchanged.
QString decode(QByteArrayView bytes);

// One byte per character; a character outside Windows-1252 becomes '?'.
QByteArray encode(const QString &text);

// True when every character of text has a Windows-1252 byte.
bool representable(const QString &text);

} // namespace Cp1252
