#pragma once

#include "admin/actionrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The actions that could not be written to the record when the program ended, kept in a
// small file beside it until the next start writes them there. The file is JSON in
// UTF-8, so any text an action carries (quotes, line breaks, any script) comes back
// as it went in:
//   {"format": "sentrel waiting actions", "version": 1, "actions": [{...}, ...]}
namespace RecordJournal {

// Far more than a journal of a whole day's actions; a larger file is not one of ours.
inline constexpr qint64 kMaxBytes = 16 << 20;
inline constexpr int kVersion = 1;

QByteArray encode(const QList<RecordedAction> &actions);

struct Decoded {
    // The actions read, in their order.
    QList<RecordedAction> actions;
    // Entries that are not an action (a field missing or of the wrong kind, a time not in
    // the record's form); the others are still read.
    int unreadable = 0;
    // Why nothing at all could be read (not JSON, not a journal, a newer version); empty
    // when the file is a journal.
    QString problem;

    bool complete() const { return problem.isEmpty() && unreadable == 0; }
};

Decoded decode(QByteArrayView bytes);

} // namespace RecordJournal
