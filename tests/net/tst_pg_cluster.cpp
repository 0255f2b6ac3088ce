// The throw-away PostgreSQL cluster through Qt's PostgreSQL driver: the test role reaches
// its database over the Unix socket and over TCP with the password from libpq's password
// file, and writes and reads back. The cases below pin down how failures look through the
// driver, which is what code that tells them apart has to go by:
// - a failed connection is a ConnectionError with no SQLSTATE (nativeErrorCode() is empty);
//   only libpq's message tells a refused password from an unknown database or a server that
//   is not there;
// - a failed statement is a StatementError whose nativeErrorCode() is the SQLSTATE;
// - a session the server ends fails its next statement (57P01) and leaves the connection
//   closed; later statements fail with no error at all until it is opened again.
#include "support/pgtestcluster.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Via = PgTestCluster::Via;

// A named connection, removed when the test is done with it (its queries must go first).
struct Connection {
    Connection(const PgTestCluster &cluster, const QString &name, Via via, bool asSuperuser = false)
        : db(cluster.addDatabase(name, via, asSuperuser)) {}
    ~Connection() {
        const QString name = db.connectionName();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db;
};

// The kinds of endpoint a failing connection is pointed at.
enum class Target { Socket, Tcp, ClosedPort, NoSocket };

} // namespace

class TestPgCluster : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void connectionErrors_data();
    void connectionErrors();
    void statementErrors_data();
    void statementErrors();
    void endedSession();

private:
    PgTestCluster m_cluster;
};

void TestPgCluster::initTestCase() {
    m_cluster = PgTestCluster::fromEnvironment();
    if (!m_cluster.skipReason.isEmpty())
        QSKIP(qPrintable(m_cluster.skipReason));
    QVERIFY2(m_cluster.error.isEmpty(), qPrintable(m_cluster.error));
    QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")),
             "Qt's PostgreSQL driver is missing (Debian package libqt6sql6-psql)");

    // A table the test role has no right to, for the permission case.
    Connection super(m_cluster, QStringLiteral("setup"), Via::Socket, true);
    QVERIFY2(super.db.open(), qPrintable(super.db.lastError().text()));
    QSqlQuery query(super.db);
    QVERIFY2(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS superuser_only (id int)")),
             qPrintable(query.lastError().text()));
}

void TestPgCluster::roundTrip_data() {
    QTest::addColumn<Via>("via");
    QTest::addColumn<QVariant>("serverAddress"); // inet_server_addr(): null on a socket
    QTest::newRow("unix socket") << Via::Socket << QVariant();
    QTest::newRow("tcp") << Via::Tcp << QVariant(QStringLiteral("127.0.0.1"));
}

void TestPgCluster::roundTrip() {
    QFETCH(Via, via);
    QFETCH(QVariant, serverAddress);
    Connection connection(m_cluster, QStringLiteral("roundtrip"), via);
    QVERIFY2(connection.db.open(), qPrintable(connection.db.lastError().text()));
    QSqlQuery query(connection.db);

    QVERIFY(query.exec(QStringLiteral("SELECT current_user, host(inet_server_addr())")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), m_cluster.user);
    QCOMPARE(query.value(1).isNull(), serverAddress.isNull());
    if (!serverAddress.isNull())
        QCOMPARE(query.value(1).toString(), serverAddress.toString());

    QVERIFY2(query.exec(QStringLiteral(
                 "CREATE TEMPORARY TABLE round_trip (id bigint PRIMARY KEY, name text)")),
             qPrintable(query.lastError().text()));
    const QString name = QStringLiteral("Überläufer «ñ» \"'; --");
    const qint64 id = Q_INT64_C(9007199254740993); // beyond a double's exact range
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO round_trip (id, name) VALUES (?, ?)")));
    query.addBindValue(id);
    query.addBindValue(name);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));

    QVERIFY(query.exec(QStringLiteral("SELECT id, name FROM round_trip")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toLongLong(), id);
    QCOMPARE(query.value(1).toString(), name);
    QVERIFY(!query.next());
}

void TestPgCluster::connectionErrors_data() {
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("database"); // empty: the test database
    QTest::addColumn<QString>("user");     // empty: the test role
    QTest::addColumn<QString>("password"); // empty: from the password file
    QTest::addColumn<QString>("expected"); // what in libpq's message tells the case

    const QString db;
    const QString wrong = QStringLiteral("Wr0ngPass");
    const QString refused = QStringLiteral("password authentication failed for user");
    // Authentication: the server does not say whether the role exists.
    QTest::newRow("wrong password, tcp") << Target::Tcp << db << QString() << wrong << refused;
    QTest::newRow("wrong password, socket")
        << Target::Socket << db << QString() << wrong << refused;
    QTest::newRow("unknown role") << Target::Tcp << db << QStringLiteral("sentrel_nobody")
                                  << QStringLiteral("secret") << refused;
    // The password file has no line for the role: libpq gives up before the server says no.
    QTest::newRow("no password known")
        << Target::Tcp << db << QStringLiteral("sentrel_nobody") << QString()
        << QStringLiteral("fe_sendauth: no password supplied");
    // The server's answer after the password was taken.
    QTest::newRow("unknown database")
        << Target::Tcp << QStringLiteral("sentrel_missing") << QString() << QString()
        << QStringLiteral("database \"sentrel_missing\" does not exist");
    // No server there.
    QTest::newRow("nothing on the port") << Target::ClosedPort << db << QString() << QString()
                                         << QStringLiteral("Connection refused");
    QTest::newRow("no socket") << Target::NoSocket << db << QString() << QString()
                               << QStringLiteral("No such file or directory");
}

