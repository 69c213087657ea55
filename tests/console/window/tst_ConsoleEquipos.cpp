/*
 * Starts the whole console on a fixture with Aula 1 (PC01 to PC03), Aula 2 (PC04, PC05) and two
 * ungrouped hosts, opens the Equipos page and drives its routines, drag and drop, and dialogs.
 * After each action, helpers compare four views: the database rows, the live workstation table,
 * the workstation list, and the grid's row count for a node. Some tests start the staged agent
 * simulator so that removals meet connected workstations. responderSi makes questions answer Yes,
 * and setDialogRunner lets a callback stand in for running each dialog.
 */
#include "ConsoleFixture.h"

#include "ActionBar.h"
#include "ActionsPanel.h"
#include "EquiposController.h"
#include "SupervisionGrid.h"
#include "WorkstationList.h"

#include "PermissionCheck.h"
#include "TFrmModPuestos.h"
#include "TFrmNGrupo.h"
#include "TFrmSupervisores.h"
#include "TFrmnpuestos.h"

#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"

#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSqlQuery>
#include <QTreeWidget>

#include <functional>
#include <map>

// The Equipos page over a real console: the routines, drag and drop and permissions keep the
// database, the live workstation table, the workstation list and the supervision grid in step.
class tst_ConsoleEquipos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrastrarTresPuestos_data();
    void arrastrarTresPuestos();
    void bajaDeVariosPuestosConectados();
    void bajaDeGrupoConPuestosConectados();
    void permisoDenegado_data();
    void permisoDenegado();
    void falloDeLaBaseDeDatos_data();
    void falloDeLaBaseDeDatos();
    void mantenimientoConLosDialogos();
    void accionesOfrecidas();
    void supervisoresParaLasPreferencias();
};

