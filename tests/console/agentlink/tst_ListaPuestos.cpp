/*
 * Exercises ListaPuestos, the table of TTareaCliente entries filled from a WorkstationMemoryStore,
 * together with each entry's queue of orders for its agent. Each test fills an in-memory store,
 * wraps it in a ListaPuestos and reads entries through the view from locked(). That view is taken
 * before entries exist and still shows the ones added later. Loading copies each row's host, id,
 * group and volume into an entry, and the list then numbers, sorts, regroups and sends orders to
 * those entries. runCycle and takeSentMessage stand in for the pump turns and the agent replies
 * that carry each Comando, and the last test runs real pumps to check that a removed entry is
 * destroyed.
 */
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"
#include "agentlink/WorkstationMemoryStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot of
// the same name.
class tst_ListaPuestos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anadirPuesto();
    void cargarPuestos();
    void quitarYRenumerar();
    void guardarEstadoPuesto();
    void ordenarPuestos();
    void grupos();
    void acciones();
    void ordenesEsperanAlAgente_data();
    void ordenesEsperanAlAgente();
    void bombaDetenidaNoConstruyeNada();
};

void tst_ListaPuestos::anadirPuesto()
{
    WorkstationMemoryStore db;
    const int id = db.add(QStringLiteral("pc01"), QStringLiteral("Aula 1"), 7);
    db.add(QStringLiteral("huerfano"));
    // The view is obtained while the table is empty and is read after the adds below, so it
    // reflects the live table rather than a copy.
    ListaPuestos lista{db};
    const auto v = lista.locked();

    // A host with no store row adds nothing, so the count is still 0 after both calls.
    lista.AnadirPuesto(QStringLiteral("nadie"), true);
    lista.AnadirPuesto(QStringLiteral("PC01"), true);   // the row's host is compared exactly
    QCOMPARE(lista.count(), 0);

    // With false the new entry's pump is not started, which the pumpActive check below confirms.
    lista.AnadirPuesto(QStringLiteral("pc01"), false);
    lista.AnadirPuesto(QStringLiteral("huerfano"), false);
    QCOMPARE(lista.count(), 2);
    const TTareaCliente &e = *v.at(0);
    QCOMPARE(e.Host, QStringLiteral("pc01"));
    QCOMPARE(e.IdPuesto, id);
    QCOMPARE(e.Volumen, 7);
    QCOMPARE(e.NombreGrupo, QStringLiteral("Aula 1"));
    // A new entry starts marked offline, with no session, chat lines, users or pending command.
    QVERIFY(e.SinConexion);
    QVERIFY(!e.Sesion && !e.SesionPintada && e.Lineas.isEmpty() && e.Usuarios.isEmpty());
    QVERIFY(e.Comando.isEmpty());
    QCOMPARE(int(e.EstadoComando), 0);
    // Fila is 1-based and follows table order, so the second entry, whose store row has no group,
    // gets Fila 2 and an empty NombreGrupo.
    QCOMPARE(e.Fila, 1);
    QVERIFY(!e.pumpActive());
    QCOMPARE(v.at(1)->NombreGrupo, QString());
    QCOMPARE(v.at(1)->Fila, 2);

    // findHost ignores case, so Pc01 finds pc01, while findHostExact does not; findId looks an
    // entry up by the id that add returned.
    QCOMPARE(v.findHost(QStringLiteral("Pc01")), v.at(0));
    QCOMPARE(v.findHostExact(QStringLiteral("Pc01")), nullptr);
    QCOMPARE(v.findId(id), v.at(0));
}

