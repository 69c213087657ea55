#include "AgentLinkFixture.h"

#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"
#include "agentlink/WorkstationMemoryStore.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A table over a fresh database and the agent link on 127.0.0.1, any free port.
struct Consola
{
    explicit Consola(const QStringList &hosts, int intervaloPing = ListaPuestos::kIntervaloPing)
    {
        for (const QString &host : hosts)
            db.add(host);
        lista = std::make_unique<ListaPuestos>(db);
        lista->setIntervaloPing(intervaloPing);
        lista->CargarPuestos(false);
        link = std::make_unique<AgentLink>(*lista);
        QVERIFY(link->activarServidor(QHostAddress::LocalHost, 0));
        repintados = std::make_unique<QSignalSpy>(lista.get(), &ListaPuestos::repintarFila);
    }

    quint16 puerto() const { return link->SS.serverPort(); }
    // The entry at position i; use it under leer() when agents may be talking.
    TTareaCliente &entrada(int i)
    {
        const auto tabla = lista->locked();
        return *tabla.at(i);
    }
    template<typename F>
    auto leer(F &&f)
    {
        const auto tabla = lista->locked();
        return f();
    }
    int repintadosDe(int fila) const { return int(repintados->count(QVariantList{fila})); }

    WorkstationMemoryStore db;
    std::unique_ptr<ListaPuestos> lista;
    std::unique_ptr<AgentLink> link;
    std::unique_ptr<QSignalSpy> repintados;
};

const QByteArray kInformeAna = "PC01\tx\tACK\tana\tWord\tC:\\w.exe\tDoc1\r";

// Sends the message until the reply differs from the given one; returns the new reply.
// Polling without pause sees every command, as each one lasts a whole pump cycle.
QByteArray siguienteRespuesta(AgenteDePrueba &agente, const QByteArray &mensaje, const QByteArray &actual)
{
    QDeadlineTimer plazo{30000};
    QByteArray respuesta;
    do {
        respuesta = agente.pedir(mensaje);
    } while (respuesta == actual && !plazo.hasExpired());
    return respuesta;
}

} // namespace

class tst_AgentLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void respuestaAntesDelPrimerCiclo();
    void informeDeSesionYRepintados();
    void sinRespuesta_data();
    void sinRespuesta();
    void apagadoUnCiclo();
    void ordenEsperaAlPuestoSinConexion();
    void dosLineasDeChatEnUnPeriodo();
    void lineaDeChatNoCancelaUnaOrden_data();
    void lineaDeChatNoCancelaUnaOrden();
    void lineasEscritasLleganEnOrden();
    void ciclosSinMensaje();
    void errorDeConexion();
    void errorSinMensajePrevio();
    void inundacion();
    void agenteWindows1252();
};

void tst_AgentLink::respuestaAntesDelPrimerCiclo()
{
    Consola c{{u"pc01"_s}};
    AgenteDePrueba agente{c.puerto()};
    QCOMPARE(agente.pedir("PC01\tx\tPING\t"), QByteArray("\r"));
    QCOMPARE(c.link->UltimoHost(), QStringLiteral("PC01"));
}

void tst_AgentLink::informeDeSesionYRepintados()
{
    Consola c{{u"otro"_s, u"pc01"_s}};
    QSignalSpy acciones{c.link.get(), &AgentLink::actualizarAccionesSupervision};
    AgenteDePrueba agente{c.puerto()};
    QCOMPARE(agente.pedir(kInformeAna), QByteArray("\r"));
    // Connected and new session lines: the row is repainted for each.
    QTRY_COMPARE_WITH_TIMEOUT(c.repintadosDe(2), 2, 30000);
    c.leer([&] {
        const TTareaCliente &e = c.entrada(1);
        QVERIFY(!e.SinConexion);
        QCOMPARE(e.Etiqueta, QStringLiteral("x"));
        QCOMPARE(e.Lineas, QStringList{u"ana\tWord\tC:\\w.exe\tDoc1"_s});
        QCOMPARE(e.Usuarios, QStringList{u"ana"_s});
        QVERIFY(e.Sesion);
        QCOMPARE(e.Fallos, 0);
    });

    // The same report again repaints nothing (a repaint would be queued before the reply).
    QCOMPARE(agente.pedir(kInformeAna), QByteArray("\r"));
    QTest::qWait(100);
    QCOMPARE(c.repintados->count(), 2);

    // The workstation timer repaints once for the session change, and only once.
    c.link->TimerPuestosTimer();
    QCOMPARE(c.repintadosDe(2), 3);
    QCOMPARE(acciones.count(), 1);
    c.link->TimerPuestosTimer();
    QCOMPARE(c.repintados->count(), 3);
    QCOMPARE(acciones.count(), 1);

    // Every user gone: the timer repaints again for the change back.
    QCOMPARE(agente.pedir("pc01\tx\tACK\t"), QByteArray("\r"));
    c.link->TimerPuestosTimer();
    QTRY_COMPARE_WITH_TIMEOUT(c.repintadosDe(2), 5, 30000);
    QCOMPARE(acciones.count(), 2);
}

