// Console figures: round trip through the session against clients that do the least
// the job takes, the processor time of a silent two-second wait, and the reply decoder's
// throughput.
//
//   bench_console [batches [exchanges]]        (default 400 batches of 50 exchanges)
//   bench_console --instructions [exchanges]   (default 2000; needs valgrind)
//
// Four clients run the same command against the same server: the session; a notifier
// client, the least a client waiting in the event loop can do; a poll(2) client, the
// session's own system calls and nothing more; and a blocking client, the least any
// client can do. The target compares the session with the blocking client.
//
// The round trip is measured in the processor time of the thread that runs the clients
// (each batch's own thread time), so the compilers next door do not count; the server
// answers on threads of its own, which do not count either. Everything runs on one
// core, and the clients take turns batch by batch, so all see the same caches and clock
// speed. Load only ever adds to processor time, so the figure is each client's least
// disturbed tenth of the batches; the medians are printed beside it, and wall time.
//
// With --instructions the benchmark runs itself under callgrind, counts the instructions
// each client executes per exchange (on the client's thread, outside the kernel) and
// prints where the session's go.
#include "benchtools.h"
#include "console/bfcp.h"
#include "console/wire.h"
#include "util/cp1252.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SENTREL_HAVE_CALLGRIND 1
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#define SENTREL_HAVE_CALLGRIND 0
#endif

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <coroutine>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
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

// Connects and logs in with blocking calls; the socket, or -1.
int openConsole(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char key[10];
    char verdict = 0;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || !readAll(fd, key, 10)) {
        ::close(fd);
        return -1;
    }
    const QByteArray creds = Wire::EncodeCredential("admin", QByteArray(key, 10)) +
                             Wire::EncodeCredential("pw", QByteArray(key, 10));
    if (!writeAll(fd, creds.constData(), size_t(creds.size())) || !readAll(fd, &verdict, 1) ||
        verdict != Wire::kLoginAccepted) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The packet of one command, built into a buffer that is kept from one command to the
// next.
void buildPacket(std::string &packet, const QString &command) {
    const auto appendInt = [&packet](int32_t v) {
        packet.append(reinterpret_cast<const char *>(&v), 4);
    };
    packet.clear();
    appendInt(2);
    appendInt(Wire::kHeaderLength);
    packet.append(Wire::kHeader, Wire::kHeaderLength);
    appendInt(int32_t(command.size() + 2));
    for (const QChar c : command)
        packet.push_back(char(c.unicode()));
    packet.append("\r", 2);
}

// The least a client can do to run a command and hand back its reply, with blocking
// calls and no event loop: the command text in, the packet built in a buffer it keeps,
// four plain calls, the reply read into another buffer it keeps and handed back as text.
class BlockingClient {
public:
    explicit BlockingClient(int fd) : m_fd(fd) {}
    ~BlockingClient() { ::close(m_fd); }
    QString send(const QString &command) {
        buildPacket(m_packet, command);
        if (!writeAll(m_fd, m_packet.data(), m_packet.size()))
            return QString();
        const int32_t count = readInt(m_fd);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t len = readInt(m_fd);
            m_reply.resize(size_t(std::max(len, 0)));
            readAll(m_fd, m_reply.data(), m_reply.size());
        }
        return Cp1252::decode(QByteArrayView(m_reply.data(), qsizetype(m_reply.size())));
    }

private:
    int m_fd;
    std::string m_packet;
    std::string m_reply;
};

// The last string of a reply once all of it has come.
std::optional<QByteArrayView> lastString(const std::string &reply) {
    const auto intAt = [&reply](size_t at) {
        int32_t v = 0;
        std::memcpy(&v, reply.data() + at, 4);
        return v;
    };
    if (reply.size() < 4)
        return std::nullopt;
    size_t at = 4;
    QByteArrayView last;
    for (int32_t i = 0; i < intAt(0); ++i) {
        if (reply.size() < at + 4)
            return std::nullopt;
        const size_t len = size_t(std::max(intAt(at), 0));
        if (reply.size() < at + 4 + len)
            return std::nullopt;
        last = QByteArrayView(reply.data() + at + 4, qsizetype(len));
        at += 4 + len;
    }
    return last;
}

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The least a client that waits for the socket to become readable can do: the system
// calls the session makes (write, poll, read until the socket has nothing more) and,
// around them, no more than the blocking client does. What the session costs beyond
// this is its own code and the event loop's, not its way of waiting.
class PollClient {
public:
    explicit PollClient(int fd) : m_fd(fd) { setNonBlocking(fd); }
    ~PollClient() { ::close(m_fd); }
    QString send(const QString &command) {
        buildPacket(m_packet, command);
        if (::send(m_fd, m_packet.data(), m_packet.size(), MSG_NOSIGNAL) !=
            ssize_t(m_packet.size()))
            return QString();
        m_reply.clear();
        std::optional<QByteArrayView> last;
        while (!(last = lastString(m_reply))) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 2000) != 1)
                return QString();
            ssize_t got = 0;
            while ((got = ::recv(m_fd, m_buffer.data(), m_buffer.size(), 0)) > 0)
                m_reply.append(m_buffer.data(), size_t(got));
            if (got == 0)
                return QString();
        }
        return Cp1252::decode(*last);
    }