void tst_ListaPuestos::cargarPuestos()
{
    WorkstationMemoryStore db;
    db.add(QStringLiteral("b"), QStringLiteral("Sala"));
    db.add(QStringLiteral("a"));
    db.add(QStringLiteral("c"), QStringLiteral("Sala"));
    db.add(QStringLiteral("a"), QStringLiteral("Sala"), 9);   // a second row with a's host
    ListaPuestos lista{db};
    const auto v = lista.locked();
    // CargarPuestos loads every store row in insertion order, including the repeated host.
    lista.CargarPuestos(false);
    QCOMPARE(lista.count(), 4);
    QStringList hosts;
    for (int i = 0; i < lista.count(); ++i) {
        hosts << v.at(i)->Host;
        QCOMPARE(v.at(i)->Fila, i + 1);
        QVERIFY(!v.at(i)->pumpActive());
    }
    QCOMPARE(hosts, (QStringList{u"b"_s, u"a"_s, u"c"_s, u"a"_s}));
    QCOMPARE(v.at(2)->NombreGrupo, QStringLiteral("Sala"));
    // Every row with a host gets the values of the first one, as a search by host finds.
    QCOMPARE(v.at(3)->IdPuesto, v.at(1)->IdPuesto);
    // The fourth entry comes from the a row added with Sala and volume 9, yet it carries the first
    // a row's empty group and volume 0.
    QCOMPARE(v.at(3)->NombreGrupo, QString());
    QCOMPARE(v.at(3)->Volumen, 0);
    // Even so, each row keeps its own entry object.
    QVERIFY(v.at(3) != v.at(1));
    // IniciarBombas starts the pumps that CargarPuestos(false) left stopped.
    lista.IniciarBombas();
    QVERIFY(v.at(0)->pumpActive() && v.at(2)->pumpActive());
}

void tst_ListaPuestos::quitarYRenumerar()
{
    WorkstationMemoryStore db;
    for (const char *host : {"a", "b", "c"})
        db.add(QString::fromLatin1(host));
    ListaPuestos lista{db};
    const auto v = lista.locked();
    lista.CargarPuestos(true);
    // QuitarPuesto does not renumber, so b and c keep Fila 2 and 3 until RenumerarPuestos assigns
    // 1 and 2 from the new order.
    lista.QuitarPuesto(v.at(0));
    QCOMPARE(lista.count(), 2);
    QCOMPARE(v.at(0)->Fila, 2);
    QCOMPARE(v.at(1)->Fila, 3);
    // The removed host is gone even for the case-insensitive search.
    QCOMPARE(v.findHost(QStringLiteral("A")), nullptr);
    lista.RenumerarPuestos();
    QCOMPARE(v.at(0)->Fila, 1);
    QCOMPARE(v.at(1)->Fila, 2);
}

void tst_ListaPuestos::guardarEstadoPuesto()
{
    WorkstationMemoryStore db;
    const int id = db.add(QStringLiteral("pc01"));
    ListaPuestos lista{db};
    const auto v = lista.locked();
    lista.AnadirPuesto(QStringLiteral("pc01"), false);
    TTareaCliente *e = v.at(0);
    e->Volumen = 30000;
    // GuardarEstadoPuesto writes Volumen and SinConexion to the store row with the entry's
    // IdPuesto; the second call shows that the row is overwritten each time.
    lista.GuardarEstadoPuesto(e);
    QVERIFY(db.saved(id) && db.saved(id)->disconnected);
    QCOMPARE(db.saved(id)->volume, 30000);
    e->SinConexion = false;
    lista.GuardarEstadoPuesto(e);
    QVERIFY(!db.saved(id)->disconnected);
}

void tst_ListaPuestos::ordenarPuestos()
{
    WorkstationMemoryStore db;
    for (const char *host : {"beta", "Zeta", "alfa", "ALFA"})
        db.add(QString::fromLatin1(host));
    ListaPuestos lista{db};
    const auto v = lista.locked();
    lista.CargarPuestos(false);
    const auto hosts = [&] {
        QStringList h;
        for (int i = 0; i < lista.count(); ++i)
            h << v.at(i)->Host;
        return h;
    };
    // Ascending order compares case-sensitively, with upper case first: ALFA, Zeta, alfa, beta.
    // Passing false gives the exact reverse.
    lista.OrdenarPuestos(true);
    QCOMPARE(hosts(), (QStringList{u"ALFA"_s, u"Zeta"_s, u"alfa"_s, u"beta"_s}));
    lista.OrdenarPuestos(false);
    QCOMPARE(hosts(), (QStringList{u"beta"_s, u"alfa"_s, u"Zeta"_s, u"ALFA"_s}));
    // Hosts that differ only in case: the agent link takes the first in table order.
    QCOMPARE(v.findHost(QStringLiteral("alfa"))->Host, QStringLiteral("alfa"));
    // Once ALFA is back ahead of alfa, the same case-insensitive search returns ALFA.
    lista.OrdenarPuestos(true);
    QCOMPARE(v.findHost(QStringLiteral("alfa"))->Host, QStringLiteral("ALFA"));
}

