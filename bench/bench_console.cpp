// Console figures: round trip through the session against a plain blocking client, the
// processor time of a silent two-second wait, and the reply decoder's throughput.
#include "console/bfcp.h"
#include "console/wire.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool readAll(int fd, char *buf, size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd, buf, n, 0);
        if (got <= 0)
            return false;
        buf += got;
        n -= size_t(got);
    }
    return true;
}

bool writeAll(int fd, const char *buf, size_t n) {
    while (n > 0) {
        const ssize_t put = ::send(fd, buf, n, MSG_NOSIGNAL);
        if (put <= 0)
            return false;
        buf += put;
        n -= size_t(put);
    }
    return true;
}

int32_t readInt(int fd) {
    int32_t v = -1;
    readAll(fd, reinterpret_cast<char *>(&v), 4);
    return v;
}

// A console server on its own thread: key, verdict, then one "\0" reply per packet, or
// silence when told. Each connection gets its own thread.
class BenchServer {
public:
    explicit BenchServer(bool silent) : m_silent(silent) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~BenchServer() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
        for (auto &t : m_clients)
            t.join();
    }
    quint16 port() const { return m_port; }

private:
    void acceptLoop() {
        while (true) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            m_clients.emplace_back([this, fd] { serve(fd); });
        }
    }
    void serve(int fd) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        writeAll(fd, "0123456789", 10);
        for (int i = 0; i < 2; ++i) {
            const int32_t len = readInt(fd);
            std::vector<char> skip(size_t(std::max(len, 0)));
            readAll(fd, skip.data(), skip.size());
        }
        writeAll(fd, "\x01", 1);
        const char reply[] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
        while (true) {
            const int32_t count = readInt(fd);
            if (count <= 0)
                break;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t len = readInt(fd);
                std::vector<char> skip(size_t(std::max(len, 0)));
                if (!readAll(fd, skip.data(), skip.size()))
                    break;
            }
            if (!m_silent && !writeAll(fd, reply, sizeof reply))
                break;
        }
        ::close(fd);
    }
    bool m_silent;
    int m_listen = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::vector<std::thread> m_clients;
};

// The simplest client that can do the job: blocking calls, no event loop.
class BlockingClient {
public:
    explicit BlockingClient(quint16 port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        char key[10];
        readAll(m_fd, key, 10);
        const QByteArray creds = Wire::EncodeCredential("admin", QByteArray(key, 10)) +
                                 Wire::EncodeCredential("pw", QByteArray(key, 10));
        writeAll(m_fd, creds.constData(), size_t(creds.size()));
        char verdict = 0;
        readAll(m_fd, &verdict, 1);
    }
    ~BlockingClient() { ::close(m_fd); }
    QByteArray send(const QByteArray &packet) {
        writeAll(m_fd, packet.constData(), size_t(packet.size()));
        const int32_t count = readInt(m_fd);
        QByteArray last;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t len = readInt(m_fd);
            last.resize(len);
            readAll(m_fd, last.data(), size_t(len));
        }
        return last;
    }

private:
    int m_fd = -1;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct RoundTrips {
    std::vector<double> session;
    std::vector<double> blocking;
};

// The two clients take turns exchange by exchange, so a busy machine slows both alike.
QCoro::Task<RoundTrips> roundTrips(quint16 port, int n) {
    BFCP session;
    RoundTrips times;
    const bool connected = co_await session.Connect(QStringLiteral("127.0.0.1"), port);
    bool accepted = false;
    if (connected)
        accepted = co_await session.Login(QStringLiteral("admin"), QStringLiteral("pw"));
    if (!accepted)
        co_return times;
    BlockingClient client(port);
    const QByteArray packet = Wire::EncodeCommand(QStringLiteral("admin.TimeLimit"));
    QElapsedTimer t;
    for (int i = 0; i < n; ++i) {
        t.start();
        const QString reply = co_await session.SendCommand2(QStringLiteral("admin.TimeLimit"));
        times.session.push_back(double(t.nsecsElapsed()) / 1000.0);
        if (reply.isEmpty())
            break;
        t.start();
        client.send(packet);
        times.blocking.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    co_return times;
}

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

QCoro::Task<double> silentWaitCpu(quint16 port) {
    BFCP session;
    const bool connected = co_await session.Connect(QStringLiteral("127.0.0.1"), port);
    bool accepted = false;
    if (connected)
        accepted = co_await session.Login(QStringLiteral("admin"), QStringLiteral("pw"));
    if (!accepted)
        co_return -1.0;
    const double before = cpuMs();
    const QString reply = co_await session.SendCommand2(QStringLiteral("admin.TimeLimit"));
    co_return reply.isEmpty() ? cpuMs() - before : -1.0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int n = 3000;

    {
        BenchServer server(false);
        const RoundTrips times = QCoro::waitFor(roundTrips(server.port(), n));
        if (times.session.size() < size_t(n)) {
            std::printf("round trip: the session did not complete its exchanges\n");
            return 1;
        }
        const std::vector<double> &sessionTimes = times.session;
        const std::vector<double> &plainTimes = times.blocking;
        const double s = median(sessionTimes);
        const double p = median(plainTimes);
        // Each exchange against the blocking one right after it: the machine's load
        // changes slower than that.
        std::vector<double> pairs;
        for (size_t i = 0; i < sessionTimes.size(); ++i)
            pairs.push_back(sessionTimes[i] / plainTimes[i]);
        std::printf(
            "round trip, median of %d: session %.1f us, blocking client %.1f us, ratio %.2f, "
            "median of the pairs' ratios %.2f (target <= 1.05)\n",
            n, s, p, s / p, median(pairs));
    }
    {
        BenchServer silent(true);
        const double ms = QCoro::waitFor(silentWaitCpu(silent.port()));
        std::printf("silent 2-second wait: %.1f ms of processor time (target <= 20 ms)\n", ms);
    }
    {
        // Decoder throughput on replies holding one 32,767-byte string each.
        const QByteArray text(Wire::kMaxKeptString, 'x');
        QByteArray one;
        Wire::appendInt32(one, 1);
        Wire::appendInt32(one, Wire::kMaxKeptString);
        one += text;
        const QByteArray stream = one.repeated(2048);
        Wire::ReplyDecoder decoder;
        QElapsedTimer t;
        t.start();
        qsizetype replies = 0;
        for (int round = 0; round < 5; ++round) {
            QByteArrayView rest(stream);
            while (!rest.isEmpty()) {
                const QByteArrayView piece = rest.first(std::min<qsizetype>(rest.size(), 65536));
                QByteArrayView p = piece;
                while (!p.isEmpty()) {
                    qsizetype used = 0;
                    if (decoder.feed(p, used) == Wire::ReplyDecoder::Status::Complete) {
                        decoder.take();
                        ++replies;
                    }
                    p = p.sliced(used);
                }
                rest = rest.sliced(piece.size());
            }
        }
        const double secs = double(t.nsecsElapsed()) / 1e9;
        std::printf("decoding %lld replies of 32,767 bytes: %.0f MB/s (target >= 200 MB/s)\n",
                    static_cast<long long>(replies), double(stream.size()) * 5 / secs / 1e6);
    }
    return 0;
}