private:
    int m_fd;
    std::string m_packet;
    std::string m_reply;
    std::array<char, 64 * 1024> m_buffer{};
};

// The least a client that waits in the event loop can do: a socket notifier on the plain
// socket; when it fires, plain reads into a kept buffer until the socket is empty, and the
// coroutine that waits for the reply resumed from there. What the session costs beyond
// this is its own code; what this costs beyond the poll(2) client is the event loop's.
class NotifierClient {
public:
    explicit NotifierClient(int fd) : m_fd(fd), m_notifier(fd, QSocketNotifier::Read) {
        setNonBlocking(fd);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier,
                         [this] { onReadable(); });
    }
    ~NotifierClient() {
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }
    QCoro::Task<QString> send(QString command) {
        buildPacket(m_packet, command);
        if (::send(m_fd, m_packet.data(), m_packet.size(), MSG_NOSIGNAL) !=
            ssize_t(m_packet.size()))
            co_return QString();
        m_reply.clear();
        co_await ReplyArrived{this};
        const std::optional<QByteArrayView> last = lastString(m_reply);
        co_return last ? Cp1252::decode(*last) : QString();
    }

private:
    struct ReplyArrived {
        NotifierClient *client;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept {
            client->m_waiting = waiting;
        }
        void await_resume() const noexcept {}
    };
    void onReadable() {
        ssize_t got = 0;
        while ((got = ::recv(m_fd, m_buffer.data(), m_buffer.size(), 0)) > 0)
            m_reply.append(m_buffer.data(), size_t(got));
        if (m_waiting && (got == 0 || lastString(m_reply)))
            std::exchange(m_waiting, {}).resume();
    }
    int m_fd;
    QSocketNotifier m_notifier;
    std::coroutine_handle<> m_waiting;
    std::string m_packet;
    std::string m_reply;
    std::array<char, 64 * 1024> m_buffer{};
};

enum Side { Session, Notifier, Poll, Blocking, kSides };
const char *const kSideNames[kSides] = {"session", "notifier client", "poll(2) client",
                                        "blocking client"};

const QString kCommand = QStringLiteral("admin.TimeLimit");

struct Clients {
    BFCP session;
    std::unique_ptr<NotifierClient> notifier;
    std::unique_ptr<PollClient> poll;
    std::unique_ptr<BlockingClient> blocking;
};

QCoro::Task<bool> connectClients(Clients *clients, quint16 port) {
    const bool connected = co_await clients->session.Connect(QStringLiteral("127.0.0.1"), port);
    bool accepted = false;
    if (connected)
        accepted = co_await clients->session.Login(QStringLiteral("admin"), QStringLiteral("pw"));
    const int notifierFd = openConsole(port);
    const int pollFd = openConsole(port);
    const int blockingFd = openConsole(port);
    if (notifierFd >= 0)
        clients->notifier = std::make_unique<NotifierClient>(notifierFd);
    if (pollFd >= 0)
        clients->poll = std::make_unique<PollClient>(pollFd);
    if (blockingFd >= 0)
        clients->blocking = std::make_unique<BlockingClient>(blockingFd);
    const bool all = accepted && clients->notifier && clients->poll && clients->blocking;
    co_return all;
}

// n exchanges of one client; false when one of them brought no reply.
QCoro::Task<bool> exchanges(Clients *clients, Side side, int n) {
    for (int i = 0; i < n; ++i) {
        QString reply;
        if (side == Session)
            reply = co_await clients->session.SendCommand2(kCommand);
        else if (side == Notifier)
            reply = co_await clients->notifier->send(kCommand);
        else if (side == Poll)
            reply = clients->poll->send(kCommand);
        else
            reply = clients->blocking->send(kCommand);
        if (reply.isEmpty())
            co_return false;
    }
    co_return true;
}

