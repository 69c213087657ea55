// All sixteen reports over a database filled only the way a site fills it: created by
// palvorin-db, the sessions, applications, windows and service events written by the agent's
// activity recorder (through its spool), the web visits and printed pages by palvorin-db's
// squid and cups importers. Each report is checked against what that activity implies.
#include "ActivityRecorder.h"
#include "ActivitySpool.h"
#include "ReportCatalog.h"
#include "ReportModel.h"
#include "ReportRun.h"
#include "ReportTexts.h"
#include "SessionTable.h"
#include "SpoolSender.h"

#include "db/DbConnection.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The day everything happens, in UTC (the test and the tools it starts all run with TZ=UTC).
constexpr int kReports = 16;
const QDate kDay{2026, 3, 9};
const QDateTime kT0{kDay, QTime{8, 0, 0}};

SessionInfo session(const std::string &id, const std::string &user)
{
    SessionInfo s;
    s.id = id;
    s.user = user;
    s.kind = SessionInfo::Kind::Graphical;
    s.display = SessionInfo::Display::X11;
    return s;
}

// A squid native line at hh:mm of the day from PC07's address.
QByteArray squid(const char *hhmm, const char *code, const char *method, const char *url, const char *user)
{
    const QDateTime at{kDay, QTime::fromString(QLatin1String(hhmm), u"HH:mm"_s), Qt::UTC};
    return QByteArray::number(at.toSecsSinceEpoch()) + ".000     10 127.0.0.12 " + code + " 1234 " + method + ' ' + url
           + ' ' + user + " DIRECT/127.0.1.1 text/html\n";
}

} // namespace

class tst_RecordedReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reports_data();
    void reports();

private:
    void tool(const QStringList &arguments);
    void record();
    void importLogs();
    QStringList gridLines(int report);

    QTemporaryDir m_dir;
    ConnectionParams m_db;
    std::int64_t m_now{0};   // the recorder's clock
};

void tst_RecordedReports::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
    QVERIFY(m_dir.isValid());
    m_db.backend = DbBackend::SQLite;
    m_db.databaseFile = m_dir.filePath(u"palvorin.db"_s);
    tool({u"create"_s, u"--file"_s, m_db.databaseFile, u"--admin-password"_s, u"x"_s});
    // The one thing a site sets up by hand: which address is PC07, so the importers can
    // name the workstation and, for anonymous proxy lines, the user logged on there.
    DbConnection db;
    db.setParams(m_db);
    db.execute(u"INSERT INTO puestos (host, grupo, ip) VALUES ('PC07', 0, '127.0.0.12')"_s);
    record();
    importLogs();
}

void tst_RecordedReports::tool(const QStringList &arguments)
{
    const QString program = qEnvironmentVariable("PALVORIN_STAGE_DIR") + u"/palvorin-db"_s;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PALVORIN_HOME"_s, m_dir.filePath(u"home"_s));
    env.insert(u"TZ"_s, u"UTC"_s);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    QVERIFY2(process.waitForFinished(120000), qPrintable(program + u" does not finish"_s));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(arguments.join(u' ') + u": "_s + QString::fromUtf8(process.readAllStandardError())));
}

// PC07 booted at 07:58:20, agent up at 08:00. ana logs on at 08:01 (Firefox: "Inicio", then
// "Correo" at 08:11; a terminal from 08:21) and off at 09:01; luis logs on at 08:02 and works
// in a terminal with no title until the agent stops at 10:01. PC07 boots again at 10:29
// (agent at 10:30); marta writes a letter from 10:31 until the power fails after the 10:35
// heartbeat. Back at 10:59 (agent at 11:00), pedro logs on at 11:01 and is still on at the end.
void tst_RecordedReports::record()
{
    SessionTable table{"(desconocida)"};
    ActivitySpool spool;
    QVERIFY(spool.open(m_dir.filePath(u"spool.db"_s).toStdString()));
    auto recorder = std::make_unique<ActivityRecorder>(table, spool, "PC07", "127.0.0.12");
    recorder->setClock([this] { return m_now; });
    SpoolSender sender{spool, m_db};
    const auto at = [this](int seconds) { m_now = kT0.addSecs(seconds).toSecsSinceEpoch(); };

    at(0);
    recorder->start("boot-1", kT0.addSecs(-100).toSecsSinceEpoch());
    at(60);
    table.setSessions({session("2", "ana")});
    table.setActivity("2", {{}, "Firefox", "/usr/bin/firefox", "Inicio"});
    at(120);
    table.setSessions({session("2", "ana"), session("5", "luis")});
    table.setActivity("5", {{}, "Terminal", "/usr/bin/xterm", ""});
    QVERIFY(sender.sendAll());   // the open rows reach the database now and are closed later
    at(660);
    table.setActivity("2", {{}, "Firefox", "/usr/bin/firefox", "Correo"});
    at(1260);
    table.setActivity("2", {{}, "Terminal", "/usr/bin/xterm", "ana@pc07: ~"});
    QVERIFY(sender.sendAll());
    at(3660);
    table.setSessions({session("5", "luis")});
    at(7260);
    recorder->stop();
    QVERIFY(sender.sendAll());

    at(9000);
    recorder->start("boot-2", kT0.addSecs(8940).toSecsSinceEpoch());
    at(9060);
    table.setSessions({session("7", "marta")});
    table.setActivity("7", {{}, "Writer", "/usr/bin/libreoffice", "Carta"});
    QVERIFY(sender.sendAll());
    at(9300);
    recorder->beat();
    recorder.reset();   // the power fails: no stop
    table.setSessions({});

    at(10800);
    recorder = std::make_unique<ActivityRecorder>(table, spool, "PC07", "127.0.0.12");
    recorder->setClock([this] { return m_now; });
    recorder->start("boot-3", kT0.addSecs(10740).toSecsSinceEpoch());
    at(10860);
    table.setSessions({session("8", "pedro")});
    QVERIFY(sender.sendAll());
    QCOMPARE(spool.count(), 0);
}

