// The Supervisión page's actions end to end: the console with simulated agents
// (palvorin-agent-sim) on 127.0.0.1, the actions triggered from their items, the choice
// dialog answered through its keys, and what the agents receive.
#include "ConsoleFixture.h"

#include "ActionBar.h"
#include "ActionsPanel.h"
#include "SupervisionActions.h"
#include "SupervisionGrid.h"

#include "TFrmColaMensajes.h"
#include "TFrmMen.h"
#include "TFrmOpen.h"
#include "TFrmWol.h"
#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Accion = SupervisionActions::Accion;

const QString kAula1 = QStringLiteral("Aula 1");
constexpr int kCiclo = 100;   // ms, the pumps' cycle in these tests

// Aula 1 holds PC01 to PC03, Aula 2 PC04, and the empty group has none.
QList<ConsoleFixture::Grupo> grupos()
{
    return {{kAula1, {QStringLiteral("PC01"), QStringLiteral("PC02"), QStringLiteral("PC03")}},
            {QStringLiteral("Aula 2"), {QStringLiteral("PC04")}},
            {QStringLiteral("Aula vacía"), {}}};
}

// Simulated agents PC<primero>... in a process of their own; each command they obey is a line
// of their output ("PC01: OFF 1, off for 600 s", "PC01: LOGOUT ana", "PC01: MSG to ana: hola").
class Agentes
{
public:
    Agentes(quint16 puerto, int primero, int cuantos, int usuarios = 1)
    {
        const QString simulador = qEnvironmentVariable("PALVORIN_STAGE_DIR") + QStringLiteral("/palvorin-agent-sim");
        m_proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_proceso, &QProcess::readyReadStandardOutput, [this] {
            while (m_proceso.canReadLine())
                m_lineas << QString::fromUtf8(m_proceso.readLine()).trimmed();
        });
        m_proceso.start(simulador,
                        {QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                         QString::number(puerto), QStringLiteral("--pattern"), QStringLiteral("PC##"),
                         QStringLiteral("--first"), QString::number(primero), QStringLiteral("--agents"),
                         QString::number(cuantos), QStringLiteral("--users"), QString::number(usuarios),
                         QStringLiteral("--interval"), QStringLiteral("100"), QStringLiteral("--chat-rate"),
                         QStringLiteral("0"), QStringLiteral("--off-seconds"), QStringLiteral("600")});
        m_iniciado = m_proceso.waitForStarted(10000);
    }
    ~Agentes()
    {
        m_proceso.kill();
        m_proceso.waitForFinished(5000);
    }
    bool iniciado() const { return m_iniciado; }
    // The commands obeyed so far (lines naming a host), in order.
    QStringList ordenes() const
    {
        QStringList out;
        for (const QString &l : m_lineas)
            if (l.startsWith(u"PC"))
                out << l;
        return out;
    }

private:
    QProcess m_proceso;
    QStringList m_lineas;
    bool m_iniciado{false};
};

// Answers the next dialog of type D (the choice dialog by default), once it is shown
// modally, with the given steps, and closes it if they leave it open; counts the dialogs it
// answered.
template<typename D = TFrmOpen>
class Respondedor
{
public:
    using Pasos = std::function<void(D &)>;
    explicit Respondedor(Pasos pasos) : m_pasos{std::move(pasos)}
    {
        m_vigia.setInterval(10);
        QObject::connect(&m_vigia, &QTimer::timeout, [this] {
            auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
            if (!d || d == m_ultimo)
                return;
            m_ultimo = d;
            ++abiertos;
            m_pasos(*d);
            if (d->isVisible())
                static_cast<QDialog *>(d)->reject();
        });
        m_vigia.start();
    }
    int abiertos{0};

private:
    Pasos m_pasos;
    QTimer m_vigia;
    QPointer<D> m_ultimo;
};

// Intro on the first screen, then the row, then Intro on the second.
Respondedor<>::Pasos elegirEnSegunda(int fila)
{
    return [fila](TFrmOpen &d) {
        d.T_IntroClick();
        d.findChild<QTableWidget *>(QStringLiteral("StringGrid"))->setCurrentCell(fila, 0);
        d.T_IntroClick();
    };
}

// Logs in as the operator through the login dialog's widgets.
bool iniciarComo(ConsoleFixture &f, const QString &operador)
{
    TFrmAcceso &d = *f.acceso;
    d.show();
    d.findChild<QComboBox *>(QStringLiteral("cboConnectiontype"))->setCurrentIndex(TFrmAcceso::DatabaseFile);
    d.findChild<QComboBox *>(QStringLiteral("cboDatabases"))->setCurrentText(f.baseDeDatos());
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    d.findChild<QComboBox *>(QStringLiteral("cmb_user"))->setCurrentText(operador);
    d.findChild<QLineEdit *>(QStringLiteral("pass"))->setText(QString{});
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    return d.result() == QDialog::Accepted;
}

} // namespace

