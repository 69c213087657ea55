/*
 * Saves pictures of the console for documentation. Each test builds a ConsoleFixture with its
 * groups and hosts, starts the console with arrancar, and gives the window a fixed geometry and
 * the default desktop layout. Live agents come from palvorin-agent-sim, started as a child process
 * that connects to the console's server port on 127.0.0.1. shoot writes each picture into the
 * folder chosen by PALVORIN_SCREENSHOT_DIR. Modal dialogs are captured by ModalHandler, whose
 * timer keeps firing inside the dialog's own event loop while trigger() blocks. Popup menus are
 * separate windows, so withMenu paints them onto a grab of the main window.
 */
#include "ConsoleFixture.h"
#include "ConversationFixture.h"
#include "ShotFolder.h"

#include "ActionsPanel.h"
#include "EquiposController.h"
#include "SupervisionActions.h"
#include "SupervisionGrid.h"
#include "WorkstationList.h"

#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"

#include "TFrmColaMensajes.h"
#include "TFrmMen.h"
#include "TFrmOpen.h"
#include "TFrmWol.h"

#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Simulated agents PC<first>... on the console's port, in a process of their own.
class Agents
{
public:
    // Hosts are named from the pattern PC## starting at first; users sets the sessions each agent
    // reports. Only the simulator's errors are forwarded, and its standard output is left unread.
    Agents(quint16 port, int first, int count, int users)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(qEnvironmentVariable("PALVORIN_STAGE_DIR") + QStringLiteral("/palvorin-agent-sim"),
                        {QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                         QString::number(port), QStringLiteral("--pattern"), QStringLiteral("PC##"),
                         QStringLiteral("--first"), QString::number(first), QStringLiteral("--agents"),
                         QString::number(count), QStringLiteral("--users"), QString::number(users),
                         QStringLiteral("--interval"), QStringLiteral("200"), QStringLiteral("--chat-rate"),
                         QStringLiteral("0"), QStringLiteral("--quiet")});
        // Holds whether the process started within 10 s; tests check started() before relying on
        // the agents.
        m_started = m_process.waitForStarted(10000);
    }
    // Kills the simulator when the object leaves scope; being declared after the fixture, it is
    // destroyed first, so the agents vanish before the console does.
    ~Agents()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool started() const { return m_started; }

private:
    QProcess m_process;
    bool m_started{false};
};

// Runs the steps on the next modal dialog of type D once it is shown, then closes it.
template<typename D>
class ModalHandler
{
public:
    // Polling every 10 ms works because trigger() runs a nested event loop for the modal dialog
    // and the timer still fires inside it.
    explicit ModalHandler(std::function<void(D &)> steps) : m_steps{std::move(steps)}
    {
        m_watch.setInterval(10);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
            // m_last keeps the steps from running twice on the same dialog while it stays modal;
            // being a QPointer, it turns null once that dialog is destroyed.
            if (!d || d == m_last)
                return;
            m_last = d;
            m_steps(*d);
            // Closes the dialog only when the steps did not already close it; the cast requires D
            // to derive from QDialog.
            if (d->isVisible())
                static_cast<QDialog *>(d)->reject();
        });
        m_watch.start();
    }

private:
    std::function<void(D &)> m_steps;
    QTimer m_watch;
    QPointer<D> m_last;
};

// Whether the agents of these hosts are connected and have reported their sessions.
bool connected(TFrmMain &v, const QStringList &hosts, int users)
{
    // Polls for up to 20 s and returns false on timeout; each host must exist, be connected and
    // report exactly users sessions.
    return QTest::qWaitFor([&] {
        const auto table = v.lista()->locked();
        for (const QString &host : hosts) {
            const TTareaCliente *e = table.findHost(host);
            if (!e || e->SinConexion || e->Usuarios.size() != users)
                return false;
        }
        return true;
    }, 20000);
}

// Selects the supervision grid's rows of these hosts.
void selectRows(TFrmMain &v, const QStringList &hosts)
{
    SupervisionGrid &g = *v.rejilla();
    QList<int> rows;
    {
        const auto table = v.lista()->locked();
        // Grid rows are numbered from 1 to numeroPuestos; rows are collected while the table is
        // locked and selected only after the lock has been released.
        for (int r = 1; r <= g.numeroPuestos(); ++r)
            if (hosts.contains(g.entradaDeFila(table, r)->Host))
                rows << r;
    }
    for (int i = 0; i < rows.size(); ++i)
        g.SelectCell(rows[i], i > 0);
}