void tst_ListaPuestos::grupos()
{
    WorkstationMemoryStore db;
    db.add(QStringLiteral("a"), QStringLiteral("Aula"));
    const int idB = db.add(QStringLiteral("b"), QStringLiteral("Aula"));
    db.add(QStringLiteral("c"));
    ListaPuestos lista{db};
    const auto v = lista.locked();
    lista.CargarPuestos(false);
    // Every entry whose NombreGrupo matches is renamed; the ungrouped c is left alone.
    lista.RenombrarGrupo(QStringLiteral("Aula"), QStringLiteral("Laboratorio"));
    QCOMPARE(v.at(0)->NombreGrupo, QStringLiteral("Laboratorio"));
    QCOMPARE(v.at(2)->NombreGrupo, QString());
    // AsignarGrupo targets a single entry by store id; an empty name ungroups only b.
    lista.AsignarGrupo(idB, QString());
    QCOMPARE(v.at(1)->NombreGrupo, QString());
    // BorrarGrupo clears the name from the entries that still carry it.
    lista.BorrarGrupo(QStringLiteral("Laboratorio"));
    QCOMPARE(v.at(0)->NombreGrupo, QString());
}

void tst_ListaPuestos::acciones()
{
    WorkstationMemoryStore db;
    db.add(QStringLiteral("pc01"));
    db.add(QStringLiteral("pc02"));
    ListaPuestos lista{db};
    const auto v = lista.locked();
    lista.CargarPuestos(false);
    TTareaCliente &a = *v.at(0);
    TTareaCliente &b = *v.at(1);
    // Only ana and luis are listed; marta, written to below, is not.
    a.Usuarios = QStringList{u"ana"_s, u"luis"_s};

    // Chat lines: exact host; each line goes to the user its conversation names, even one
    // the last report does not list, and a second line waits behind the first.
    lista.EncolarMensaje(QStringLiteral("hola"), QStringLiteral("PC01"), QStringLiteral("ana"));
    // An EstadoComando of 0 and an empty MensajesSalientes show that the line was dropped, not
    // held.
    QCOMPARE(int(a.EstadoComando), 0);
    QVERIFY(a.MensajesSalientes.empty());
    lista.EncolarMensaje(QStringLiteral("hola"), QStringLiteral("pc01"), QStringLiteral("luis"));
    // The first accepted line switches the entry to Message; the line to marta then waits behind
    // it.
    QCOMPARE(int(a.EstadoComando), int(TTareaCliente::CommandState::Message));
    lista.EncolarMensaje(QStringLiteral("sigues?"), QStringLiteral("pc01"), QStringLiteral("marta"));
    // Each runCycle puts the head of the queue into Comando as MSG, user and text separated by
    // tabs, and takeSentMessage plays the reply that carries it so the next line can move up.
    a.runCycle();
    QCOMPARE(a.Comando, QStringLiteral("MSG\tluis\thola"));
    a.takeSentMessage();
    a.runCycle();
    QCOMPARE(a.Comando, QStringLiteral("MSG\tmarta\tsigues?"));
    a.takeSentMessage();
    // Once the queue is empty the state drops back to 0.
    QCOMPARE(int(a.EstadoComando), 0);

    // A line written while a log-off waits leaves the log-off and its user alone.
    a.UsuarioDestino = QStringLiteral("ana");
    // Set directly to stand for a log-off that is already pending.
    a.EstadoComando = TTareaCliente::CommandState::LogOff;
    lista.EncolarMensaje(QStringLiteral("adiós"), QStringLiteral("pc01"), QStringLiteral("luis"));
    QCOMPARE(int(a.EstadoComando), int(TTareaCliente::CommandState::LogOff));
    QCOMPARE(a.UsuarioDestino, QStringLiteral("ana"));
    // The pending log-off goes out first as LOGOUT plus user, and the written line follows on the
    // next cycle.
    a.runCycle();
    QCOMPARE(a.Comando, QStringLiteral("LOGOUT\tana"));
    a.takeSentMessage();
    a.runCycle();
    QCOMPARE(a.Comando, u"MSG\tluis\tadiós"_qs);
    a.takeSentMessage();
    // Ping compares equal to 0 in these checks (see b further down), so this returns a to the idle
    // state.
    a.EstadoComando = TTareaCliente::CommandState::Ping;

    // Log-off: a user row the workstation lacks leaves it unchanged; bad positions too.
    const PuestosElegidos elegidos{{QStringLiteral("pc01"), 0, {}}, {QStringLiteral("pc02"), 1, {}},
                                   {QStringLiteral("fuera"), 7, {}}};
    // The second argument indexes each entry's Usuarios: 1 selects luis on pc01, and pc02, which
    // has no users, is untouched. The row for the unknown host fuera at 7 also changes nothing.
    lista.CerrarSesionElegidos(elegidos, 1);
    QCOMPARE(int(a.EstadoComando), int(TTareaCliente::CommandState::LogOff));
    QCOMPARE(a.UsuarioDestino, QStringLiteral("luis"));
    QCOMPARE(int(b.EstadoComando), 0);

    // The shut-down replaces a's pending log-off and stores the mode argument in ModoApagado on
    // every listed entry.
    lista.ApagarElegidos(elegidos, 1);
    QCOMPARE(int(a.EstadoComando), int(TTareaCliente::CommandState::ShutDown));
    QCOMPARE(int(b.EstadoComando), int(TTareaCliente::CommandState::ShutDown));
    QCOMPARE(b.ModoApagado, 1);

    // A group's shut-down reaches its entries only; no name reaches every entry.
    a.EstadoComando = b.EstadoComando = TTareaCliente::CommandState::Ping;
    a.NombreGrupo = QStringLiteral("Aula 1");
    // Only entries whose NombreGrupo is Aula 1 are reached, so b stays idle.
    lista.ApagarGrupo(QStringLiteral("Aula 1"), 0);
    QCOMPARE(int(a.EstadoComando), int(TTareaCliente::CommandState::ShutDown));
    QCOMPARE(a.ModoApagado, 0);
    QCOMPARE(int(b.EstadoComando), 0);
    lista.ApagarGrupo(QString(), 1);
    QCOMPARE(int(b.EstadoComando), int(TTareaCliente::CommandState::ShutDown));
    // a, already shutting down with mode 0, is reached again and takes mode 1.
    QCOMPARE(a.ModoApagado, 1);
}