void tst_AgentLink::sinRespuesta_data()
{
    QTest::addColumn<QByteArray>("mensaje");
    QTest::newRow("unknown host") << QByteArray("PC99\tx\tPING\t");
    QTest::newRow("no TAB") << QByteArray("PC01");
    QTest::newRow("blank") << QByteArray(" \r\n");
    QTest::newRow("host with a blank") << QByteArray(" PC01\tx\tPING\t");
}

void tst_AgentLink::sinRespuesta()
{
    QFETCH(QByteArray, mensaje);
    Consola c{{u"pc01"_s}};
    AgenteDePrueba agente{c.puerto()};
    agente.enviar(mensaje);
    QTRY_COMPARE_WITH_TIMEOUT(c.link->SS.messages(), quint64(1), 30000);
    // Still open, and the first reply that arrives is the next message's.
    QCOMPARE(agente.pedir("PC01\tx\tPING\t"), QByteArray("\r"));
    QVERIFY(!agente.hayDatos());
    QCOMPARE(c.link->SS.messages(), quint64(2));
}

void tst_AgentLink::apagadoUnCiclo()
{
    Consola c{{u"pc01"_s}};
    AgenteDePrueba agente{c.puerto()};
    const QByteArray ping = "PC01\tx\tPING\t";
    c.lista->IniciarBombas();
    QCOMPARE(siguienteRespuesta(agente, ping, "\r"), QByteArray("PING\t\r"));
    c.lista->ApagarElegidos({{QStringLiteral("pc01"), 0, {}}}, 1);
    QCOMPARE(siguienteRespuesta(agente, ping, "PING\t\r"), QByteArray("OFF\t1\r"));
    QCOMPARE(siguienteRespuesta(agente, ping, "OFF\t1\r"), QByteArray("PING\t\r"));
}

// An order for a workstation whose agent is away waits in its entry through any number of
// cycles and reaches the agent with its first message, once.
void tst_AgentLink::ordenEsperaAlPuestoSinConexion()
{
    Consola c{{u"pc01"_s}, 10};
    c.lista->ApagarElegidos({{QStringLiteral("pc01"), 0, {}}}, 1);
    c.lista->IniciarBombas();
    QTRY_VERIFY_WITH_TIMEOUT(c.lista->pumpCycles() >= 2 * TTareaCliente::kMaxFailures, 30000);
    QVERIFY(c.leer([&] { return c.entrada(0).SinConexion; }));
    AgenteDePrueba agente{c.puerto()};
    QCOMPARE(agente.pedir("PC01\tx\tPING\t"), QByteArray("OFF\t1\r"));
    QCOMPARE(agente.pedir("PC01\tx\tPING\t"), QByteArray("PING\t\r"));
}

void tst_AgentLink::dosLineasDeChatEnUnPeriodo()
{
    Consola c{{u"pc01"_s, u"pc02"_s}};
    QSignalSpy recibidos{c.link.get(), &AgentLink::mensajeRecibido};
    AgenteDePrueba agente{c.puerto()};
    AgenteDePrueba otro{c.puerto()};
    agente.pedir("PC01\tx\tMSG\tana\thola");
    otro.pedir("PC02\tx\tMSG\tluis\tbuenas");
    agente.pedir("PC01\tx\tMSG\teva\tadiós\ty más");
    agente.pedir("PC01\tx\tMSG\tana\thola");
    c.link->TimerPuestosTimer();
    // Every line, in the order each workstation sent them, each under its own user.
    const int id1 = c.leer([&] { return c.entrada(0).IdPuesto; });
    const int id2 = c.leer([&] { return c.entrada(1).IdPuesto; });
    QCOMPARE(recibidos.count(), 4);
    QCOMPARE(recibidos.at(0), (QVariantList{id1, u"pc01"_s, u"ana"_s, u"hola"_s}));
    QCOMPARE(recibidos.at(1), (QVariantList{id1, u"pc01"_s, u"eva"_s, u"adiós\ty más"_qs}));
    QCOMPARE(recibidos.at(2), (QVariantList{id1, u"pc01"_s, u"ana"_s, u"hola"_s}));
    QCOMPARE(recibidos.at(3), (QVariantList{id2, u"pc02"_s, u"luis"_s, u"buenas"_s}));
    c.link->TimerPuestosTimer();
    QCOMPARE(recibidos.count(), 4);
}

