// Which supervision actions the grid's selection offers, and which workstations an action
// takes, over a table of entries in known states.
#include "SupervisionSelection.h"

#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"
#include "agentlink/WorkstationMemoryStore.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Accion = SupervisionSelection::Accion;

// Four entries: a connected one with two sessions, a connected one without, a silent one
// that kept its session and a silent one without. The grid shows them in reverse order.
struct Tabla
{
    Tabla()
    {
        for (const char *host : {"pc01", "pc02", "pc03", "pc04"})
            db.add(QString::fromLatin1(host));
        lista.CargarPuestos(false);
        const auto t = lista.locked();
        t.at(0)->SinConexion = false;
        t.at(0)->Usuarios = QStringList{u"ana"_s, u"luis"_s};
        t.at(0)->Sesion = true;
        t.at(1)->SinConexion = false;
        t.at(2)->Usuarios = QStringList{u"eva"_s};
        t.at(2)->Sesion = true;
    }
    WorkstationMemoryStore db;
    ListaPuestos lista{db};
    const QList<int> filasPuestos{3, 2, 1, 0};   // row 1 shows pc04, row 4 pc01
};

// Filas of a node with the focused row and the selected rows; size 0 or 5.
QList<int> filas(int enfocada, const QList<int> &seleccionadas, bool conPuestos = true)
{
    if (!conPuestos)
        return {0};
    QList<int> f(5, 0);
    f[0] = enfocada;
    for (const int r : seleccionadas)
        f[r] = r;
    return f;
}

} // namespace

class tst_SupervisionSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oferta_data();
    void oferta();
    void elegidos();
};

void tst_SupervisionSelection::oferta_data()
{
    QTest::addColumn<QList<int>>("seleccion");
    // Shown: CerrarSesion, IniciarConversacion, EncenderEquipo, ApagarEquipo, EncenderEquipos, ApagarEquipos.
    QTest::addColumn<QString>("mostradas");
    QTest::newRow("nothing selected") << filas(0, {}) << QStringLiteral("000011");
    QTest::newRow("one connected with sessions") << filas(4, {4}) << QStringLiteral("111111");
    QTest::newRow("one connected without session") << filas(3, {3}) << QStringLiteral("001111");
    QTest::newRow("one silent that kept its session") << filas(2, {2}) << QStringLiteral("111011");
    QTest::newRow("one silent without session") << filas(1, {1}) << QStringLiteral("001011");
    QTest::newRow("two, one of them with a session") << filas(3, {3, 4}) << QStringLiteral("001111");
    QTest::newRow("two silent") << filas(1, {1, 2}) << QStringLiteral("001011");
    QTest::newRow("a group whose view never had rows") << filas(0, {}, false) << QStringLiteral("000000");
    QTest::newRow("a group whose view has had rows") << QList<int>{0, 0} << QStringLiteral("000011");
}

void tst_SupervisionSelection::oferta()
{
    QFETCH(QList<int>, seleccion);
    QFETCH(QString, mostradas);
    Tabla t;
    const auto tabla = t.lista.locked();
    const SupervisionSelection::Oferta oferta = SupervisionSelection{seleccion, t.filasPuestos, tabla}.oferta();
    QString vistas;
    for (const bool mostrada : oferta)
        vistas += mostrada ? u'1' : u'0';
    QCOMPARE(vistas, mostradas);
}

void tst_SupervisionSelection::elegidos()
{
    Tabla t;
    const auto tabla = t.lista.locked();
    const QList<int> todas = filas(2, {1, 2, 3, 4});
    const SupervisionSelection s{todas, t.filasPuestos, tabla};
    // In row order: sessions with a copy of their users, connected ones without users.
    const PuestosElegidos sesiones = s.elegidos(SupervisionSelection::Criterio::ConSesion);
    QCOMPARE(sesiones.size(), 2);
    QCOMPARE(sesiones[0].Host, QStringLiteral("pc03"));
    QCOMPARE(sesiones[0].Indice, 2);
    QCOMPARE(sesiones[0].Usuarios, QStringList{u"eva"_s});
    QCOMPARE(sesiones[1].Host, QStringLiteral("pc01"));
    QCOMPARE(sesiones[1].Usuarios, (QStringList{u"ana"_s, u"luis"_s}));
    const PuestosElegidos conectadas = s.elegidos(SupervisionSelection::Criterio::Conectadas);
    QCOMPARE(conectadas.size(), 2);
    QCOMPARE(conectadas[0].Host, QStringLiteral("pc02"));
    QCOMPARE(conectadas[0].Indice, 1);
    QVERIFY(conectadas[0].Usuarios.isEmpty());
    QCOMPARE(conectadas[1].Host, QStringLiteral("pc01"));
    QCOMPARE(s.entradaEnfocada()->Host, QStringLiteral("pc03"));

    // A selected row that shows no workstation (the grid holds fewer) is skipped.
    const QList<int> fuera{5, 0, 0, 0, 0, 5};
    const SupervisionSelection f{fuera, t.filasPuestos, tabla};
    QVERIFY(f.elegidos(SupervisionSelection::Criterio::Conectadas).isEmpty());
    QCOMPARE(f.entradaEnfocada(), nullptr);
    QCOMPARE(f.oferta()[int(Accion::EncenderEquipo)], true);
}

QTEST_GUILESS_MAIN(tst_SupervisionSelection)
#include "tst_SupervisionSelection.moc"