void TestPgCluster::connectionErrors() {
    QFETCH(Target, target);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);

    Connection connection(m_cluster, QStringLiteral("failing"),
                          target == Target::Socket || target == Target::NoSocket ? Via::Socket
                                                                                 : Via::Tcp);
    QSqlDatabase &db = connection.db;
    if (!database.isEmpty())
        db.setDatabaseName(database);
    if (!user.isEmpty())
        db.setUserName(user);
    if (!password.isEmpty())
        db.setPassword(password);
    QTemporaryDir emptyDir;
    if (target == Target::NoSocket) {
        QVERIFY(emptyDir.isValid());
        db.setHostName(emptyDir.path());
    } else if (target == Target::ClosedPort) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress(m_cluster.host), 0));
        db.setPort(probe.serverPort()); // free again once the probe closes
    }

    QVERIFY(!db.open());
    const QSqlError error = db.lastError();
    QCOMPARE(error.type(), QSqlError::ConnectionError);
    QCOMPARE(error.nativeErrorCode(), QString());
    QVERIFY2(error.databaseText().contains(expected), qPrintable(error.databaseText()));
    if (!password.isEmpty())
        QVERIFY2(!error.text().contains(password), qPrintable(error.text()));
    QVERIFY(!db.isOpen());
}

void TestPgCluster::statementErrors_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("sqlState");
    QTest::newRow("duplicate key")
        << QStringLiteral("INSERT INTO statement_errors VALUES (1)") << QStringLiteral("23505");
    QTest::newRow("unknown table")
        << QStringLiteral("SELECT * FROM no_such_table") << QStringLiteral("42P01");
    QTest::newRow("no right") << QStringLiteral("INSERT INTO superuser_only VALUES (1)")
                              << QStringLiteral("42501");
}

void TestPgCluster::statementErrors() {
    QFETCH(QString, statement);
    QFETCH(QString, sqlState);
    Connection connection(m_cluster, QStringLiteral("statements"), Via::Tcp);
    QVERIFY2(connection.db.open(), qPrintable(connection.db.lastError().text()));
    QSqlQuery query(connection.db);
    QVERIFY(query.exec(QStringLiteral("CREATE TEMPORARY TABLE statement_errors (id int UNIQUE)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO statement_errors VALUES (1)")));

    QVERIFY(!query.exec(statement));
    QCOMPARE(query.lastError().type(), QSqlError::StatementError);
    QCOMPARE(query.lastError().nativeErrorCode(), sqlState);
    QVERIFY(connection.db.isOpen()); // the session goes on
    QVERIFY(query.exec(QStringLiteral("SELECT 1")));
}

// What a server restart or an administrator's pg_terminate_backend looks like to the program.
void TestPgCluster::endedSession() {
    Connection super(m_cluster, QStringLiteral("super"), Via::Socket, true);
    QVERIFY2(super.db.open(), qPrintable(super.db.lastError().text()));
    Connection connection(m_cluster, QStringLiteral("ended"), Via::Tcp);
    QVERIFY2(connection.db.open(), qPrintable(connection.db.lastError().text()));
    QSqlQuery query(connection.db);
    QVERIFY(query.exec(QStringLiteral("SELECT pg_backend_pid()")));
    QVERIFY(query.next());
    const int backend = query.value(0).toInt();

    QSqlQuery terminate(super.db);
    QVERIFY(terminate.exec(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(backend)));

    QVERIFY(!query.exec(QStringLiteral("SELECT 1")));
    QCOMPARE(query.lastError().type(), QSqlError::StatementError);
    QCOMPARE(query.lastError().nativeErrorCode(), QStringLiteral("57P01"));
    QVERIFY(!connection.db.isOpen());
    // The driver does not reconnect by itself, and says nothing about why it refuses.
    QTest::ignoreMessage(QtWarningMsg, "QSqlQuery::exec: database not open");
    QVERIFY(!query.exec(QStringLiteral("SELECT 1")));
    QCOMPARE(query.lastError().type(), QSqlError::NoError);

    QVERIFY2(connection.db.open(), qPrintable(connection.db.lastError().text()));
    QVERIFY2(query.exec(QStringLiteral("SELECT 1")), qPrintable(query.lastError().text()));
}

QTEST_GUILESS_MAIN(TestPgCluster)
#include "tst_pg_cluster.moc"