void tst_AgentLink::lineaDeChatNoCancelaUnaOrden_data()
{
    QTest::addColumn<bool>("apagar");
    QTest::addColumn<QByteArray>("orden");
    QTest::newRow("shut down") << true << QByteArray("OFF\t1\r");
    QTest::newRow("log off") << false << QByteArray("LOGOUT\tana\r");
}

// An order given before the pump's next cycle survives a chat line that arrives meanwhile.
void tst_AgentLink::lineaDeChatNoCancelaUnaOrden()
{
    QFETCH(bool, apagar);
    QFETCH(QByteArray, orden);
    Consola c{{u"pc01"_s}, 50};
    AgenteDePrueba agente{c.puerto()};
    QCOMPARE(agente.pedir(kInformeAna), QByteArray("\r"));
    const PuestosElegidos elegido{{QStringLiteral("pc01"), 0, {}}};
    if (apagar)
        c.lista->ApagarElegidos(elegido, 1);
    else
        c.lista->CerrarSesionElegidos(elegido, 0);
    QCOMPARE(agente.pedir("PC01\tx\tMSG\tana\tespera, que guardo"), QByteArray("\r"));
    c.lista->IniciarBombas();
    QCOMPARE(siguienteRespuesta(agente, "PC01\tx\tPING\t", "\r"), orden);
    QSignalSpy recibidos{c.link.get(), &AgentLink::mensajeRecibido};
    c.link->TimerPuestosTimer();
    QCOMPARE(recibidos.count(), 1);
}

// Lines written faster than the pump's cycle all reach the agent, in order, once each, each
// to the user its conversation names; a cycle in which the agent sends nothing skips none.
void tst_AgentLink::lineasEscritasLleganEnOrden()
{
    Consola c{{u"pc01"_s}, 20};
    // Each line is reported once, when a reply first carries it (to the main thread).
    QObject receptor;
    QStringList entregados;
    QObject::connect(c.link.get(), &AgentLink::mensajeEntregado, &receptor,
                     [&](int, const QString &host, const QString &usuario, const QString &texto) {
                         entregados << host + u' ' + usuario + u' ' + texto;
                     });
    AgenteDePrueba agente{c.puerto()};
    QCOMPARE(agente.pedir(kInformeAna), QByteArray("\r"));
    c.lista->EncolarMensaje(QStringLiteral("uno"), QStringLiteral("pc01"), QStringLiteral("ana"));
    c.lista->EncolarMensaje(QStringLiteral("dos"), QStringLiteral("pc01"), QStringLiteral("eva"));
    c.lista->EncolarMensaje(QStringLiteral("tres"), QStringLiteral("pc01"), QStringLiteral("ana"));
    c.lista->IniciarBombas();
    // Let cycles pass unanswered (fewer than would mark it silent) before the agent speaks.
    QTRY_VERIFY_WITH_TIMEOUT(c.lista->pumpCycles() >= 3, 30000);
    // Each line is carried once: the replies between them are pings.
    QList<QByteArray> lineas;
    QDeadlineTimer plazo{30000};
    while (!plazo.hasExpired() && lineas.size() < 3) {
        const QByteArray respuesta = agente.pedir("PC01\tx\tPING\t");
        if (respuesta != "PING\t\r")
            lineas << respuesta;
        QCoreApplication::processEvents();   // repaints a pump may wait for
    }
    QCOMPARE(lineas, (QList<QByteArray>{"MSG\tana\tuno\r", "MSG\teva\tdos\r", "MSG\tana\ttres\r"}));
    QCOMPARE(agente.pedir("PC01\tx\tPING\t"), QByteArray("PING\t\r"));
    QTRY_COMPARE_WITH_TIMEOUT(entregados, (QStringList{u"pc01 ana uno"_s, u"pc01 eva dos"_s, u"pc01 ana tres"_s}), 30000);
}