// The window with the menu drawn where it pops up.
QPixmap withMenu(TFrmMain &v, QMenu *menu)
{
    QPixmap picture = v.grab();
    QPainter painter(&picture);
    // The menu's global position is mapped into window coordinates, since the menu is a top-level
    // window of its own and does not appear in v.grab().
    painter.drawPixmap(v.mapFromGlobal(menu->pos()), menu->grab());
    return picture;
}

} // namespace

// Pictures of the console: the supervision grid with simulated agents on 127.0.0.1, a
// group, the Equipos page; the Supervisión actions (bars, context menu, the choice and
// power-on dialogs); the Equipos page's context menu; the conversation queue and a
// conversation.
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
        // Five agents, PC01 to PC05, each with one session, reporting every 200 ms and sending no
        // chat.
        agents.start(simulator, {QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                 QString::number(v.link()->SS.serverPort()), QStringLiteral("--agents"),
                                 QStringLiteral("5"), QStringLiteral("--pattern"), QStringLiteral("PC##"),
                                 QStringLiteral("--interval"), QStringLiteral("200"), QStringLiteral("--users"),
                                 QStringLiteral("1"), QStringLiteral("--chat-rate"), QStringLiteral("0"),
                                 QStringLiteral("--quiet")});
        QVERIFY(agents.waitForStarted(10000));
        SupervisionGrid &g = *v.rejilla();
        // A row height of 100 shows that a session has reached the grid.
        QTRY_COMPARE_WITH_TIMEOUT(g.alturaFila(1), 100, 20000);   // a session on the first row

        // Without a window manager nothing maximizes the window: give it the screen.
        v.setGeometry(v.screen()->availableGeometry().adjusted(0, 0, 0, -40));
        v.RestaurarEscritorioPredeterminadoClick();
        // Puts a waiting message from PC03 in the queue so that it appears in the first picture.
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

    void supervisionActions()
    {
        using Action = SupervisionActions::Accion;
        ConsoleFixture f({{QStringLiteral("Aula 1"), {QStringLiteral("PC01"), QStringLiteral("PC02"), QStringLiteral("PC03")}},
                          {QStringLiteral("Aula 2"), {QStringLiteral("PC04")}},
                          {QStringLiteral("Aula vacía"), {}}});
        QVERIFY(f.arrancar());
        TFrmMain &v = *f.ventana;
        // Agents only for PC01 and PC02, two sessions each; PC03 and PC04 stay without an agent.
        Agents agents(v.link()->SS.serverPort(), 1, 2, 2);
        QVERIFY(agents.started());
        QVERIFY(connected(v, {QStringLiteral("PC01"), QStringLiteral("PC02")}, 2));
        v.setGeometry(v.screen()->availableGeometry().adjusted(0, 0, 0, -40));
        v.RestaurarEscritorioPredeterminadoClick();
        selectRows(v, {QStringLiteral("PC01")});
        QTest::qWait(500);
        QVERIFY(shoot(&v, QStringLiteral("supervision-bars")));
        QVERIFY(shoot(v.panelAcciones(), QStringLiteral("supervision-bars-panel")));

        QMenu *menu = v.supervision()->JvContenidoPopupMenu();
        selectRows(v, {QStringLiteral("PC01"), QStringLiteral("PC03")});
        menu->popup(v.rejilla()->mapToGlobal(QPoint(60, 30)));
        QTest::qWait(300);
        QVERIFY(withMenu(v, menu).save(shotFolder() + QStringLiteral("/supervision-menu.png")));
        menu->hide();

        // The handler has to exist before trigger(), which blocks until T_escClick closes the
        // dialog; before drives the dialog to the state to capture, and the handler is destroyed
        // when the lambda returns.
        const auto dialog = [&](const QString &name, Action action, const std::function<void(TFrmOpen &)> &before) {
            bool saved = false;
            ModalHandler<TFrmOpen> handler{[&](TFrmOpen &d) {
                before(d);
                QTest::qWait(200);
                saved = shoot(&d, name);
                d.T_escClick();
            }};
            v.supervision()->item(action)->trigger();
            return saved;
        };
        selectRows(v, {QStringLiteral("PC01"), QStringLiteral("PC02")});
        QVERIFY(dialog(QStringLiteral("open-shutdown-hosts"), Action::ApagarEquipo, [](TFrmOpen &) {}));
        // The same action as the previous shot; pressing Intro first moves the dialog on to its
        // next step.
        QVERIFY(dialog(QStringLiteral("open-shutdown-mode"), Action::ApagarEquipo, [](TFrmOpen &d) { d.T_IntroClick(); }));
        QVERIFY(dialog(QStringLiteral("open-shutdown-all"), Action::ApagarEquipos, [](TFrmOpen &) {}));
        selectRows(v, {QStringLiteral("PC01")});
        QVERIFY(dialog(QStringLiteral("open-logoff-users"), Action::CerrarSesion, [](TFrmOpen &d) { d.T_IntroClick(); }));
        selectRows(v, {QStringLiteral("PC03")});
        QVERIFY(dialog(QStringLiteral("open-shutdown-locked"), Action::ApagarEquipo, [](TFrmOpen &) {}));
        bool saved = false;
        ModalHandler<TFrmWol> wol{[&](TFrmWol &d) {
            QTest::qWait(200);
            saved = shoot(&d, QStringLiteral("wol-one"));
            d.BtnCancelClick();
        }};
        // trigger() returns only after BtnCancelClick has closed the dialog, so saved is already
        // set when checked.
        v.supervision()->item(Action::EncenderEquipo)->trigger();
        QVERIFY(saved);
    }

    void equiposMenu()
    {
        ConsoleFixture f({{QStringLiteral("Aula 1"), {QStringLiteral("PC01"), QStringLiteral("PC02"), QStringLiteral("PC03")}},
                          {QStringLiteral("Aula 2"), {QStringLiteral("PC04"), QStringLiteral("PC05")}}},
                         {QStringLiteral("PC06"), QStringLiteral("PC07")});
        QVERIFY(f.arrancar());
        TFrmMain &v = *f.ventana;
        v.setGeometry(v.screen()->availableGeometry().adjusted(0, 0, 0, -40));
        v.RestaurarEscritorioPredeterminadoClick();
        v.EquiposClick();
        WorkstationList &list = *v.listaPuestos();
        list.clearSelection();
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            if (list.topLevelItem(i)->text(0).trimmed() == QStringLiteral("PC02"))
                list.setCurrentItem(list.topLevelItem(i), 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::qWait(500);
        QMenu *menu = v.equipos()->menu();
        menu->popup(list.viewport()->mapToGlobal(QPoint(240, 100)));
        QTest::qWait(800);
        QVERIFY(withMenu(v, menu).save(shotFolder() + QStringLiteral("/console-equipos-menu.png")));
        menu->hide();
    }

    void conversations()
    {
        // Gives the conversation windows a program folder of their own.
        ProgramFolderFixture home;
        QTime now{9, 0, 0};
        TFrmColaMensajes queue([](const QString &, const QString &, const QString &) {});
        // A fixed clock at 09:00 keeps every time shown in the pictures the same from run to run.
        queue.setReloj([&now] { return now; });
        queue.resize(240, 200);
        queue.MensajeRecibido(1, QStringLiteral("PC-RECEPCION"), QStringLiteral("hola"), QStringLiteral("maria"));
        queue.MensajeRecibido(2, QStringLiteral("PC-ALMACEN"), QStringLiteral("una duda"), QStringLiteral("jorge"));
        // A third conversation, opened directly instead of arriving as a message.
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
        // Marks the reply as delivered so the conversation shows it in that state.
        queue.MensajeEntregado(1, QStringLiteral("maria"), QStringLiteral("Sí, en cinco minutos."));
        window->MostrarRecibido(QStringLiteral("Gracias"));
        window->EnviarMensaje(QStringLiteral("De nada."));
        // Leaves draft text in the input box for the picture.
        child<QPlainTextEdit>(window, "EditDown")->setPlainText(QStringLiteral("De nada"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(shoot(window, QStringLiteral("conversation")));
    }
};

QTEST_MAIN(shots_console)
#include "shots_console.moc"
