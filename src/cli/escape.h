#pragma once

#include <QString>

// Text from servers, players and files on its way to a terminal: a character that does
// not print could take the terminal as a command (an escape sequence can retitle or
// clear it, a lone CR overwrite the line), so each one is shown as \xHH (\uHHHH above
// 0xFF). The line feed and the tab pass unchanged where they lay out a reply; inside a
// tab-separated field they are escaped too, so that a field stays one field.
enum class Separators { Kept, Escaped };
QString escapeControls(const QString &text, Separators separators = Separators::Kept);