// One batch of exchanges of each client: processor time of the thread that ran them and
// wall time, per exchange, in microseconds.
struct Batch {
    std::array<double, kSides> cpu{};
    std::array<double, kSides> wall{};
};

// Batches of each client in turn, which one goes first rotating. Empty when an exchange
// failed. The clients belong to the caller: the last exchange may end inside the
// session's own reading of the socket, where the session must not be destroyed.
QCoro::Task<std::vector<Batch>> roundTrips(Clients *clients, int batches, int size) {
    std::vector<Batch> times;
    // Warm: the first exchanges fill caches and allocate what is kept.
    for (int side = 0; side < kSides; ++side) {
        const bool warmed = co_await exchanges(clients, Side(side), size);
        if (!warmed)
            co_return times;
    }
    for (int b = 0; b < batches; ++b) {
        Batch batch;
        for (int turn = 0; turn < kSides; ++turn) {
            const Side side = Side((b + turn) % kSides);
            const qint64 cpu = Bench::threadCpuNs();
            const qint64 wall = Bench::monotonicNs();
            const bool done = co_await exchanges(clients, side, size);
            if (!done)
                co_return std::vector<Batch>();
            batch.cpu[side] = double(Bench::threadCpuNs() - cpu) / 1000.0 / size;
            batch.wall[side] = double(Bench::monotonicNs() - wall) / 1000.0 / size;
        }
        times.push_back(batch);
    }
    co_return times;
}

int measureRoundTrips(int batches, int size) {
    // The clients and the server's threads share one core. Spread over two, a client's
    // thread was at times charged ten times its usual processor time for a whole run
    // (its server thread on the other core, every wake-up crossing between them in this
    // virtual machine); on one core every run costs the same.
    const int core = Bench::pinToCurrentCore();
    BenchServer server(false);
    Clients clients;
    if (!QCoro::waitFor(connectClients(&clients, server.port()))) {
        std::printf("round trip: a client could not log in\n");
        return 1;
    }
    const std::vector<Batch> times = QCoro::waitFor(roundTrips(&clients, batches, size));
    if (times.empty()) {
        std::printf("round trip: an exchange brought no reply\n");
        return 1;
    }
    std::array<std::vector<double>, kSides> cpu, wall;
    std::vector<double> cpuRatio, wallRatio;
    for (const Batch &b : times) {
        for (int side = 0; side < kSides; ++side) {
            cpu[side].push_back(b.cpu[side]);
            wall[side].push_back(b.wall[side]);
        }
        cpuRatio.push_back(b.cpu[Session] / b.cpu[Blocking]);
        wallRatio.push_back(b.wall[Session] / b.wall[Blocking]);
    }
    const auto print = [&](const char *what, double (*pick)(const std::vector<double> &)) {
        std::printf("  %s:", what);
        for (int side = 0; side < kSides; ++side)
            std::printf("%s %s %.2f us", side == 0 ? "" : ",", kSideNames[side], pick(cpu[side]));
        std::printf("\n");
    };
    std::printf("round trip, %d batches of %d exchanges per client, all on core %d, per "
                "exchange:\n",
                batches, size, core);
    // Load only ever adds to a thread's processor time (caches refilled after another
    // process ran, interrupts charged to whoever runs, a busy sibling core): the least
    // disturbed batches are the steadiest measure of what an exchange itself costs.
    print("processor time of the client's thread, least disturbed tenth of the batches",
          [](const std::vector<double> &v) { return Bench::quantile(v, 0.1); });
    std::array<double, kSides> low{};
    for (int side = 0; side < kSides; ++side)
        low[side] = Bench::quantile(cpu[side], 0.1);
    std::printf("    ratio session / blocking client %.3f (target <= 1.05)\n"
                "    session / notifier client %.3f; notifier client / blocking client %.3f; "
                "poll(2) client / blocking client %.3f\n",
                low[Session] / low[Blocking], low[Session] / low[Notifier],
                low[Notifier] / low[Blocking], low[Poll] / low[Blocking]);
    print("processor time, medians", [](const std::vector<double> &v) { return Bench::median(v); });
    std::printf("    median of the ratios session / blocking client batch by batch %.3f\n",
                Bench::median(cpuRatio));
    std::printf("  wall time, medians:");
    for (int side = 0; side < kSides; ++side)
        std::printf("%s %s %.2f us", side == 0 ? "" : ",", kSideNames[side],
                    Bench::median(wall[side]));
    std::printf("\n    median of the ratios session / blocking client batch by batch %.3f\n",
                Bench::median(wallRatio));
    return 0;
}

