#include "ReportCatalog.h"
#include "ReportSession.h"

#include "ReportFixture.h"
#include "TestDatabases.h"

#include "db/DbConnection.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDate day10{2024, 3, 10};

ReportRun::Request webLog()
{
    return {1, day10, day10, u"FECHA"_s, u" ASC"_s, {}};
}

} // namespace

// The report session without a window: first screen, slices from the event loop, a new run
// over one being read, the report family's exclusions.
class tst_ReportSession : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;
    DbConnection m_db;
    static constexpr int kBigLog = 12000;

private Q_SLOTS:
    void initTestCase()
    {
        m_db.setParams(m_dbs.fresh(DbBackend::SQLite));
        ReportFixture::fill(m_db);
        m_db.beginTransaction();
        for (int i = 0; i < kBigLog; ++i)
            m_db.execute(u"INSERT INTO LOG_HTTP (USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO) VALUES "
                         "('u', 'PC', :d, 'big.com', 'http://big.com/', 0)"_s,
                         {{u"d"_s, QStringLiteral("2024-03-10 %1:%2:%3")
                                       .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                                       .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                       .arg(i % 60, 2, 10, QLatin1Char('0'))}});
        m_db.commit();
    }

    // A log report: the first screen at once, the rest in slices, each announced.
    void firstScreenThenSlices()
    {
        ReportSession session(m_db);
        QSignalSpy read(&session, &ReportSession::rowsRead);
        QSignalSpy finished(&session, &ReportSession::finished);
        session.start(webLog());
        QCOMPARE(session.rows()->rowCount(), ReportSession::FirstScreenRows);
        QVERIFY(!session.atEnd());
        session.readInSlices();
        QVERIFY(session.reading());
        QCOMPARE(finished.count(), 0);   // not before the event loop runs
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.count(), 1);
        QVERIFY(read.count() >= 1);
        QVERIFY(!session.reading());
        QVERIFY(session.atEnd());
        QCOMPARE(session.rows()->rowCount(), kBigLog + 7);
        QCOMPARE(session.statementRowCount(), kBigLog + 7);
    }

    // A ranking is read whole when it starts: finished comes at once. readRest on a run
    // read to the end says nothing more.
    void rankingReadAtStart()
    {
        ReportSession session(m_db);
        QSignalSpy finished(&session, &ReportSession::finished);
        const ReportCatalog::Report &r = ReportCatalog::report(0);
        session.start({0, day10, day10, r.defaultOrder, r.defaultDirection, {}});
        QVERIFY(session.atEnd());
        session.readInSlices();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!session.reading());
        session.readRest();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(session.rows()->text(0, 2), u"big.com"_s);
    }

    // A new run over one being read stops the reading; the rows already read stay with the
    // old result, and the connection serves the new statement.
    void newRunDropsTheOld()
    {
        ReportSession session(m_db);
        session.start(webLog());
        session.readInSlices();
        const auto oldRows = session.rows();
        session.start({2, day10, day10, u"FECHA"_s, u" ASC"_s, {}});
        QVERIFY(!session.reading());
        QCOMPARE(oldRows->rowCount(), ReportSession::FirstScreenRows);
        QVERIFY(session.rows() != oldRows);
        session.readRest();
        QCOMPARE(session.rows()->rowCount(), 1);   // report 2 on the fixture's day
        // readRest on a half-read log reads it whole, then says so once.
        QSignalSpy finished(&session, &ReportSession::finished);
        session.start(webLog());
        session.readRest();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(session.rows()->rowCount(), kBigLog + 7);
    }

    // The exclusions stored for the web family go into the statement by themselves.
    void familyExclusionsApplied()
    {
        m_db.execute(u"INSERT INTO FILTERS (TYPE, HTTP) VALUES (0, 'big.com')"_s);
        m_db.execute(u"UPDATE opciones SET activate_filter_http = 1, type_filter_http = 0"_s);
        ReportSession session(m_db);
        session.start(webLog());
        session.readRest();
        QCOMPARE(session.rows()->rowCount(), 7);   // the fixture's day alone: big.com is excluded
        m_db.execute(u"UPDATE opciones SET activate_filter_http = 0"_s);
        m_db.execute(u"DELETE FROM FILTERS"_s);
    }
};

QTEST_GUILESS_MAIN(tst_ReportSession)
#include "tst_ReportSession.moc"
