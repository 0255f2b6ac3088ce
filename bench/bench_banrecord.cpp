// The cost of recording one player action in the ban record, in a temporary folder (or
// the folder given as the first argument, to measure a particular disk):
//   - a write on the record's own thread: one INSERT committed to the SQLite file;
//   - the call on the window's thread that hands an action over (what a click pays);
//   - handing over a batch and waiting for all of it, per action.
// Prints microseconds per action for each.

#include "record/banrecord.h"
#include "record/banrecordstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int kActions = 2000;

RecordedAction sample(int i) {
    RecordedAction a;
    a.time = QDateTime::currentDateTimeUtc();
    a.profile = QStringLiteral("Default");
    a.server = QStringLiteral("192.0.2.10");
    a.playerName = QStringLiteral("Player %1").arg(i);
    a.playerAddress = QStringLiteral("10.0.%1.%2:2753").arg(i / 250).arg(i % 250);
    a.consoleId = i % 64;
    a.action = i % 3 == 0 ? RecordedAction::Ban : RecordedAction::Kick;
    a.text = QStringLiteral("BANNING Player %1 for TeamKilling!!!").arg(i);
    a.outcome = RecordedAction::Done;
    return a;
}

double perAction(qint64 ns) {
    return double(ns) / 1000.0 / kActions;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QTextStream out(stdout);
    out << "Ban record, " << kActions << " actions, folder " << base << '\n';

    {
        QTemporaryDir dir(base + QStringLiteral("/store-XXXXXX"));
        BanRecordStore store;
        if (!store.open(BanRecordStore::pathIn(dir.path()), BanRecordStore::Mode::ReadWrite)
                 .opened()) {
            out << "cannot open a record there\n";
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kActions; ++i)
            store.append(sample(i));
        out << QStringLiteral("  write on the record's thread:     %1 us per action\n")
                   .arg(perAction(timer.nsecsElapsed()), 0, 'f', 1);
    }
    {
        QTemporaryDir dir(base + QStringLiteral("/record-XXXXXX"));
        BanRecord record;
        record.open(dir.path());
        QList<RecordedAction> actions;
        for (int i = 0; i < kActions; ++i)
            actions << sample(i);
        QElapsedTimer timer;
        timer.start();
        for (const RecordedAction &a : actions)
            record.record(a);
        const qint64 handed = timer.nsecsElapsed();
        record.flush();
        const qint64 all = timer.nsecsElapsed();
        out << QStringLiteral("  hand-over on the window's thread: %1 us per action\n")
                   .arg(perAction(handed), 0, 'f', 1)
            << QStringLiteral("  hand-over and write, in a batch:  %1 us per action\n")
                   .arg(perAction(all), 0, 'f', 1);
    }
    return 0;
}
