// How fast the practice server answers a 64-player \status\ query: the reply built alone,
// and whole queries answered over loopback UDP (request sent, every datagram received).
#include "simgame.h"
#include "simquery.h"
#include "simserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <cstdio>

namespace {

// A full, static game of 64 players; the reply built alone and the server on its thread both use
// it, so the datagram count of sample is what each whole query must receive.
SimConfig fullServer() {
    SimConfig c;
    c.players = 64;
    c.maxPlayers = 64;
    c.isStatic = true;
    return c;
}

// The server runs in a thread of its own, as it would in its own process.
class ServerThread : public QThread {
public:
    // Stays 0 until the server listens; main polls it, and if start fails, run returns, the thread
    // ends and port is still 0.
    std::atomic<quint16> port{0};

protected:
    void run() override {
        SimServer sim(fullServer());
        if (!sim.start(QHostAddress(QHostAddress::LocalHost), 0, 0))
            return;
        port = sim.queryPort();
        exec();
    }
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // The time each of the two measurements runs, in seconds; 2 unless given as the first
    // argument.
    const double seconds = argc > 1 ? QByteArray(argv[1]).toDouble() : 2.0;

    SimGame game(fullServer());
    // Built once ahead, only to count its datagrams (parts) and bytes for the summary line.
    const QList<QByteArray> sample = SimQuery::reply(game, "\\status\\", 1);
    qsizetype bytes = 0;
    for (const QByteArray &d : sample)
        bytes += d.size();

    QElapsedTimer clock;
    clock.start();
    qint64 built = 0;
    qsizetype sink = 0; // keeps the work from being optimised away
    // Builds in batches of 100, so the clock is read once per 100 replies and built is always a
    // multiple of 100.
    while (clock.elapsed() < seconds * 1000) {
        for (int i = 0; i < 100; ++i)
            sink += SimQuery::reply(game, "\\status\\", quint32(built + i)).size();
        built += 100;
    }
    // For example, 500000 replies built in 2000 ms give 250000 per second.
    const double buildRate = built * 1000.0 / double(clock.elapsed());

    ServerThread server;
    server.start();
    // Ends when the port is set or the thread has finished without setting it.
    while (server.port == 0 && server.isRunning())
        QThread::msleep(1);
    if (server.port == 0) {
        std::fprintf(stderr, "the practice server did not start\n");
        return 1;
    }
    QUdpSocket client;
    client.bind(QHostAddress(QHostAddress::LocalHost), 0);
    const qsizetype parts = sample.size();
    qint64 answered = 0;
    qint64 lost = 0;
    clock.restart();
    while (clock.elapsed() < seconds * 1000) {
        client.writeDatagram("\\status\\", QHostAddress(QHostAddress::LocalHost), server.port);
        qsizetype got = 0;
        // One request is in flight at a time: the next goes out only once this one has all its
        // datagrams or is counted lost.
        while (got < parts) {
            // A second with nothing to read counts the query as lost and sends the next request.
            if (!client.hasPendingDatagrams() && !client.waitForReadyRead(1000)) {
                ++lost;
                break;
            }
            while (client.hasPendingDatagrams()) {
                client.receiveDatagram();
                ++got;
            }
        }
        // Only a reply with all its datagrams counts as answered.
        answered += got >= parts;
    }
    const double queryRate = answered * 1000.0 / double(clock.elapsed());
    server.quit();
    server.wait();

    std::printf("practice server, \\status\\ of 64 players: %lld datagrams, %lld bytes\n",
                static_cast<long long>(parts), static_cast<long long>(bytes));
    // Reading sink keeps the built replies in use; it is 0 only if no reply had any datagram.
    if (sink == 0)
        return 1;
    std::printf("  replies built:                 %10.0f per second\n", buildRate);
    std::printf("  queries answered on loopback:  %10.0f per second (one at a time, %lld lost)\n",
                queryRate, static_cast<long long>(lost));
    return 0;
}