void tst_RecordedReports::importLogs()
{
    const QByteArray access = squid("08:30", "TCP_MISS/200", "GET", "http://www.example.com/", "ana")
                              + squid("08:31", "TCP_MISS/200", "GET", "http://www.example.com/a.html", "ana")
                              + squid("08:32", "TCP_MISS/200", "GET", "http://files.example.org/setup.exe", "ana")
                              + squid("08:33", "TCP_DENIED/403", "GET", "http://blocked.example.net/", "ana")
                              // no user: luis, the only one logged on at PC07 by then
                              + squid("09:30", "TCP_TUNNEL/200", "CONNECT", "secure.example.org:443", "-")
                              + squid("09:31", "TCP_MISS/200", "GET", "http://www.example.com/b", "-")
                              + squid("09:32", "TCP_TUNNEL/200", "CONNECT", "secure.example.org:443", "-")
                              // marta's, in the session the recorder closed after the power failure
                              + squid("10:33", "TCP_MISS/200", "GET", "http://docs.example.com/", "-")
                              + squid("10:34", "TCP_MISS/200", "GET", "http://docs.example.com/carta", "-")
                              // pedro's, in a session still open
                              + squid("11:30", "TCP_MISS/200", "GET", "http://docs.example.com/", "-")
                              + squid("11:31", "TCP_MISS/200", "GET", "http://docs.example.com/x", "-");
    // ana's two pages three times on Laser1; luis's jobs given as totals.
    const QByteArray pages =
        "Laser1 ana 21 [09/Mar/2026:08:40:00 +0000] 1 3 - 127.0.0.12 Informe.pdf iso_a4 one-sided\n"
        "Laser1 ana 21 [09/Mar/2026:08:40:05 +0000] 2 3 - 127.0.0.12 Informe.pdf iso_a4 one-sided\n"
        "Laser1 luis 22 [09/Mar/2026:09:40:00 +0000] total 3 - 127.0.0.12 notas.txt iso_a4 one-sided\n"
        "Color2 luis 23 [09/Mar/2026:09:45:00 +0000] total 5 - 127.0.0.12 foto.png iso_a4 one-sided\n";
    for (const auto &[kind, bytes] : {std::pair{u"squid"_s, access}, std::pair{u"cups"_s, pages}}) {
        const QString log = m_dir.filePath(kind + u".log"_s);
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        tool({u"import"_s, kind, u"--file"_s, m_db.databaseFile, u"--no-resolve"_s, log});
    }
}

QStringList tst_RecordedReports::gridLines(int report)
{
    DbConnection db;
    db.setParams(m_db);
    const ReportCatalog::Report &r = ReportCatalog::report(report);
    ReportRun run(db);
    run.start({report, kDay, kDay, r.defaultOrder, r.defaultDirection, {}});
    run.fetchAll();
    ReportModel model;
    model.present(report, run.rows(), ReportTexts());
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.cellText(row, c);
        lines << cells.join(u'|');
    }
    return lines;
}

