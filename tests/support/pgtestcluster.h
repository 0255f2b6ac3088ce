#pragma once

#include <QSqlDatabase>
#include <QString>

// The throw-away PostgreSQL cluster that ctest starts for the tests declared with POSTGRES
// (scripts/pg-test-cluster.sh): how to reach it, or why there is none. In initTestCase:
//     m_cluster = PgTestCluster::fromEnvironment();
//     if (!m_cluster.skipReason.isEmpty())
//         QSKIP(qPrintable(m_cluster.skipReason));
//     QVERIFY2(m_cluster.error.isEmpty(), qPrintable(m_cluster.error));
struct PgTestCluster {
    enum class Via { Socket, Tcp };

    QString skipReason; // no server is installed: the test is skipped with this
    QString error;      // the facts could not be read: a fault of the set-up

    QString socketDir; // what libpq takes as the host name for the Unix socket
    QString host;      // 127.0.0.1
    int port = 0;      // TCP port, and the number in the socket's name
    QString database;  // owned by user
    QString user;      // may log in and owns the database, no more
    QString superuser;
    QString passFile; // libpq's password file, with both roles' passwords
    QString binDir;   // the server's programs

    // Reads the facts from the file named by SENTREL_TEST_PG_ENV. Sets PGPASSFILE for this
    // process and the programs it starts, and clears every other PG* variable, which would
    // override what a test asks for (PGPASSWORD over the file, PGSSLMODE, PGOPTIONS, ...).
    static PgTestCluster fromEnvironment();

    // A connection (not yet opened) to the test database as the test role, or as the
    // superuser; no password: libpq takes it from PGPASSFILE.
    QSqlDatabase addDatabase(const QString &connectionName, Via via,
                             bool asSuperuser = false) const;
};
