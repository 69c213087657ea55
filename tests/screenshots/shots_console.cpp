#include "ConsoleFixture.h"
#include "ConversationFixture.h"
#include "ShotFolder.h"

#include "SupervisionGrid.h"

#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"

#include "TFrmColaMensajes.h"
#include "TFrmMen.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QTreeWidget>

// Pictures of the console: the supervision grid with simulated agents on 127.0.0.1, a
// group, the Equipos page; the conversation queue and a conversation.
class shots_console : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void console()
    {
        const QString simulator = qEnvironmentVariable("PALVORIN_STAGE_DIR") + QStringLiteral("/palvorin-agent-sim");
        QVERIFY2(QFile::exists(simulator), "palvorin-agent-sim is not staged");
        ConsoleFixture f({{QStringLiteral("Aula 1"), {QStringLiteral("PC01"), QStringLiteral("PC02"), QStringLiteral("PC03")}},
                          {QStringLiteral("Aula 2"), {QStringLiteral("PC04"), QStringLiteral("PC05")}}},
                         {QStringLiteral("PC06"), QStringLiteral("PC07")});
        QVERIFY(f.arrancar());
        TFrmMain &v = *f.ventana;

        QProcess agents;
        agents.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        agents.start(simulator, {QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                 QString::number(v.link()->SS.serverPort()), QStringLiteral("--agents"),
                                 QStringLiteral("5"), QStringLiteral("--pattern"), QStringLiteral("PC##"),
                                 QStringLiteral("--interval"), QStringLiteral("200"), QStringLiteral("--users"),
                                 QStringLiteral("1"), QStringLiteral("--chat-rate"), QStringLiteral("0"),
                                 QStringLiteral("--quiet")});
        QVERIFY(agents.waitForStarted(10000));
        SupervisionGrid &g = *v.rejilla();
        QTRY_COMPARE_WITH_TIMEOUT(g.alturaFila(1), 100, 20000);   // a session on the first row

        // Without a window manager nothing maximizes the window: give it the screen.
        v.setGeometry(v.screen()->availableGeometry().adjusted(0, 0, 0, -40));
        v.RestaurarEscritorioPredeterminadoClick();
        v.colaMensajes()->MensajeRecibido(3, QStringLiteral("PC03"), QStringLiteral("¿Puede ayudarme?"),
                                          QStringLiteral("mjimenez"));
        QTest::qWait(1500);
        QVERIFY(shoot(&v, QStringLiteral("console-supervision")));
        v.arbol(1)->setCurrentItem(v.arbol(1)->topLevelItem(0)->child(0));
        g.SelectCell(2, false);
        QTest::qWait(300);
        QVERIFY(shoot(&v, QStringLiteral("console-group")));
        v.EquiposClick();
        QTest::qWait(300);
        QVERIFY(shoot(&v, QStringLiteral("console-equipos")));
        agents.kill();
        agents.waitForFinished(5000);
    }

    void conversations()
    {
        ProgramFolderFixture home;
        QTime now{9, 0, 0};
        TFrmColaMensajes queue([](const QString &, const QString &, const QString &) {});
        queue.setReloj([&now] { return now; });
        queue.resize(240, 200);
        queue.MensajeRecibido(1, QStringLiteral("PC-RECEPCION"), QStringLiteral("hola"), QStringLiteral("maria"));
        queue.MensajeRecibido(2, QStringLiteral("PC-ALMACEN"), QStringLiteral("una duda"), QStringLiteral("jorge"));
        queue.AbrirEntrada(queue.AnadirConversacion(3, QStringLiteral("PC-CONTABILIDAD"), false, std::nullopt,
                                                    QStringLiteral("lucia")));
        queue.TimerMensajesTimer();   // the two waiting entries in their other blink phase
        queue.show();
        QVERIFY(QTest::qWaitForWindowExposed(&queue));
        QTreeWidget *list = queue.JvListViewMensajes();
        list->clearSelection();
        list->topLevelItem(0)->setSelected(true);
        QVERIFY(shoot(&queue, QStringLiteral("queue")));

        queue.AbrirEntrada(list->topLevelItem(0));
        TFrmMen *window = queue.BuscarConversacion(1, QStringLiteral("maria"));
        QVERIFY(window);
        window->MostrarRecibido(QStringLiteral("¿Puede reiniciar mi sesión? La impresora no responde."));
        window->EnviarMensaje(QStringLiteral("Sí, en cinco minutos."));
        queue.MensajeEntregado(1, QStringLiteral("maria"), QStringLiteral("Sí, en cinco minutos."));
        window->MostrarRecibido(QStringLiteral("Gracias"));
        window->EnviarMensaje(QStringLiteral("De nada."));
        child<QPlainTextEdit>(window, "EditDown")->setPlainText(QStringLiteral("De nada"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(shoot(window, QStringLiteral("conversation")));
    }
};

QTEST_MAIN(shots_console)
#include "shots_console.moc"