class tst_SupervisionActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void barrasYMenu();
    void apagarElegidos_data();
    void apagarElegidos();
    void apagarGrupoEsperaAlPuestoSinConexion();
    void cerrarSesionDelUsuarioElegido();
    void conversacionHastaElAgente();
    void permisos_data();
    void permisos();
    void encender_data();
    void encender();

private:
    // Starts the console (as ADMIN, or as an operator with the given shut-down permissions).
    void arrancar(const QString &operador = {}, bool apaga1 = true, bool apagaTodos = true);
    std::unique_ptr<Agentes> agentes(int primero, int cuantos, int usuarios = 1);
    // Waits until the workstations' agents are connected and have reported their sessions.
    bool conectados(const QStringList &hosts, int usuarios = 1);
    TFrmMain &v() { return *m_f->ventana; }
    SupervisionGrid &rejilla() { return *v().rejilla(); }
    void seleccionarNodo(int hijo);   // -1: the root
    // Selects the grid rows of these hosts.
    void seleccionar(const QStringList &hosts);
    TTareaCliente::CommandState estado(const QString &host);

    std::unique_ptr<ConsoleFixture> m_f;
};

void tst_SupervisionActions::init()
{
    if (!QFile::exists(qEnvironmentVariable("PALVORIN_STAGE_DIR") + QStringLiteral("/palvorin-agent-sim")))
        QSKIP("palvorin-agent-sim is not staged");
}

void tst_SupervisionActions::cleanup()
{
    m_f.reset();
}

void tst_SupervisionActions::arrancar(const QString &operador, bool apaga1, bool apagaTodos)
{
    m_f = std::make_unique<ConsoleFixture>(grupos());
    if (operador.isEmpty()) {
        QVERIFY(m_f->arrancar());
        v().lista()->setIntervaloPing(kCiclo);
        return;
    }
    {
        ConnectionParams params;
        params.backend = DbBackend::SQLite;
        params.databaseFile = m_f->baseDeDatos();
        DbConnection c;
        c.setParams(params);
        c.open();
        c.execute(QStringLiteral("INSERT INTO OPERADORES (NOMBRE, PASS, ACCESOQM, APAGA1, APAGATODOS) "
                                 "VALUES (:n, '', 1, :a, :t)"),
                  {{QStringLiteral("n"), operador}, {QStringLiteral("a"), int(apaga1)}, {QStringLiteral("t"), int(apagaTodos)}});
        c.close();
    }
    m_f->crear();
    m_f->ventana->setLogin([this, operador] { return iniciarComo(*m_f, operador); });
    QSignalSpy fin(m_f->ventana.get(), &TFrmMain::cargaTerminada);
    m_f->ventana->show();
    QVERIFY(fin.wait(20000));
    v().lista()->setIntervaloPing(kCiclo);
}

std::unique_ptr<Agentes> tst_SupervisionActions::agentes(int primero, int cuantos, int usuarios)
{
    auto a = std::make_unique<Agentes>(v().link()->SS.serverPort(), primero, cuantos, usuarios);
    return a->iniciado() ? std::move(a) : nullptr;
}

bool tst_SupervisionActions::conectados(const QStringList &hosts, int usuarios)
{
    const auto listos = [&] {
        const auto tabla = v().lista()->locked();
        for (const QString &host : hosts) {
            const TTareaCliente *e = tabla.findHost(host);
            if (!e || e->SinConexion || e->Usuarios.size() != usuarios)
                return false;
        }
        return true;
    };
    return QTest::qWaitFor(listos, 20000);
}

void tst_SupervisionActions::seleccionarNodo(int hijo)
{
    QTreeWidget *arbol = v().arbol(TFrmMain::kPaginaSupervision);
    QTreeWidgetItem *raiz = arbol->topLevelItem(0);
    arbol->setCurrentItem(hijo < 0 ? raiz : raiz->child(hijo));
}

void tst_SupervisionActions::seleccionar(const QStringList &hosts)
{
    QList<int> filas;
    {
        const auto tabla = v().lista()->locked();
        for (int r = 1; r <= rejilla().numeroPuestos(); ++r)
            if (hosts.contains(rejilla().entradaDeFila(tabla, r)->Host))
                filas << r;
    }
    QCOMPARE(filas.size(), hosts.size());
    for (int i = 0; i < filas.size(); ++i)
        rejilla().SelectCell(filas[i], i > 0);
}