void tst_RecordedReports::reports_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<QStringList>("expected");
    const QStringList cases[kReports] = {
        // 0: domains by visits served (the refused one is not a visit)
        {u"1|4|docs.example.com"_s, u"2|3|www.example.com"_s, u"3|2|secure.example.org"_s, u"4|1|files.example.org"_s},
        // 1: visits served; the anonymous ones are luis's
        {u"ana|PC07|www.example.com|http://www.example.com/|09/03/2026|08:30:00"_s,
         u"ana|PC07|www.example.com|http://www.example.com/a.html|09/03/2026|08:31:00"_s,
         u"ana|PC07|files.example.org|http://files.example.org/setup.exe|09/03/2026|08:32:00"_s,
         u"luis|PC07|secure.example.org|secure.example.org:443|09/03/2026|09:30:00"_s,
         u"luis|PC07|www.example.com|http://www.example.com/b|09/03/2026|09:31:00"_s,
         u"luis|PC07|secure.example.org|secure.example.org:443|09/03/2026|09:32:00"_s,
         u"marta|PC07|docs.example.com|http://docs.example.com/|09/03/2026|10:33:00"_s,
         u"marta|PC07|docs.example.com|http://docs.example.com/carta|09/03/2026|10:34:00"_s,
         u"pedro|PC07|docs.example.com|http://docs.example.com/|09/03/2026|11:30:00"_s,
         u"pedro|PC07|docs.example.com|http://docs.example.com/x|09/03/2026|11:31:00"_s},
        // 2: refused by the proxy
        {u"ana|PC07|blocked.example.net|http://blocked.example.net/|09/03/2026|08:33:00"_s},
        // 3: downloads
        {u"ana|PC07|files.example.org|http://files.example.org/setup.exe|09/03/2026|08:32:00|Permitida"_s},
        // 4: application time: luis's terminal 01:59:00 and ana's 00:40:00; Firefox 00:20:00;
        // marta's Writer up to the last heartbeat before the power failure
        {u"1|Terminal|02:39:00"_s, u"2|Firefox|00:20:00"_s, u"3|Writer|00:04:00"_s},
        // 5: applications
        {u"ana|PC07|Firefox|/usr/bin/firefox|09/03/2026|08:01:00|08:21:00|00:20:00"_s,
         u"luis|PC07|Terminal|/usr/bin/xterm|09/03/2026|08:02:00|10:01:00|01:59:00"_s,
         u"ana|PC07|Terminal|/usr/bin/xterm|09/03/2026|08:21:00|09:01:00|00:40:00"_s,
         u"marta|PC07|Writer|/usr/bin/libreoffice|09/03/2026|10:31:00|10:35:00|00:04:00"_s},
        // 6: forbidden applications: the agent blocks nothing
        {},
        // 7: window time (luis's untitled terminal has no window row)
        {u"1|Terminal|00:40:00"_s, u"2|Firefox|00:20:00"_s, u"3|Writer|00:04:00"_s},
        // 8: windows
        {u"ana|PC07|Firefox|Inicio|/usr/bin/firefox|09/03/2026|08:01:00|08:11:00|00:10:00"_s,
         u"ana|PC07|Firefox|Correo|/usr/bin/firefox|09/03/2026|08:11:00|08:21:00|00:10:00"_s,
         u"ana|PC07|Terminal|ana@pc07: ~|/usr/bin/xterm|09/03/2026|08:21:00|09:01:00|00:40:00"_s,
         u"marta|PC07|Writer|Carta|/usr/bin/libreoffice|09/03/2026|10:31:00|10:35:00|00:04:00"_s},
        // 9: sheets per printer: 2 pages x 3 copies + 3 on Laser1, 5 on Color2
        {u"1|Laser1|9"_s, u"2|Color2|5"_s},
        // 10: printed jobs (pages, copies, sheets)
        {u"ana|PC07|Laser1|Informe.pdf|2|3|6|09/03/2026|08:40:00"_s,
         u"luis|PC07|Laser1|notas.txt|3|1|3|09/03/2026|09:40:00"_s,
         u"luis|PC07|Color2|foto.png|5|1|5|09/03/2026|09:45:00"_s},
        // 11: refused jobs: the page log has none
        {},
        // 12: sessions; pedro's, still open, has no duration yet
        {u"ana|PC07|09/03/2026|08:01:00|09:01:00|01:00:00"_s, u"luis|PC07|09/03/2026|08:02:00|10:01:00|01:59:00"_s,
         u"marta|PC07|09/03/2026|10:31:00|10:35:00|00:04:00"_s},
        // 13: logons
        {u"ana|PC07|09/03/2026|08:01:00"_s, u"luis|PC07|09/03/2026|08:02:00"_s, u"marta|PC07|09/03/2026|10:31:00"_s},
        // 14: logoffs
        {u"ana|PC07|09/03/2026|09:01:00"_s, u"luis|PC07|09/03/2026|10:01:00"_s, u"marta|PC07|09/03/2026|10:35:00"_s},
        // 15: service events
        {u"PC07|Equipo encendido|09/03/2026|07:58:20"_s, u"PC07|Servicio iniciado|09/03/2026|08:00:00"_s,
         u"PC07|Servicio detenido|09/03/2026|10:01:00"_s, u"PC07|Equipo apagado|09/03/2026|10:01:00"_s,
         u"PC07|Equipo encendido|09/03/2026|10:29:00"_s, u"PC07|Servicio iniciado|09/03/2026|10:30:00"_s,
         u"PC07|Servicio detenido|09/03/2026|10:35:00"_s, u"PC07|Equipo apagado|09/03/2026|10:35:00"_s,
         u"PC07|Equipo encendido|09/03/2026|10:59:00"_s, u"PC07|Servicio iniciado|09/03/2026|11:00:00"_s},
    };
    for (int report = 0; report < kReports; ++report)
        QTest::addRow("%d", report) << report << cases[report];
}

void tst_RecordedReports::reports()
{
    QFETCH(int, report);
    QFETCH(QStringList, expected);
    QStringList lines = gridLines(report);
    if (report == 15) {   // the report orders by time only; events of one second come in any order
        lines.sort();
        expected.sort();
    }
    QCOMPARE(lines, expected);
}

QTEST_GUILESS_MAIN(tst_RecordedReports)
#include "tst_RecordedReports.moc"