void tst_ListaPuestos::ordenesEsperanAlAgente_data()
{
    // Steps: "apagar M", "cerrar USER", "msg USER TEXT" order or write; "ciclo" runs a pump
    // cycle; "llevar" is a reply, whose Comando is noted before it is carried.
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<QStringList>("llevados");
    const auto pasos = [](const char *texto) { return QString::fromUtf8(texto).split(u','); };
    // Eight cycles pass without a reply and OFF is still the Comando at the first llevar; only
    // after it is carried does the next cycle fall back to PING with an empty argument.
    QTest::newRow("waits through silent cycles")
        << pasos("apagar 1,ciclo,ciclo,ciclo,ciclo,ciclo,ciclo,ciclo,ciclo,llevar,ciclo,llevar")
        << QStringList{u"OFF\t1"_s, u"PING\t"_s};
    // A second reply with no cycle in between already sees PING, so the order goes out only once.
    QTest::newRow("carried once")
        << pasos("apagar 0,ciclo,llevar,llevar,ciclo,llevar") << QStringList{u"OFF\t0"_s, u"PING\t"_s, u"PING\t"_s};
    // The repeated cerrar ana adds nothing, so ana and luis each go out once, in the order given.
    QTest::newRow("two users logged off in turn")
        << pasos("cerrar ana,cerrar luis,cerrar ana,ciclo,ciclo,llevar,ciclo,llevar,ciclo,llevar")
        << QStringList{u"LOGOUT\tana"_s, u"LOGOUT\tluis"_s, u"PING\t"_s};
    // A shut-down ordered after two log-offs drops both of them.
    QTest::newRow("shut-down replaces a log-off")
        << pasos("cerrar ana,cerrar luis,apagar 1,ciclo,llevar,ciclo,llevar") << QStringList{u"OFF\t1"_s, u"PING\t"_s};
    // A log-off ordered after a shut-down is dropped.
    QTest::newRow("log-off leaves a shut-down")
        << pasos("apagar 1,cerrar ana,ciclo,llevar,ciclo,llevar") << QStringList{u"OFF\t1"_s, u"PING\t"_s};
    // The reply still carries the OFF 0 already in Comando, and the new mode follows on the next
    // cycle.
    QTest::newRow("new mode while the old is offered")
        << pasos("apagar 0,ciclo,apagar 1,llevar,ciclo,llevar,ciclo,llevar")
        << QStringList{u"OFF\t0"_s, u"OFF\t1"_s, u"PING\t"_s};
    QTest::newRow("shut-down while a log-off is offered")
        << pasos("cerrar ana,ciclo,apagar 1,llevar,ciclo,llevar,ciclo,llevar")
        << QStringList{u"LOGOUT\tana"_s, u"OFF\t1"_s, u"PING\t"_s};
    // The chat line was written first but goes out after the order.
    QTest::newRow("written line waits behind the order")
        << pasos("msg ana hola,apagar 1,ciclo,llevar,ciclo,llevar,ciclo,llevar")
        << QStringList{u"OFF\t1"_s, u"MSG\tana\thola"_s, u"PING\t"_s};
    // A log-off ordered while a line sits in Comando waits for the next cycle.
    QTest::newRow("order while a line is offered")
        << pasos("msg ana hola,ciclo,cerrar ana,llevar,ciclo,llevar,ciclo,llevar")
        << QStringList{u"MSG\tana\thola"_s, u"LOGOUT\tana"_s, u"PING\t"_s};
}