// Under callgrind: the instructions of a run of exchanges of each client, each in a dump
// of its own named after it. Only this thread's instructions are collected; the server's
// threads stay out.
int callgrindChild(int n) {
    BenchServer server(false);
    Clients clients;
    if (!QCoro::waitFor(connectClients(&clients, server.port())))
        return 1;
    for (int side = 0; side < kSides; ++side) {
        if (!QCoro::waitFor(exchanges(&clients, Side(side), 50)))
            return 1;
    }
    for (int side = 0; side < kSides; ++side) {
        CALLGRIND_TOGGLE_COLLECT;
        const bool ok = QCoro::waitFor(exchanges(&clients, Side(side), n));
        CALLGRIND_TOGGLE_COLLECT;
        if (!ok)
            return 1;
        CALLGRIND_DUMP_STATS_AT(kSideNames[side]);
    }
    return 0;
}

int countInstructions(const char *self, int n) {
    if (!SENTREL_HAVE_CALLGRIND || !Bench::haveCallgrind()) {
        std::fprintf(stderr, "valgrind is not installed (Debian package valgrind)\n");
        return 77;
    }
    QTemporaryDir folder;
    const std::vector<Bench::CallgrindDump> dumps = Bench::runCallgrind(
        {QString::fromLocal8Bit(self), QStringLiteral("--callgrind-child"), QString::number(n)},
        folder.path(), {QStringLiteral("--collect-atstart=no")});
    std::array<qint64, kSides> counts{};
    QString sessionProfile;
    for (const Bench::CallgrindDump &d : dumps) {
        for (int side = 0; side < kSides; ++side) {
            if (d.trigger.endsWith(QLatin1String(": ") + QLatin1String(kSideNames[side]))) {
                counts[side] = d.instructions;
                if (side == Session)
                    sessionProfile = d.path;
            }
        }
    }
    if (std::count(counts.begin(), counts.end(), 0) > 0) {
        std::fprintf(stderr, "callgrind wrote no counts\n");
        return 1;
    }
    std::printf("round trip, %d exchanges per client under callgrind, instructions per exchange "
                "on the client's thread (outside the kernel):\n ",
                n);
    for (int side = 0; side < kSides; ++side)
        std::printf("%s %s %lld", side == 0 ? "" : ",", kSideNames[side],
                    static_cast<long long>(counts[side] / n));
    std::printf("\n  ratio session / blocking client %.2f, session / notifier client %.2f\n",
                double(counts[Session]) / double(counts[Blocking]),
                double(counts[Session]) / double(counts[Notifier]));
    // A coroutine resumed from the socket's signal runs the next exchange from there, so
    // the inclusive costs below the event loop hold more than one exchange's parts.
    for (const Bench::Cost kind : {Bench::Cost::Inclusive, Bench::Cost::Self}) {
        const bool inclusive = kind == Bench::Cost::Inclusive;
        std::printf("\nwhere the session's go, per exchange: %s\n",
                    inclusive ? "inclusive (each function with all it called)"
                              : "each function's own");
        const auto list = Bench::ranked(Bench::functionCosts(sessionProfile, kind).cost);
        for (size_t i = 0; i < list.size() && i < (inclusive ? 50u : 30u); ++i)
            std::printf("%8lld  %s\n", static_cast<long long>(list[i].first / n),
                        qPrintable(list[i].second.left(120)));
    }
    return 0;
}

// The processor time the session's thread spends while it waits out a server that
// never answers.
QCoro::Task<double> silentWaitCpu(quint16 port) {
    BFCP session;
    const bool connected = co_await session.Connect(QStringLiteral("127.0.0.1"), port);
    bool accepted = false;
    if (connected)
        accepted = co_await session.Login(QStringLiteral("admin"), QStringLiteral("pw"));
    if (!accepted)
        co_return -1.0;
    const qint64 before = Bench::threadCpuNs();
    const QString reply = co_await session.SendCommand2(kCommand);
    co_return reply.isEmpty() ? double(Bench::threadCpuNs() - before) / 1e6 : -1.0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--callgrind-child")
        return callgrindChild(argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 2000);
    if (mode == "--instructions")
        return countInstructions(argv[0],
                                 argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 2000);
    const int batches = argc > 1 ? std::max(10, QByteArray(argv[1]).toInt()) : 400;
    const int size = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 50;

    if (const int failed = measureRoundTrips(batches, size))
        return failed;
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
