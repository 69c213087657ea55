/*
 * Tests DbTransaction on a fresh SQLite database holding one table t: a committed insert stays,
 * and an exception that leaves the scope before commit undoes the insert and reaches the caller
 * unchanged. init builds a new connection and table before each test, cleanup drops the
 * connection, and count reads how many rows t holds.
 */
#include "TestDatabases.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

#include <stdexcept>

// The scope guard: what commits stays, what leaves the scope early is taken back, and the
// error that aborted the work is the one the caller sees.
class tst_DbTransaction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each test gets its own connection on a fresh database, so rows inserted by one test
        // never show up in another.
        m_db = std::make_unique<DbConnection>();
        m_db->setParams(m_dbs.fresh(DbBackend::SQLite));
        m_db->open();
        m_db->execute(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    }
    void cleanup() { m_db.reset(); }

    void commitKeepsTheRows()
    {
        {
            DbTransaction transaction(*m_db);
            m_db->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
            transaction.commit();
        }
        QCOMPARE(count(), 1);
    }

    void leavingTheScopeRollsBackAndKeepsTheFirstError()
    {
        try {
            DbTransaction transaction(*m_db);
            m_db->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
            // This throws a DbError before commit, so the transaction's destructor has to undo the
            // first insert; the caught message still naming missing_table shows that the rollback
            // did not replace the error that aborted the work.
            m_db->execute(QStringLiteral("INSERT INTO missing_table VALUES (1)"));
            transaction.commit();
            QFAIL("the statement on a missing table went through");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QLatin1String("missing_table")), qPrintable(e.message()));
        }
        QCOMPARE(count(), 0);
        // The connection is usable for the next transaction.
        DbTransaction again(*m_db);
        m_db->execute(QStringLiteral("INSERT INTO t VALUES (2)"));
        again.commit();
        QCOMPARE(count(), 1);
    }

    void anyExceptionRollsBack()
    {
        try {
            DbTransaction transaction(*m_db);
            m_db->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
            // A non-database exception also leaves the scope without commit; the catch sees the
            // original message and t must still be empty.
            throw std::runtime_error("not a database error");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("not a database error"));
        }
        QCOMPARE(count(), 0);
    }

private:
    int count()
    {
        QSqlQuery q = m_db->run(QStringLiteral("SELECT COUNT(*) FROM t"));
        // -1 stands for no result row, which no expected count can equal.
        return q.next() ? q.value(0).toInt() : -1;
    }

    TestDatabases m_dbs;
    std::unique_ptr<DbConnection> m_db;
};

QTEST_GUILESS_MAIN(tst_DbTransaction)
#include "tst_DbTransaction.moc"
