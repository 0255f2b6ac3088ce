#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The stored files (profiles, the application settings, the auto messages) are
// sequences of records as old BASIC sequential files wrote them: a text is a double
// quote, the text unchanged, a double quote and CR LF; a number is its decimal digits
// and CR LF. Nothing is escaped, so a text may span several physical lines, and a
// double quote inside a text cannot be read back. Bytes are Windows-1252.
namespace Record {

// One text record. Characters outside Windows-1252 are stored as '?'.
QByteArray text(const QString &value);
// One number record.
QByteArray number(qint64 value);

// Reads records one after another from the bytes of a whole file.
//
// Leading blanks are skipped. A record that starts with a double quote runs to the
// next double quote, line breaks included, and the rest of that line is skipped; with
// no closing quote it runs to the end of the data. Any other record runs to the next
// comma or line end and loses its trailing blanks. A line end is CR LF, LF or CR.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    // The next record's text, or nullopt when the data holds no further record.
    std::optional<QString> next();
    bool atEnd();

private:
    void skipBlanks();
    void skipLineEnd();

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

// A whole number as the files and the number fields hold it: decimal digits, an
// optional minus sign, surrounding blanks allowed. nullopt when the text is anything
// else or lies outside [min, max].
std::optional<qint64> wholeNumber(const QString &text, qint64 min, qint64 max);

} // namespace Record