TTareaCliente::CommandState tst_SupervisionActions::estado(const QString &host)
{
    const auto tabla = v().lista()->locked();
    return tabla.findHost(host)->EstadoComando;
}

// The six commands in the bars and the menu, and their offer following the selection.
void tst_SupervisionActions::barrasYMenu()
{
    arrancar();
    SupervisionActions &s = *v().supervision();
    ActionsPanel &panel = *v().panelAcciones();
    const QStringList claves{u"CerrarSesion"_s, u"IniciarConversacion"_s, u"EncenderEquipo"_s,
                             u"ApagarEquipo"_s, u"EncenderEquipos"_s, u"ApagarEquipos"_s};
    const QStringList barras{u"AccionesSesion"_s, u"AccionesEquipo"_s, u"AccionesGrupo"_s};
    for (int b = 0; b < 3; ++b) {
        QCOMPARE(panel.barra(b)->caption(), v().idioma()->text(barras[b]));
        QCOMPARE(panel.barra(b)->items().size(), 2);
    }
    QVERIFY(panel.barra(3)->isHidden());
    QStringList menu;
    for (QAction *a : s.JvContenidoPopupMenu()->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QStringList esperado;
    for (int i = 0; i < claves.size(); ++i) {
        QAction *item = s.item(Accion(i));
        QCOMPARE(panel.barra(i / 2)->items().at(i % 2), item);
        QCOMPARE(item->text(), v().idioma()->text(claves[i]));
        QVERIFY(!item->icon().isNull());
        esperado << item->text();
        if (i == 1 || i == 3)
            esperado << QStringLiteral("-");
    }
    QCOMPARE(menu, esperado);

    const auto mostradas = [&] {
        QString out;
        for (int i = 0; i < claves.size(); ++i) {
            const bool visible = s.item(Accion(i))->isVisible();
            if (visible != s.comandoMenu(Accion(i))->isEnabled())
                return QStringLiteral("menu differs at %1").arg(i);
            out += visible ? u'1' : u'0';
        }
        return out;
    };
    QCOMPARE(mostradas(), QStringLiteral("000011"));
    seleccionar({QStringLiteral("PC01")});
    QCOMPARE(mostradas(), QStringLiteral("001011"));
    // The agent connects and reports a session: the workstation timer's tick that sees the
    // session flag change updates the offer by itself.
    auto a = agentes(1, 1);
    QVERIFY(a);
    QVERIFY(conectados({QStringLiteral("PC01")}));
    v().link()->TimerPuestosTimer();
    QCOMPARE(mostradas(), QStringLiteral("111111"));
    seleccionar({QStringLiteral("PC01"), QStringLiteral("PC02")});
    QCOMPARE(mostradas(), QStringLiteral("001111"));
    seleccionar({QStringLiteral("PC02")});
    QCOMPARE(mostradas(), QStringLiteral("001011"));
    // A group whose view never had a workstation offers nothing; a move to Equipos and back
    // rebuilds the bars with the offer of the node shown.
    seleccionarNodo(2);
    QCOMPARE(mostradas(), QStringLiteral("000000"));
    seleccionarNodo(-1);
    v().EquiposClick();
    v().SupervisionClick();
    QCOMPARE(mostradas(), QStringLiteral("001011"));
}

void tst_SupervisionActions::apagarElegidos_data()
{
    QTest::addColumn<int>("modo");
    QTest::newRow("mode 0") << 0;
    QTest::newRow("mode 1") << 1;
}

// Two workstations chosen, one not connected: the dialog lists only the connected one and the
// order reaches only it, with the mode chosen.
void tst_SupervisionActions::apagarElegidos()
{
    QFETCH(int, modo);
    arrancar();
    auto a = agentes(1, 1);
    QVERIFY(a);
    QVERIFY(conectados({QStringLiteral("PC01")}));
    seleccionar({QStringLiteral("PC01"), QStringLiteral("PC02")});
    QString lista;
    Respondedor<> r{[&](TFrmOpen &d) {
        lista = d.findChild<QTableWidget *>(QStringLiteral("StringGrid"))->item(0, 0)->text();
        elegirEnSegunda(modo)(d);
    }};
    v().supervision()->item(Accion::ApagarEquipo)->trigger();
    QCOMPARE(r.abiertos, 1);
    QCOMPARE(lista, QStringLiteral("PC01"));
    QCOMPARE(estado(QStringLiteral("PC02")), TTareaCliente::CommandState::Ping);
    QTRY_COMPARE_WITH_TIMEOUT(a->ordenes(), QStringList{QStringLiteral("PC01: OFF %1, off for 600 s").arg(modo)},
                              10000);
}

// A group's shut-down reaches the connected workstations of the group at once, and one that
// connects only later when it does; the other group's workstation is left alone.
void tst_SupervisionActions::apagarGrupoEsperaAlPuestoSinConexion()
{
    arrancar();
    auto primeros = agentes(1, 2);
    auto otro = agentes(4, 1);
    QVERIFY(primeros && otro);
    QVERIFY(conectados({QStringLiteral("PC01"), QStringLiteral("PC02"), QStringLiteral("PC04")}));
    seleccionarNodo(0);
    QCOMPARE(v().nombreGrupoSeleccionado(), kAula1);
    Respondedor<> r{[](TFrmOpen &d) {
        d.findChild<QTableWidget *>(QStringLiteral("StringGrid"))->setCurrentCell(1, 0);
        d.T_IntroClick();   // one confirmation: the mode
    }};
    v().supervision()->item(Accion::ApagarEquipos)->trigger();
    QCOMPARE(r.abiertos, 1);
    QCOMPARE(estado(QStringLiteral("PC04")), TTareaCliente::CommandState::Ping);
    QCOMPARE(estado(QStringLiteral("PC03")), TTareaCliente::CommandState::ShutDown);
    const auto ordenadas = [](QStringList l) {
        l.sort();
        return l;
    };
    QTRY_COMPARE_WITH_TIMEOUT(ordenadas(primeros->ordenes()), (QStringList{QStringLiteral("PC01: OFF 1, off for 600 s"),
                                                                            QStringLiteral("PC02: OFF 1, off for 600 s")}),
                              10000);
    // PC03 stays silent past the missed-cycle limit; its order waits for it.
    const quint64 ciclos = v().lista()->pumpCycles();
    QTRY_VERIFY_WITH_TIMEOUT(v().lista()->pumpCycles() >= ciclos + 4 * (TTareaCliente::kMaxFailures + 2), 30000);
    QCOMPARE(estado(QStringLiteral("PC03")), TTareaCliente::CommandState::ShutDown);
    auto tarde = agentes(3, 1);
    QVERIFY(tarde);
    QTRY_COMPARE_WITH_TIMEOUT(tarde->ordenes(), QStringList{QStringLiteral("PC03: OFF 1, off for 600 s")}, 10000);
    QCOMPARE(estado(QStringLiteral("PC03")), TTareaCliente::CommandState::Ping);
    QCOMPARE(otro->ordenes(), QStringList{});
}

// On a workstation with two users, the log-off reaches the one chosen in the dialog.
void tst_SupervisionActions::cerrarSesionDelUsuarioElegido()
{
    arrancar();
    auto a = agentes(1, 1, 2);
    QVERIFY(a);
    QVERIFY(conectados({QStringLiteral("PC01")}, 2));
    const QStringList usuarios = [&] {
        const auto tabla = v().lista()->locked();
        return tabla.findHost(QStringLiteral("PC01"))->Usuarios;
    }();
    seleccionar({QStringLiteral("PC01")});
    QStringList filas;
    Respondedor<> r{[&](TFrmOpen &d) {
        d.T_IntroClick();
        const auto *lista = d.findChild<QTableWidget *>(QStringLiteral("StringGrid"));
        for (int i = 0; i < lista->rowCount(); ++i)
            filas << lista->item(i, 0)->text();
        d.findChild<QTableWidget *>(QStringLiteral("StringGrid"))->setCurrentCell(1, 0);
        d.T_IntroClick();
    }};
    v().supervision()->item(Accion::CerrarSesion)->trigger();
    QCOMPARE(r.abiertos, 1);
    QCOMPARE(filas, usuarios);
    QTRY_COMPARE_WITH_TIMEOUT(a->ordenes(), QStringList{QStringLiteral("PC01: LOGOUT ") + usuarios[1]}, 10000);
    // The other user's session goes on: the next report lists only that one.
    QVERIFY(conectados({QStringLiteral("PC01")}, 1));
    const auto tabla = v().lista()->locked();
    QCOMPARE(tabla.findHost(QStringLiteral("PC01"))->Usuarios, QStringList{usuarios[0]});
}

// A conversation started from the action opens its window; a line sent there reaches the
// agent, addressed to that user.
void tst_SupervisionActions::conversacionHastaElAgente()
{
    arrancar();
    auto a = agentes(1, 1, 2);
    QVERIFY(a);
    QVERIFY(conectados({QStringLiteral("PC01")}, 2));
    const auto [id, usuario] = [&] {
        const auto tabla = v().lista()->locked();
        const TTareaCliente *e = tabla.findHost(QStringLiteral("PC01"));
        return std::pair{e->IdPuesto, e->Usuarios.at(1)};
    }();
    seleccionar({QStringLiteral("PC01")});
    Respondedor<> r{elegirEnSegunda(1)};
    v().supervision()->item(Accion::IniciarConversacion)->trigger();
    QCOMPARE(r.abiertos, 1);
    TFrmMen *ventana = v().colaMensajes()->BuscarConversacion(id, usuario);
    QVERIFY(ventana);
    QVERIFY(ventana->isVisible());
    ventana->findChild<QPlainTextEdit *>(QStringLiteral("EditDown"))->setPlainText(QStringLiteral("¿Todo bien?"));
    QTest::mouseClick(ventana->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(a->ordenes(), QStringList{QStringLiteral("PC01: MSG to ") + usuario +
                                                        QStringLiteral(": ¿Todo bien?")},
                              10000);
}

void tst_SupervisionActions::permisos_data()
{
    QTest::addColumn<bool>("apaga1");
    QTest::addColumn<bool>("apagaTodos");
    QTest::addColumn<int>("accion");
    QTest::addColumn<bool>("permitida");
    QTest::newRow("selected, without APAGA1") << false << true << int(Accion::ApagarEquipo) << false;
    QTest::newRow("group, without APAGATODOS") << true << false << int(Accion::ApagarEquipos) << false;
    QTest::newRow("selected, with APAGA1 only") << true << false << int(Accion::ApagarEquipo) << true;
    QTest::newRow("group, with APAGATODOS only") << false << true << int(Accion::ApagarEquipos) << true;
}

// A refused check shows its message and nothing else: no dialog, no order in any entry.
void tst_SupervisionActions::permisos()
{
    QFETCH(bool, apaga1);
    QFETCH(bool, apagaTodos);
    QFETCH(int, accion);
    QFETCH(bool, permitida);
    arrancar(QStringLiteral("luis"), apaga1, apagaTodos);
    auto a = agentes(1, 1);
    QVERIFY(a);
    QVERIFY(conectados({QStringLiteral("PC01")}));
    seleccionar({QStringLiteral("PC01")});
    Respondedor<> r{[](TFrmOpen &d) { d.T_escClick(); }};
    m_f->mensajes.clear();
    v().supervision()->item(Accion(accion))->trigger();
    QCOMPARE(r.abiertos, permitida ? 1 : 0);
    const QString negativa = QStringLiteral("luis:\n\n") + v().idioma()->text(QStringLiteral("NoPermiso"));
    QCOMPARE(m_f->mensajes, permitida ? QStringList{} : QStringList{negativa});
    const auto tabla = v().lista()->locked();
    for (int i = 0; i < tabla.count(); ++i)
        QCOMPARE(tabla.at(i)->EstadoComando, TTareaCliente::CommandState::Ping);
}

void tst_SupervisionActions::encender_data()
{
    QTest::addColumn<int>("accion");
    QTest::addColumn<QString>("etiqueta");
    QTest::newRow("the focused workstation") << int(Accion::EncenderEquipo) << QStringLiteral("lbl_wol_one");
    QTest::newRow("the group") << int(Accion::EncenderEquipos) << QStringLiteral("lbl_wol");
}

// Powering on opens the wake-on-LAN dialog in power-on mode with its label; it is closed
// without starting, so that nothing is sent.
void tst_SupervisionActions::encender()
{
    QFETCH(int, accion);
    QFETCH(QString, etiqueta);
    arrancar();
    seleccionar({QStringLiteral("PC02")});
    QStringList visibles;
    WolWorker::Task tarea{WolWorker::Task::Learn};
    Respondedor<TFrmWol> r{[&](TFrmWol &d) {
        tarea = d.task();
        for (const QLabel *l : d.findChildren<QLabel *>(QRegularExpression(QStringLiteral("^lbl_"))))
            if (l->isVisible())
                visibles << l->objectName();
        d.BtnCancelClick();
    }};
    v().supervision()->item(Accion(accion))->trigger();
    QCOMPARE(r.abiertos, 1);
    QCOMPARE(tarea, WolWorker::Task::PowerOn);
    QCOMPARE(visibles, QStringList{etiqueta});
}

QTEST_MAIN(tst_SupervisionActions)
#include "tst_SupervisionActions.moc"
