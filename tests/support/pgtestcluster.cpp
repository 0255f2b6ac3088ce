/*
 * Reads the test PostgreSQL cluster's connection facts from a KEY=value file named by an
 * environment variable, and builds QPSQL connections from them. When the file is unset,
 * unreadable, marked as skipped or incomplete, fromEnvironment fills skipReason or error instead.
 * On success it also resets the process's PG* variables; addDatabase only reads the fields.
 */
#include "support/pgtestcluster.h"

#include <QFile>
#include <QHash>
#include <QProcessEnvironment>

PgTestCluster PgTestCluster::fromEnvironment() {
    PgTestCluster cluster;
    const QString envFile = qEnvironmentVariable("SENTREL_TEST_PG_ENV");
    if (envFile.isEmpty()) {
        cluster.error = QStringLiteral("SENTREL_TEST_PG_ENV is not set: run the test through "
                                       "ctest, which starts the PostgreSQL cluster");
        return cluster;
    }
    QFile file(envFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        cluster.error = QStringLiteral("cannot read %1 (did the test postgres_start run?): %2")
                            .arg(envFile, file.errorString());
        return cluster;
    }
    QHash<QString, QString> facts;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        // Splits at the first '=', so "A=b=c" stores "b=c" under A; lines with no '=' or an empty
        // key are dropped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            facts.insert(line.left(equals), line.mid(equals + 1));
    }
    // A skip reason ends reading before the completeness check, so a skipped cluster carries no
    // error.
    cluster.skipReason = facts.value(QStringLiteral("SENTREL_TEST_PG_SKIP"));
    if (!cluster.skipReason.isEmpty())
        return cluster;

    cluster.socketDir = facts.value(QStringLiteral("SENTREL_TEST_PG_SOCKET"));
    cluster.host = facts.value(QStringLiteral("SENTREL_TEST_PG_HOST"));
    cluster.port = facts.value(QStringLiteral("SENTREL_TEST_PG_PORT")).toInt();
    cluster.database = facts.value(QStringLiteral("SENTREL_TEST_PG_DATABASE"));
    cluster.user = facts.value(QStringLiteral("SENTREL_TEST_PG_USER"));
    cluster.superuser = facts.value(QStringLiteral("SENTREL_TEST_PG_SUPERUSER"));
    cluster.binDir = facts.value(QStringLiteral("SENTREL_TEST_PG_BIN"));
    cluster.passFile = facts.value(QStringLiteral("PGPASSFILE"));
    // superuser and binDir are not required by this check.
    if (cluster.socketDir.isEmpty() || cluster.host.isEmpty() || cluster.port <= 0 ||
        cluster.database.isEmpty() || cluster.user.isEmpty() || cluster.passFile.isEmpty()) {
        cluster.error = QStringLiteral("%1 lacks connection facts").arg(envFile);
        return cluster;
    }

    const QStringList names = QProcessEnvironment::systemEnvironment().keys();
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("PG")))
            qunsetenv(name.toLocal8Bit().constData());
    }
    // Set after the clearing loop, which would otherwise remove it as well.
    qputenv("PGPASSFILE", QFile::encodeName(cluster.passFile));
    return cluster;
}

QSqlDatabase PgTestCluster::addDatabase(const QString &connectionName, Via via,
                                        bool asSuperuser) const {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    // Via::Socket puts the socket directory where libpq expects a host name.
    db.setHostName(via == Via::Socket ? socketDir : host);
    db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(asSuperuser ? superuser : user);
    return db;
}