void tst_AgentLink::ciclosSinMensaje()
{
    Consola c{{u"pc01"_s}, 40};
    AgenteDePrueba agente{c.puerto()};
    agente.pedir("PC01\tx\tPING\t");
    c.lista->IniciarBombas();
    QTRY_VERIFY_WITH_TIMEOUT(c.leer([&] { return c.entrada(0).SinConexion; }), 30000);
    // Marked on the sixth missed cycle, not before.
    QVERIFY(c.leer([&] { return c.entrada(0).Fallos; }) >= 6);
    QTRY_VERIFY_WITH_TIMEOUT(c.repintadosDe(1) >= 3, 30000);   // connect, then every silent cycle

    c.repintados->clear();
    QCOMPARE(agente.pedir("PC01\tx\tPING\t"), QByteArray("PING\t\r"));
    QVERIFY(!c.leer([&] { return c.entrada(0).SinConexion; }));
    QTRY_VERIFY_WITH_TIMEOUT(c.repintadosDe(1) >= 1, 30000);
}

void tst_AgentLink::errorDeConexion()
{
    Consola c{{u"pc01"_s, u"pc02"_s}};
    AgenteDePrueba a{c.puerto()};
    AgenteDePrueba b{c.puerto()};
    a.pedir("PC01\tx\tPING\t");
    b.pedir("PC02\tx\tPING\t");
    QCOMPARE(c.link->UltimoHost(), QStringLiteral("PC02"));

    // An orderly close changes nothing.
    b.cerrar();
    QTRY_COMPARE_WITH_TIMEOUT(c.link->SS.connections(), 1, 30000);
    QVERIFY(!c.leer([&] { return c.entrada(1).SinConexion; }));

    // A reset marks the workstation of that connection, not that of the last message.
    AgenteDePrueba d{c.puerto()};
    d.pedir("PC02\tx\tPING\t");
    a.reiniciar();
    QTRY_VERIFY_WITH_TIMEOUT(c.leer([&] { return c.entrada(0).SinConexion; }), 30000);
    QVERIFY(!c.leer([&] { return c.entrada(1).SinConexion; }));
    QTRY_VERIFY_WITH_TIMEOUT(c.repintadosDe(1) >= 2, 30000);
}

void tst_AgentLink::errorSinMensajePrevio()
{
    // A connection that failed before any matched message is known by its peer's name.
    const QString nombre = QHostInfo::fromName(QStringLiteral("127.0.0.1")).hostName();
    if (nombre.isEmpty() || nombre == QLatin1String("127.0.0.1"))
        QSKIP("127.0.0.1 has no name here");
    Consola c{{nombre}};
    AgenteDePrueba conocido{c.puerto()};
    conocido.pedir(nombre.toUtf8() + "\tx\tPING\t");
    QVERIFY(!c.leer([&] { return c.entrada(0).SinConexion; }));
    AgenteDePrueba mudo{c.puerto()};
    QTRY_COMPARE_WITH_TIMEOUT(c.link->SS.connections(), 2, 30000);
    mudo.reiniciar();
    QTRY_VERIFY_WITH_TIMEOUT(c.leer([&] { return c.entrada(0).SinConexion; }), 30000);
}

void tst_AgentLink::inundacion()
{
    // One burst far beyond what a read keeps: one message, one reply, and the rest dropped.
    Consola c{{u"pc01"_s}};
    AgenteDePrueba agente{c.puerto()};
    agente.enviar("PC01\tx\tPING\t" + QByteArray(256 * 1024, 'A'));
    QCOMPARE(agente.respuesta(), QByteArray("\r"));
    c.leer([&] { QVERIFY(c.entrada(0).Respuesta.size() <= AgentServer::kMaxRead); });
    // Whatever was left of the burst matches nothing; the connection still works.
    QTRY_VERIFY_WITH_TIMEOUT(agente.pedir("PC01\tx\tPING\t") == QByteArray("\r"), 30000);
}

void tst_AgentLink::agenteWindows1252()
{
    Consola c{{u"pc01"_s}};
    AgenteDePrueba agente{c.puerto()};
    QCOMPARE(agente.pedir("PC01\tx\tACK\tJos\xe9\tWord\tC:\\w.exe\tA\xf1o 2009\r"), QByteArray("\r"));
    c.leer([&] {
        QCOMPARE(c.entrada(0).Usuarios, QStringList{u"José"_qs});
        QCOMPARE(c.entrada(0).Lineas, QStringList{u"José\tWord\tC:\\w.exe\tAño 2009"_qs});
    });
    c.lista->CerrarSesionElegidos({{QStringLiteral("pc01"), 0, {}}}, 0);
    c.lista->IniciarBombas();
    // The first cycle builds the command; the reply speaks the agent's encoding.
    QCOMPARE(siguienteRespuesta(agente, "PC01\tx\tPING\t\xff", "\r"), QByteArray("LOGOUT\tJos\xe9\r"));
}

QTEST_GUILESS_MAIN(tst_AgentLink)
#include "tst_AgentLink.moc"
