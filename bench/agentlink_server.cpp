// The console's agent link without its window, for the load benchmark: loads the
// workstation table from a database, switches the agent server on, starts every pump and
// the workstation timer, and runs until SIGINT/SIGTERM.
//   bench_agentlink_server --generate N --database FILE   creates FILE with N workstations
//   bench_agentlink_server --database FILE [--port P] [--port-file F]
#include "DbWorkstationStore.h"
#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"

#include "db/DbError.h"
#include "db/TDatos.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Fills an empty database for the load benchmark: runs the dialect's schema statements, then
// inserts ten groups and count workstations inside one transaction, so all inserts are committed
// together at the end.
void generate(DbConnection &connection, int count)
{
    for (const QString &statement : connection.dialect().schemaStatements())
        connection.execute(statement);
    connection.beginTransaction();
    for (int g = 1; g <= 10; ++g)
        connection.execute(QStringLiteral("INSERT INTO grupos (Nombre) VALUES (:n)"),
                           {{QStringLiteral("n"), QStringLiteral("Planta %1").arg(g)}});
    // Hosts get five zero-padded digits and are spread round-robin over the ten groups: i = 7
    // gives PC00007 in group 8, i = 10 gives PC00010 in group 1, so the group stays within 1 to
    // 10.
    for (int i = 1; i <= count; ++i) {
        connection.execute(QStringLiteral("INSERT INTO puestos (host, grupo, volumen) VALUES (:h, :g, 0)"),
                           {{QStringLiteral("h"), QStringLiteral("PC%1").arg(i, 5, 10, QLatin1Char('0'))},
                            {QStringLiteral("g"), 1 + i % 10}});
    }
    connection.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app{argc, argv};
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption oDatabase{u"database"_s, u"SQLite database file."_s, u"file"_s};
    const QCommandLineOption oGenerate{u"generate"_s, u"Create the database with N workstations and exit."_s, u"n"_s};
    const QCommandLineOption oPort{u"port"_s, u"Port (default 0: any free port)."_s, u"port"_s, u"0"_s};
    const QCommandLineOption oPortFile{u"port-file"_s, u"Write the port here once listening."_s, u"file"_s};
    const QCommandLineOption oInterval{u"interval"_s, u"Pump cycle in ms (default 1000)."_s, u"ms"_s, u"1000"_s};
    parser.addOptions({oDatabase, oGenerate, oPort, oPortFile, oInterval});
    parser.process(app);

    ConnectionParams params;
    params.databaseFile = parser.value(oDatabase);
    try {
        // Generation ends the run before signals are blocked or tables opened; a later run on the
        // same database file serves the data.
        if (parser.isSet(oGenerate)) {
            DbConnection connection;
            connection.setParams(params);
            generate(connection, parser.value(oGenerate).toInt());
            return 0;
        }

        sigset_t mask;
        sigemptyset(&mask);
        sigaddset(&mask, SIGINT);
        sigaddset(&mask, SIGTERM);
        ::pthread_sigmask(SIG_BLOCK, &mask, nullptr);   // before any thread starts
        // SIGINT and SIGTERM, blocked above, arrive on this descriptor instead, and the notifier
        // turns its readability into a quit of the Qt loop, so the statistics after app.exec() are
        // still printed.
        const int signalFd = ::signalfd(-1, &mask, SFD_CLOEXEC);
        QSocketNotifier onSignal{signalFd, QSocketNotifier::Read};
        QObject::connect(&onSignal, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

        TDatos datos{TDatos::Program::Console};
        datos.ADOConnection.setParams(params);
        datos.openTables();
        DbWorkstationStore store{datos};
        ListaPuestos lista{store};
        lista.setIntervaloPing(parser.value(oInterval).toInt());
        // Counts row-repaint signals for the final report; the lambda holds a reference, so the
        // counter must outlive app.exec().
        quint64 repaints = 0;
        QObject::connect(&lista, &ListaPuestos::repintarFila, &app, [&repaints] { ++repaints; });
        QElapsedTimer loading;
        loading.start();
        // Only the loading of the workstation table is timed, reported as load_ms.
        lista.CargarPuestos(false);
        const qint64 loadMs = loading.elapsed();

        AgentLink link{lista};
        // The server is switched on before the pumps and the timer start, so a bind failure exits
        // with nothing running; with port 0 the system picks the port, read back from SS.
        if (!link.activarServidor(QHostAddress::LocalHost, quint16(parser.value(oPort).toUInt()))) {
            std::fprintf(stderr, "bench_agentlink_server: %s\n", qPrintable(link.SS.errorString()));
            return 1;
        }
        lista.IniciarBombas();
        link.TimerPuestos.start();
        // The port file is written only after listening succeeded, so it holds the real port even
        // when 0 was asked for.
        if (parser.isSet(oPortFile)) {
            QFile file{parser.value(oPortFile)};
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray::number(link.SS.serverPort()) + '\n');
        }
        std::printf("entries=%d load_ms=%lld port=%u\n", lista.count(), loadMs, link.SS.serverPort());
        // Flushed at once, since stdout may be a pipe that the benchmark script reads while the
        // process keeps running.
        std::fflush(stdout);
        app.exec();
        std::printf("messages=%llu pump_cycles=%llu repaints=%llu\n", (unsigned long long)link.SS.messages(),
                    (unsigned long long)lista.pumpCycles(), (unsigned long long)repaints);
        ::close(signalFd);
    } catch (const DbError &error) {
        // Database errors from generation, opening the tables or loading end the run with exit
        // code 1.
        std::fprintf(stderr, "bench_agentlink_server: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
