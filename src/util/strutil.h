#pragma once

#include <QString>
#include <QStringList>

// Text operations shared by the status query, the console lookups, map names and the
// settings. Positions and field numbers count from 1; anything out of range gives an
// empty text (or 0), never an error.
namespace Str {

// The n-th piece of text cut at every occurrence of sep. Piece 1 is what precedes the
// first separator. A text that ends in a separator has an empty last piece: "a\b\" has
// three pieces, "a", "b" and "". An empty separator never cuts: piece 1 is the text.
QString Field(const QString &text, const QString &sep, int n);

// The number of pieces Field numbers, cutting at any of the separators. An empty text
// is one empty piece.
int FieldCount(const QString &text, const QStringList &seps);
int FieldCount(const QString &text, const QString &sep);

QString DropLeft(const QString &text, int n);
QString DropRight(const QString &text, int n);
QString ReplaceLeft(const QString &text, int n, const QString &newText);
QString RemoveAll(const QString &text, const QString &search);
// The replacement comes before the search text, as the callers have always written it.
QString ReplaceAll(const QString &text, const QString &replacement, const QString &search);
int LastPosition(const QString &text, const QString &search);

// How a map name is shown and sent: the name as the server wrote it, letter case and
// underscores kept, surrounding blanks removed. The map commands send this text back to
// the server, which must find the map under it; a server on a case-sensitive file system
// would not find "El_Alamein" for "el_alamein", so the case is never changed. The status
// query's "el alamein" and the map list's "el_alamein" therefore read alike once "_" is
// taken as a blank, which is how the two are compared.
QString MapDisplayName(const QString &mapName);

} // namespace Str