// An order stays in the entry until a reply carries it, however many cycles pass, and is
// carried once; orders given meanwhile are neither lost nor mixed up.
void tst_ListaPuestos::ordenesEsperanAlAgente()
{
    QFETCH(QStringList, pasos);
    QFETCH(QStringList, llevados);
    // A bare entry, with no list or store, is enough to drive orders and cycles directly.
    TTareaCliente e;
    QStringList vistos;
    for (const QString &paso : std::as_const(pasos)) {
        const QStringList p = paso.split(u' ');
        if (p[0] == u"apagar")
            e.orderShutDown(p[1].toInt());
        else if (p[0] == u"cerrar")
            e.orderLogOff(p[1]);
        else if (p[0] == u"msg")
            e.encolarMensaje(p[1], p[2]);
        else if (p[0] == u"ciclo")
            e.runCycle();
        else {
            // Comando is read before takeSentMessage, because taking the message moves the entry
            // on.
            vistos << e.Comando;
            e.takeSentMessage();
        }
    }
    QCOMPARE(vistos, llevados);
}

void tst_ListaPuestos::bombaDetenidaNoConstruyeNada()
{
    WorkstationMemoryStore db;
    db.add(QStringLiteral("a"));
    db.add(QStringLiteral("b"));
    ListaPuestos lista{db};
    // Set before CargarPuestos(true) starts the pumps.
    lista.setIntervaloPing(5);
    // The spy records repintarFila with the row number as its only argument, which is why entries
    // are compared with QVariantList{1}.
    QSignalSpy repintados{&lista, &ListaPuestos::repintarFila};
    lista.CargarPuestos(true);
    // The weak reference can show that the entry object itself has been destroyed, which the raw
    // pointer a cannot.
    std::weak_ptr<TTareaCliente> quitada;
    TTareaCliente *a = nullptr;
    {
        const auto tabla = lista.locked();
        a = tabla.at(0);
        quitada = a->weak_from_this();
    }
    // Both go silent and get repainted every cycle; after removal only b is.
    QTRY_VERIFY_WITH_TIMEOUT(repintados.contains(QVariantList{1}) && repintados.contains(QVariantList{2}), 30000);
    lista.QuitarPuesto(a);   // still in the table: nothing else removes it
    QTRY_VERIFY_WITH_TIMEOUT(quitada.expired(), 30000);
    // QuitarPuesto does not renumber, so b stays row 2 and any repaint of row 1 after the spy is
    // cleared could only come from the removed entry.
    repintados.clear();
    QTRY_VERIFY_WITH_TIMEOUT(repintados.count() > 5, 30000);
    QVERIFY(!repintados.contains(QVariantList{1}));
}

// The GUI-less main creates only a core application, since no widgets are used here.
QTEST_GUILESS_MAIN(tst_ListaPuestos)
#include "tst_ListaPuestos.moc"
