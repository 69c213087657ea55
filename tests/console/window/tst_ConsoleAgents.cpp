/*
 * Starts the console on a fixture with two groups and two ungrouped hosts, then runs the staged
 * agent simulator against the console's agent server port with five agents named after the PC##
 * pattern. It waits until five grid rows show a workstation that is connected and has users. It
 * then checks row heights: a connected workstation with one session is drawn taller than the other
 * rows. The simulator is killed at the end.
 */
#include "ConsoleFixture.h"

#include "SupervisionGrid.h"

#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"

#include <QDir>
#include <QScreen>

#include "TFrmColaMensajes.h"
#include <QMutexLocker>
#include <QProcess>
#include <QTreeWidget>

// Simulated agents on 127.0.0.1 connect to the real console; their sessions reach the grid.
class tst_ConsoleAgents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agentesSimulados();
};

void tst_ConsoleAgents::agentesSimulados()
{
    // When the simulator is not in PALVORIN_STAGE_DIR, the test is skipped rather than failed.
    const QString simulador = qEnvironmentVariable("PALVORIN_STAGE_DIR") + QStringLiteral("/palvorin-agent-sim");
    if (!QFile::exists(simulador))
        QSKIP("palvorin-agent-sim is not staged");
    ConsoleFixture f({{QStringLiteral("Aula 1"), {QStringLiteral("PC01"), QStringLiteral("PC02"), QStringLiteral("PC03")}},
                      {QStringLiteral("Aula 2"), {QStringLiteral("PC04"), QStringLiteral("PC05")}}},
                     {QStringLiteral("PC06"), QStringLiteral("PC07")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;

    QProcess agentes;
    agentes.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The port is read from the console's own server, which the fixture left for the system to
    // choose.
    agentes.start(simulador, {QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                              QString::number(v.link()->SS.serverPort()), QStringLiteral("--agents"),
                              QStringLiteral("5"), QStringLiteral("--pattern"), QStringLiteral("PC##"),
                              QStringLiteral("--interval"), QStringLiteral("200"), QStringLiteral("--users"),
                              QStringLiteral("1"), QStringLiteral("--chat-rate"), QStringLiteral("0"),
                              QStringLiteral("--quiet")});
    QVERIFY(agentes.waitForStarted(10000));

    SupervisionGrid &g = *v.rejilla();
    const auto conectados = [&] {
        int n = 0;
        const auto tabla = v.lista()->locked();
        // Grid rows run from 1 to numeroPuestos inclusive.
        for (int r = 1; r <= g.numeroPuestos(); ++r) {
            const TTareaCliente *e = g.entradaDeFila(tabla, r);
            // Counts a row only when its entry is connected and has at least one user.
            n += !e->SinConexion && !e->Usuarios.isEmpty();
        }
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(conectados(), 5, 20000);
    // Each connected workstation with one session is drawn 100 pixels high; the others 20.
    QTRY_COMPARE_WITH_TIMEOUT(g.alturaFila(1), 100, 5000);
    QCOMPARE(g.alturaFila(6), 20);

    agentes.kill();
    agentes.waitForFinished(5000);
}

QTEST_MAIN(tst_ConsoleAgents)
#include "tst_ConsoleAgents.moc"