namespace {

// Group ids follow insertion order, so Aula 1 is group 1 and Aula 2 is group 2. In the trees they
// are nodes 1 and 2 after the root.
const QList<ConsoleFixture::Grupo> kGrupos{
    {QStringLiteral("Aula 1"), {QStringLiteral("PC01"), QStringLiteral("PC02"), QStringLiteral("PC03")}},
    {QStringLiteral("Aula 2"), {QStringLiteral("PC04"), QStringLiteral("PC05")}}};
const QStringList kSinGrupo{QStringLiteral("PC06"), QStringLiteral("PC07")};

// Every row of puestos and grupos, one line each.
QStringList baseDeDatos(TFrmMain &v)
{
    QStringList out;
    // Reads through the window's own connection, so it sees what the console wrote.
    QSqlQuery p = v.datos()->ADOConnection.run(QStringLiteral("SELECT id, host, grupo FROM puestos ORDER BY id"));
    while (p.next())
        out << QStringLiteral("p %1 %2 %3").arg(p.value(0).toString(), p.value(1).toString(), p.value(2).toString());
    QSqlQuery g = v.datos()->ADOConnection.run(QStringLiteral("SELECT ID, Nombre FROM grupos ORDER BY ID"));
    while (g.next())
        out << QStringLiteral("g %1 %2").arg(g.value(0).toString(), g.value(1).toString());
    return out;
}

// -1 means there is no row, which is how a removed host shows up.
int grupoEnBase(TFrmMain &v, const QString &host)
{
    QSqlQuery q = v.datos()->ADOConnection.run(QStringLiteral("SELECT grupo FROM puestos WHERE host = :h"),
                                               {{QStringLiteral("h"), host}});
    return q.next() ? q.value(0).toInt() : -1;
}

// The live entries as host=group, in table order.
QStringList entradas(TFrmMain &v)
{
    QStringList out;
    const auto tabla = v.lista()->locked();
    for (int i = 0; i < tabla.count(); ++i)
        out << tabla.at(i)->Host + u'=' + tabla.at(i)->NombreGrupo;
    // Sorted so comparisons ignore table order. An ungrouped entry reads as, for example, PC06=
    // with an empty group name.
    out.sort();
    return out;
}

// The workstation list as host=group column, by host.
QStringList listaMostrada(TFrmMain &v)
{
    QStringList out;
    const WorkstationList &l = *v.listaPuestos();
    for (int i = 0; i < l.topLevelItemCount(); ++i)
        out << l.topLevelItem(i)->text(0).trimmed() + u'=' + l.topLevelItem(i)->text(1).trimmed();
    out.sort();
    return out;
}

// Selects every list row whose host is in hosts, and the last match becomes current. Hosts the
// list does not show are ignored.
void seleccionar(TFrmMain &v, const QStringList &hosts)
{
    WorkstationList &l = *v.listaPuestos();
    l.clearSelection();
    for (int i = 0; i < l.topLevelItemCount(); ++i) {
        if (hosts.contains(l.topLevelItem(i)->text(0).trimmed())) {
            l.setCurrentItem(l.topLevelItem(i), 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
}

// Index 0 is the tree's root and index n is its n-th child; for example, 2 is the second group.
QTreeWidgetItem *nodo(TFrmMain &v, int arbol, int indice)
{
    QTreeWidgetItem *raiz = v.arbol(arbol)->topLevelItem(0);
    return indice == 0 ? raiz : raiz->child(indice - 1);
}

void elegirNodo(TFrmMain &v, int arbol, int indice)
{
    v.arbol(arbol)->setCurrentItem(nodo(v, arbol, indice));
}

// Rows the grid shows for a node of the second tree.
int filasDeRejilla(TFrmMain &v, int indice)
{
    // Leaves that node of the second tree selected, so the grid keeps showing it afterwards.
    elegirNodo(v, 1, indice);
    return v.rejilla()->numeroPuestos();
}

// Counts the live entries not marked SinConexion.
int conectados(TFrmMain &v)
{
    int n = 0;
    const auto tabla = v.lista()->locked();
    for (int i = 0; i < tabla.count(); ++i)
        n += !tabla.at(i)->SinConexion;
    return n;
}

// Simulated agents PC01.. on 127.0.0.1, answering every 100 ms.
std::unique_ptr<QProcess> agentes(TFrmMain &v, int cuantos)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(qEnvironmentVariable("PALVORIN_STAGE_DIR") + QStringLiteral("/palvorin-agent-sim"),
             {QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
              QString::number(v.link()->SS.serverPort()), QStringLiteral("--agents"), QString::number(cuantos),
              QStringLiteral("--pattern"), QStringLiteral("PC##"), QStringLiteral("--interval"), QStringLiteral("100"),
              QStringLiteral("--users"), QStringLiteral("1"), QStringLiteral("--chat-rate"), QStringLiteral("0"),
              QStringLiteral("--quiet")});
    // The process is only started here; callers wait for it with waitForStarted.
    return p;
}

void pararAgentes(QProcess &p)
{
    p.kill();
    p.waitForFinished(5000);
}

// Questions answered Yes; every message and question kept.
void responderSi(ConsoleFixture &f)
{
    // Replaces the fixture's interceptor, which answers Ok, so confirmation questions are
    // accepted. Texts still collect in f.mensajes.
    MessageBoxes::setInterceptor([&f](MessageBoxes::Icon, const QString &, const QString &texto) {
        f.mensajes << texto;
        return MessageBoxes::Answer::Yes;
    });
}

} // namespace

void tst_ConsoleEquipos::arrastrarTresPuestos_data()
{
    QTest::addColumn<int>("destino");   // node of the first tree
    QTest::addColumn<int>("grupo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QStringList>("lista");   // what the list shows afterwards: the drop node's
    // A drop on the root puts the three hosts in group 0 and the list shows all seven. A drop on
    // Aula 2 (node 2) lists its four: PC01, PC04, PC05 and PC06.
    QTest::newRow("raíz") << 0 << 0 << QString{}
                          << QStringList{QStringLiteral("PC01="), QStringLiteral("PC02=Aula 1"),
                                         QStringLiteral("PC03=Aula 1"), QStringLiteral("PC04="),
                                         QStringLiteral("PC05=Aula 2"), QStringLiteral("PC06="),
                                         QStringLiteral("PC07=")};
    QTest::newRow("Aula 2") << 2 << 2 << QStringLiteral("Aula 2")
                            << QStringList{QStringLiteral("PC01=Aula 2"), QStringLiteral("PC04=Aula 2"),
                                           QStringLiteral("PC05=Aula 2"), QStringLiteral("PC06=Aula 2")};
}

void tst_ConsoleEquipos::arrastrarTresPuestos()
{
    QFETCH(int, destino);
    QFETCH(int, grupo);
    QFETCH(QString, nombre);
    QFETCH(QStringList, lista);
    ConsoleFixture f(kGrupos, kSinGrupo);
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    // A grid row selected in Aula 2's view: after the move that row shows another workstation.
    elegirNodo(v, 1, 2);
    // Row 1 of Aula 2's grid is selected before the move. Afterwards the selection must be empty
    // rather than jump to another workstation.
    QVERIFY(v.rejilla()->SelectCell(1, false));
    QCOMPARE(v.rejilla()->filasSeleccionadas(), QList<int>{1});
    v.EquiposClick();
    // Filled first while the whole window had its painting suspended, the list paints again.
    QVERIFY(v.listaPuestos()->updatesEnabled());
    const QStringList movidos{QStringLiteral("PC01"), QStringLiteral("PC04"), QStringLiteral("PC06")};
    seleccionar(v, movidos);

    // Only the workstation list may be dragged onto the tree.
    QVERIFY(v.JvNavegacionTreeView0DragOver(v.listaPuestos()));
    QVERIFY(!v.JvNavegacionTreeView0DragOver(v.arbol(1)));
    QVERIFY(!v.JvNavegacionTreeView0DragOver(nullptr));
    v.JvNavegacionTreeView0DragDrop(v.listaPuestos(), nodo(v, 0, destino));

    QVERIFY(f.mensajes.isEmpty());
    for (const QString &host : movidos) {
        // Each moved host's stored group and live group name follow the drop node. PC02, which was
        // not selected, stays in group 1.
        QCOMPARE(grupoEnBase(v, host), grupo);
        QVERIFY(entradas(v).contains(host + u'=' + nombre));
    }
    QCOMPARE(grupoEnBase(v, QStringLiteral("PC02")), 1);
    QCOMPARE(v.arbol(0)->currentItem(), nodo(v, 0, destino));
    QCOMPARE(listaMostrada(v), lista);
    // The grid of each group shows its workstations as they are now.
    QCOMPARE(filasDeRejilla(v, 1), 2);
    QCOMPARE(filasDeRejilla(v, 2), destino == 0 ? 1 : 4);
    QVERIFY(v.rejilla()->filasSeleccionadas().isEmpty());
    QCOMPARE(filasDeRejilla(v, 0), 7);
}

void tst_ConsoleEquipos::bajaDeVariosPuestosConectados()
{
    ConsoleFixture f(kGrupos, kSinGrupo);
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    const auto sim = agentes(v, 5);
    QVERIFY(sim->waitForStarted(10000));
    // Waits for PC01 to PC05 to connect, so that the removal hits connected entries.
    QTRY_COMPARE_WITH_TIMEOUT(conectados(v), 5, 20000);
    v.EquiposClick();
    responderSi(f);
    seleccionar(v, {QStringLiteral("PC01"), QStringLiteral("PC03"), QStringLiteral("PC06")});

    // Removes PC01, PC03 and PC06 after a single confirmation.
    v.BajaPuesto();

    // One question for all three.
    QCOMPARE(f.mensajes, QStringList{v.idioma()->text(QStringLiteral("EliminarPuestos"))});
    const QStringList quedan{QStringLiteral("PC02=Aula 1"), QStringLiteral("PC04=Aula 2"), QStringLiteral("PC05=Aula 2"),
                             QStringLiteral("PC07=")};
    QCOMPARE(entradas(v), quedan);
    QCOMPARE(listaMostrada(v), quedan);
    QCOMPARE(baseDeDatos(v).filter(QStringLiteral("p ")).size(), 4);
    QCOMPARE(grupoEnBase(v, QStringLiteral("PC01")), -1);
    // The root's grid shows the four that remain, and Aula 1's grid shows only PC02.
    QCOMPARE(filasDeRejilla(v, 0), 4);
    QCOMPARE(filasDeRejilla(v, 1), 1);
    QVERIFY(v.link()->TimerPuestos.isActive());

    // The removed agents go on talking and are ignored; the others stay served.
    const quint64 ciclos = v.lista()->pumpCycles();
    QTRY_VERIFY_WITH_TIMEOUT(v.lista()->pumpCycles() >= ciclos + 3 * 4, 10000);
    // PC02, PC04 and PC05 stay connected, and PC01 and PC03 are not brought back, even though they
    // keep sending.
    QCOMPARE(conectados(v), 3);
    pararAgentes(*sim);
}

void tst_ConsoleEquipos::bajaDeGrupoConPuestosConectados()
{
    ConsoleFixture f(kGrupos, kSinGrupo);
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    const auto sim = agentes(v, 5);
    QVERIFY(sim->waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(conectados(v), 5, 20000);
    v.EquiposClick();
    responderSi(f);
    elegirNodo(v, 1, 1);   // the grid shows Aula 1 meanwhile
    QCOMPARE(v.rejilla()->numeroPuestos(), 3);
    // BajaGrupo acts on the node chosen in the first tree, here Aula 1.
    elegirNodo(v, 0, 1);

    v.BajaGrupo();

    // The question gives the group's name after the BorrarGrupo text.
    QCOMPARE(f.mensajes, QStringList{v.idioma()->text(QStringLiteral("BorrarGrupo")) + QStringLiteral(" Aula 1")});
    // Only Aula 2 (id 2) remains, and Aula 1's three hosts move to group 0.
    QCOMPARE(baseDeDatos(v).filter(QStringLiteral("g ")), QStringList{QStringLiteral("g 2 Aula 2")});
    for (const QString &host : {QStringLiteral("PC01"), QStringLiteral("PC02"), QStringLiteral("PC03")})
        QCOMPARE(grupoEnBase(v, host), 0);
    const QStringList todos{QStringLiteral("PC01="), QStringLiteral("PC02="), QStringLiteral("PC03="),
                            QStringLiteral("PC04=Aula 2"), QStringLiteral("PC05=Aula 2"), QStringLiteral("PC06="),
                            QStringLiteral("PC07=")};
    QCOMPARE(entradas(v), todos);
    for (int arbol : {0, 1}) {
        QCOMPARE(v.arbol(arbol)->topLevelItem(0)->childCount(), 1);
        // Both trees drop the group and fall back to the root node.
        QCOMPARE(v.arbol(arbol)->currentItem(), nodo(v, arbol, 0));
    }
    QCOMPARE(listaMostrada(v), todos);
    // The grid that showed Aula 1 now shows the root's seven workstations.
    QCOMPARE(v.rejilla()->numeroPuestos(), 7);
    // Aula 2 is now the first child and shows PC04 and PC05.
    QCOMPARE(filasDeRejilla(v, 1), 2);

    const quint64 ciclos = v.lista()->pumpCycles();
    // Seven entries remain, so 21 cycles pass, and all five agents stay connected.
    QTRY_VERIFY_WITH_TIMEOUT(v.lista()->pumpCycles() >= ciclos + 3 * 7, 10000);
    QCOMPARE(conectados(v), 5);
    pararAgentes(*sim);
}

void tst_ConsoleEquipos::permisoDenegado_data()
{
    QTest::addColumn<QString>("rutina");
    for (const char *r : {"AltaPuesto", "EditarPuesto", "BajaPuesto", "PrepararWOLPuesto", "PrepararWOLTodos",
                          "AltaGrupo", "EditarGrupo", "BajaGrupo", "arrastrar"})
        QTest::newRow(r) << QString::fromLatin1(r);
}

void tst_ConsoleEquipos::permisoDenegado()
{
    QFETCH(QString, rutina);
    ConsoleFixture f(kGrupos, kSinGrupo);
    {
        // PEPE may log in to the console and nothing more.
        ConnectionParams params;
        params.backend = DbBackend::SQLite;
        params.databaseFile = f.baseDeDatos();
        DbConnection c;
        c.setParams(params);
        c.open();
        // PEPE may log in, and holds the shutdown, configuration and last two flags, but CONFPUE
        // and GRUPOS are 0.
        c.execute(QStringLiteral("INSERT INTO operadores (NOMBRE, PASS, ACCESOQM, CONFPUE, GRUPOS, APAGA1, APAGATODOS, "
                                 "ACCESOCONF, ACCESOINF, ACCESOVISOR) VALUES ('PEPE', '', 1, 0, 0, 1, 1, 1, 1, 1)"));
    }
    f.usuario = QStringLiteral("PEPE");
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    v.EquiposClick();
    elegirNodo(v, 0, 1);
    seleccionar(v, {QStringLiteral("PC01")});
    responderSi(f);
    int dialogos = 0;
    // Counts and accepts any dialog a routine tries to run, so a routine that got past the check
    // would leave a count.
    v.equipos()->setDialogRunner([&dialogos](QDialog &) {
        ++dialogos;
        return int(QDialog::Accepted);
    });
    const QStringList base = baseDeDatos(v);
    const QStringList vivas = entradas(v);

    const std::map<QString, std::function<void()>> rutinas{
        {QStringLiteral("AltaPuesto"), [&] { v.AltaPuesto(); }},
        {QStringLiteral("EditarPuesto"), [&] { v.EditarPuesto(); }},
        {QStringLiteral("BajaPuesto"), [&] { v.BajaPuesto(); }},
        {QStringLiteral("PrepararWOLPuesto"), [&] { v.PrepararWOLPuesto(); }},
        {QStringLiteral("PrepararWOLTodos"), [&] { v.PrepararWOLTodos(); }},
        {QStringLiteral("AltaGrupo"), [&] { v.AltaGrupo(); }},
        {QStringLiteral("EditarGrupo"), [&] { v.EditarGrupo(); }},
        {QStringLiteral("BajaGrupo"), [&] { v.BajaGrupo(); }},
        {QStringLiteral("arrastrar"), [&] { v.JvNavegacionTreeView0DragDrop(v.listaPuestos(), nodo(v, 0, 2)); }},
    };
    // map::at runs this data row's routine and throws for a name missing from the map.
    rutinas.at(rutina)();

    // The refusal alone: no question, no dialog, nothing changed.
    QCOMPARE(f.mensajes, QStringList{QStringLiteral("PEPE:\n\n") + v.idioma()->text(QStringLiteral("NoPermiso"))});
    QCOMPARE(dialogos, 0);
    QCOMPARE(baseDeDatos(v), base);
    QCOMPARE(entradas(v), vivas);
    // Aula 1 (node 1) still lists its three hosts.
    QCOMPARE(listaMostrada(v).size(), 3);
}

void tst_ConsoleEquipos::falloDeLaBaseDeDatos_data()
{
    QTest::addColumn<QString>("disparador");
    QTest::addColumn<QString>("rutina");
    // Blocks every change to grupo in puestos.
    const QString update = QStringLiteral("CREATE TRIGGER t BEFORE UPDATE OF grupo ON puestos "
                                          "BEGIN SELECT RAISE(ABORT, 'puestos locked'); END");
    // Blocks only the deletion of PC02, so removing PC01, PC02 and PC03 fails partway.
    const QString del = QStringLiteral("CREATE TRIGGER t BEFORE DELETE ON puestos WHEN OLD.host = 'PC02' "
                                       "BEGIN SELECT RAISE(ABORT, 'puestos locked'); END");
    // Dropping on the root and removing the group both change grupo, so both meet the update
    // trigger.
    QTest::newRow("arrastrar") << update << QStringLiteral("arrastrar");
    QTest::newRow("BajaPuesto a medias") << del << QStringLiteral("BajaPuesto");
    QTest::newRow("BajaGrupo") << update << QStringLiteral("BajaGrupo");
}

// A write that fails half-way leaves the database, the live table and the views as they were.
void tst_ConsoleEquipos::falloDeLaBaseDeDatos()
{
    QFETCH(QString, disparador);
    QFETCH(QString, rutina);
    ConsoleFixture f(kGrupos, kSinGrupo);
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    v.EquiposClick();
    elegirNodo(v, 0, 1);
    seleccionar(v, {QStringLiteral("PC01"), QStringLiteral("PC02"), QStringLiteral("PC03")});
    responderSi(f);
    // The trigger is installed after loading, so it affects only the routine under test.
    v.datos()->ADOConnection.execute(disparador);
    const QStringList base = baseDeDatos(v);
    const QStringList vivas = entradas(v);
    const QStringList mostrada = listaMostrada(v);

    if (rutina == QStringLiteral("arrastrar"))
        v.JvNavegacionTreeView0DragDrop(v.listaPuestos(), nodo(v, 0, 0));
    else if (rutina == QStringLiteral("BajaPuesto"))
        v.BajaPuesto();
    else
        v.BajaGrupo();

    // The trigger's text must reach the user in at least one message.
    QVERIFY2(!f.mensajes.filter(QStringLiteral("puestos locked")).isEmpty(), qPrintable(f.mensajes.join(u'|')));
    QCOMPARE(baseDeDatos(v), base);
    QCOMPARE(entradas(v), vivas);
    QCOMPARE(listaMostrada(v), mostrada);
    // All seven entries remain in the live table, even after the removal that failed partway.
    QCOMPARE(v.lista()->count(), 7);
    QVERIFY(v.link()->TimerPuestos.isActive());
}

// A lab set up through the dialogs: names with quotes, a new group, a rename the live entries
// follow, and a workstation moved by its editor.
void tst_ConsoleEquipos::mantenimientoConLosDialogos()
{
    ConsoleFixture f(kGrupos, kSinGrupo);
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    v.EquiposClick();
    QString nombre;
    int grupo = 0;
    // Each dialog the page opens is answered by its type. The new-workstation and new-group
    // dialogs get the current nombre, and the editor gets combo index grupo. The dialog's own
    // result is returned.
    v.equipos()->setDialogRunner([&](QDialog &d) {
        if (auto *alta = qobject_cast<TFrmnpuestos *>(&d)) {
            d.findChild<QLineEdit *>(QStringLiteral("DBHost"))->setText(nombre);
            alta->btnAceptarClick();
        } else if (auto *g = qobject_cast<TFrmNGrupo *>(&d)) {
            d.findChild<QLineEdit *>(QStringLiteral("EditNombre"))->setText(nombre);
            g->BtnOKClick();
        } else if (auto *mod = qobject_cast<TFrmModPuestos *>(&d)) {
            d.findChild<QComboBox *>(QStringLiteral("cmb_grupo"))->setCurrentIndex(grupo);
            mod->btnAceptarClick();
        }
        return d.result();
    });

    // A new group (the link under the tree) becomes the last node of both trees and is selected.
    nombre = QStringLiteral("Sala d'Or");
    // The link opens the new-group dialog. The group gets id 3 and becomes the third child of both
    // trees.
    Q_EMIT v.findChild<QLabel *>(QStringLiteral("JvLabelCrearGrupo"))->linkActivated(QStringLiteral("#"));
    QCOMPARE(v.arbol(0)->currentItem()->text(0), nombre);
    QCOMPARE(v.arbol(1)->topLevelItem(0)->childCount(), 3);

    // A workstation added while that group is selected (Enter on the empty list) goes into it,
    // live and pumped.
    nombre = QStringLiteral("O'Hara");
    // Enter on the list opens the new-workstation dialog, and the host goes into the selected
    // group, id 3.
    QTest::keyClick(v.listaPuestos(), Qt::Key_Return);
    QTRY_COMPARE(grupoEnBase(v, nombre), 3);
    QCOMPARE(listaMostrada(v), QStringList{QStringLiteral("O'Hara=Sala d'Or")});
    QVERIFY(v.listaPuestos()->topLevelItem(0)->isSelected());
    QVERIFY(entradas(v).contains(QStringLiteral("O'Hara=Sala d'Or")));
    QCOMPARE(grupoEnBase(v, nombre), 3);

    // Renaming the group: the live entries follow at once, so the grid keeps them.
    nombre = QStringLiteral("Sala \"B\"");
    // Opens the group dialog again, which renames the selected group.
    v.EditarGrupo();
    QVERIFY(entradas(v).contains(QStringLiteral("O'Hara=Sala \"B\"")));
    QCOMPARE(v.arbol(0)->currentItem()->text(0), nombre);
    // The renamed group's grid still shows O'Hara, because the live entry's group name changed
    // along with it.
    QCOMPARE(filasDeRejilla(v, 3), 1);

    // The editor moves PC06 into Aula 2 (combo index 2).
    elegirNodo(v, 0, 0);
    seleccionar(v, {QStringLiteral("PC06")});
    grupo = 2;
    // Double-clicking the current row opens the editor, which sets combo index 2 (Aula 2).
    QTest::mouseDClick(v.listaPuestos()->viewport(), Qt::LeftButton, {},
                       v.listaPuestos()->visualItemRect(v.listaPuestos()->currentItem()).center());
    QTRY_COMPARE(grupoEnBase(v, QStringLiteral("PC06")), 2);
    QVERIFY(entradas(v).contains(QStringLiteral("PC06=Aula 2")));
    QCOMPARE(v.listaPuestos()->currentItem()->text(0).trimmed(), QStringLiteral("PC06"));
    // Aula 2 now shows PC04, PC05 and PC06.
    QCOMPARE(filasDeRejilla(v, 2), 3);
    QVERIFY(f.mensajes.isEmpty());
}

// What the bars show and the context menu enables, for the list's selection and the tree's node.
void tst_ConsoleEquipos::accionesOfrecidas()
{
    QList<ConsoleFixture::Grupo> grupos = kGrupos;
    // The empty group Vacía becomes node 3.
    grupos.append({QStringLiteral("Vacía"), {}});
    ConsoleFixture f(grupos, kSinGrupo);
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    v.EquiposClick();
    // Visible items per bar ("bar:items", add mod erase HabWOL = 0 1 2 3), then the menu's
    // entries, 1 for enabled.
    const auto ofrecidas = [&v]() -> QString {
        QStringList barras;
        for (int b = 0; b < 2; ++b) {
            QString items;
            for (QAction *a : v.panelAcciones()->barra(b)->itemsVisibles())
                items += a->objectName().right(1);
            barras << QString::number(b) + u':' + items;
        }
        QString menu;
        for (QAction *a : v.equipos()->menu()->actions()) {
            if (!a->isSeparator())
                menu += a->isEnabled() ? u'1' : u'0';
        }
        return barras.join(u' ') + u' ' + menu;
    };
    // With nothing selected, bar 0 shows only add. One host shows all four items, and two hosts
    // lose mod and HabWOL. Group nodes show every item on bar 1, except that the empty Vacía has
    // no HabWOL.
    const struct
    {
        int nodo;
        QStringList elegidos;
        QString esperado;
    } casos[] = {
        {0, {}, QStringLiteral("0:0 1:03 100100")},
        {0, {QStringLiteral("PC01")}, QStringLiteral("0:0123 1:03 111100")},
        {0, {QStringLiteral("PC01"), QStringLiteral("PC06")}, QStringLiteral("0:02 1:03 101100")},
        {1, {}, QStringLiteral("0:0 1:0123 100111")},
        {3, {}, QStringLiteral("0:0 1:012 100111")},
    };
    for (const auto &c : casos) {
        elegirNodo(v, 0, c.nodo);
        seleccionar(v, c.elegidos);
        QCOMPARE(ofrecidas(), c.esperado);
    }
    // Made again on their own (as the preferences window's OK does), the bars are not doubled.
    v.CrearAccionesEquipos();
    // Bar 0 still has exactly four items, and bar 2 stays hidden.
    QCOMPARE(v.panelAcciones()->barra(0)->items().size(), 4);
    QVERIFY(v.panelAcciones()->barra(2)->isHidden());
}

// What the preferences window takes from the main window: the configuration check and the
// operators dialog, in the language it asks for.
void tst_ConsoleEquipos::supervisoresParaLasPreferencias()
{
    ConsoleFixture f(kGrupos, kSinGrupo);
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    QDialog preferencias(&v);
    // ADMIN passes the configuration check when a dialog other than the main window is the parent.
    QVERIFY(v.permisos(&preferencias).comprobar_permiso_configuracion());
    QString abierto;
    int idioma = 0;
    // The dialog runs modally, so this check is queued beforehand. The zero-delay timer fires
    // inside the modal loop, records the dialog, and closes it.
    QTimer::singleShot(0, &v, [&] {
        if (auto *d = qobject_cast<TFrmSupervisores *>(QApplication::activeModalWidget())) {
            abierto = d->windowTitle();
            idioma = d->language()->language();
            QCOMPARE(d->parentWidget(), &preferencias);
            d->close();
        }
    });
    v.abrirSupervisores(&preferencias, 2);
    QCOMPARE(abierto, QStringLiteral("Access levels"));   // language 2
    // The dialog took the language passed to it, not the window's own.
    QCOMPARE(idioma, 2);
    QVERIFY(f.mensajes.isEmpty());
}

QTEST_MAIN(tst_ConsoleEquipos)
#include "tst_ConsoleEquipos.moc"
