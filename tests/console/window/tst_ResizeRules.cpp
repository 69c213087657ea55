/*
 * Tests ResizeRules' minimum window width and height and its rejection of splitter moves, all as
 * pure functions over a Medidas record. base describes the window listed in its comment, and each
 * test copies it and changes only the fields that its data row names before comparing with QTEST.
 * The comments on the data rows give the arithmetic behind the expected values, so when a rule
 * changes, the numbers can be worked out again from base.
 */
#include "ResizeRules.h"

#include <QTest>

namespace {

// A 1000-pixel window: navigation 241, right panel 200 (splitters 4), grid sections 350 and
// 50, actions header 20 over three bars without items.
ResizeRules::Medidas base()
{
    // altoDerecho 400 is the right panel height that the conversations rule measures against.
    ResizeRules::Medidas m;
    m.anchoVentana = 1000;
    m.bordeSistema = 2;
    m.anchoNavegacion = 241;
    m.anchoSpNavegacion = 4;
    m.izquierdaContenido = 245;
    m.anchoDerecho = 200;
    m.anchoSpDerecho = 4;
    m.altoDerecho = 400;
    m.secciones = {350, 50};
    m.altoCabeceraAcciones = 20;
    // Three bars with no visible items; the height rows add items to bar 0 only and set the top
    // space on all three.
    m.barras = {{0, 23, 0, false}, {0, 23, 0, false}, {0, 23, 0, false}};
    m.altoZonaAnclaje = 40;
    return m;
}

} // namespace

class tst_ResizeRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anchoMinimo_data();
    void anchoMinimo();
    void altoMinimo_data();
    void altoMinimo();
    void splitters_data();
    void splitters();
};

void tst_ResizeRules::anchoMinimo_data()
{
    QTest::addColumn<bool>("navegacion");
    QTest::addColumn<bool>("derecho");
    QTest::addColumn<bool>("barra");
    QTest::addColumn<int>("minimo");

    // 241 + 4 | 352 + 52 | 200 + 4 | 2 x 2
    QTest::newRow("all panels") << true << true << false << 857;
    // The grid scroll bar adds 25: 857 becomes 882.
    QTest::newRow("grid scroll bar") << true << true << true << 882;
    // Dropping navigation removes 241 + 4: 857 - 245 = 612.
    QTest::newRow("navigation hidden") << false << true << false << 612;
    // Dropping the right panel removes 200 + 4: 857 - 204 = 653.
    QTest::newRow("right panel hidden") << true << false << false << 653;
    // 352 + 52 + 4 + 25 = 433.
    QTest::newRow("grid alone, scroll bar") << false << false << true << 433;
}

void tst_ResizeRules::anchoMinimo()
{
    QFETCH(bool, navegacion);
    QFETCH(bool, derecho);
    QFETCH(bool, barra);
    ResizeRules::Medidas m = base();
    m.navegacion = navegacion;
    m.derecho = derecho;
    m.barraRejilla = barra;
    QTEST(ResizeRules::anchoMinimo(m), "minimo");
}

void tst_ResizeRules::altoMinimo_data()
{
    QTest::addColumn<int>("items");        // of bar 0
    QTest::addColumn<bool>("plegada");
    QTest::addColumn<int>("espacio");      // top space of every bar
    QTest::addColumn<bool>("mensajes");
    QTest::addColumn<bool>("flotando");
    QTest::addColumn<int>("minimo");

    // With no items the sum is below the floor, so the result is 300.
    QTest::newRow("short bars: the floor") << 0 << false << 0 << true << false << 300;
    // 20 + (30 + 12 x 23) + 30 + 30 = 386, and the anchor zone's 40
    QTest::newRow("twelve items") << 12 << false << 0 << true << false << 426;
    // A floating queue, or hidden conversations, drops the anchor zone's 40: 426 - 40 = 386.
    QTest::newRow("queue floating") << 12 << false << 0 << true << true << 386;
    QTest::newRow("conversations hidden") << 12 << false << 0 << false << false << 386;
    // Collapsed, bar 0 adds only its header, and the total falls back to the 300 floor.
    QTest::newRow("collapsed bar counts its header only") << 12 << true << 0 << false << false << 300;
    // A top space of 5 on each of the three bars adds 15: 386 + 15 = 401.
    QTest::newRow("top space per bar") << 12 << false << 5 << false << false << 401;
}

void tst_ResizeRules::altoMinimo()
{
    QFETCH(int, items);
    QFETCH(bool, plegada);
    QFETCH(int, espacio);
    ResizeRules::Medidas m = base();
    // Only bar 0 gets items and the collapsed flag; the loop below sets the top space on every
    // bar.
    m.barras[0].itemsVisibles = items;
    m.barras[0].plegada = plegada;
    for (ResizeRules::Barra &b : m.barras)
        b.espacioSuperior = espacio;
    QFETCH(bool, mensajes);
    QFETCH(bool, flotando);
    m.mensajes = mensajes;
    m.colaFlotando = flotando;
    QTEST(ResizeRules::altoMinimo(m), "minimo");
}

void tst_ResizeRules::splitters_data()
{
    QTest::addColumn<QString>("splitter");
    QTest::addColumn<bool>("navegacion");
    QTest::addColumn<bool>("derecho");
    QTest::addColumn<bool>("barra");
    QTest::addColumn<int>("nuevo");
    QTest::addColumn<bool>("rechazado");

    // Navigation: 4 + 10 + (200 + 4) + 400 + new size must stay below 1000.
    QTest::newRow("navigation fits") << "navegacion" << true << true << false << 381 << false;
    // 618 + 381 = 999 is accepted, and 618 + 382 = 1000 is rejected, so the sum must stay strictly
    // below the width.
    QTest::newRow("navigation reaches the width") << "navegacion" << true << true << false << 382 << true;
    // With the grid scroll bar, the smaller 365 is already rejected.
    QTest::newRow("navigation, grid scroll bar") << "navegacion" << true << true << true << 365 << true;
    // Without the right panel its 204 leaves the sum: 4 + 10 + 400 + 585 = 999.
    QTest::newRow("navigation, right panel hidden") << "navegacion" << true << false << false << 585 << false;
    // Right panel: 245 + 4 + 10 + 4 + 400 + new size.
    QTest::newRow("right fits") << "derecho" << true << true << false << 336 << false;
    // 663 + 336 = 999 fits, while 663 + 337 = 1000 does not.
    QTest::newRow("right reaches the width") << "derecho" << true << true << false << 337 << true;
    QTest::newRow("right, grid scroll bar") << "derecho" << true << true << true << 320 << true;
    // With navigation hidden the test also zeroes izquierdaContenido, and 585 is accepted.
    QTest::newRow("right, navigation hidden") << "derecho" << false << true << false << 585 << false;
    // Conversations: 110 of actions + new size must stay below the right panel's 400.
    QTest::newRow("conversations fit") << "mensajes" << true << true << false << 289 << false;
    // 110 + 289 = 399 fits under 400, while 290 reaches it.
    QTest::newRow("conversations squeeze the actions") << "mensajes" << true << true << false << 290 << true;
}

void tst_ResizeRules::splitters()
{
    QFETCH(QString, splitter);
    QFETCH(bool, navegacion);
    QFETCH(bool, derecho);
    QFETCH(bool, barra);
    QFETCH(int, nuevo);
    ResizeRules::Medidas m = base();
    m.navegacion = navegacion;
    // Hidden navigation leaves no left offset for the content.
    if (!navegacion)
        m.izquierdaContenido = 0;
    m.derecho = derecho;
    m.barraRejilla = barra;
    bool rechazado = false;
    // The splitter name selects the rule; any other name tests the conversations rule.
    if (splitter == QLatin1String("navegacion"))
        rechazado = ResizeRules::rechazaNavegacion(m, nuevo);
    else if (splitter == QLatin1String("derecho"))
        rechazado = ResizeRules::rechazaDerecho(m, nuevo);
    else
        rechazado = ResizeRules::rechazaMensajes(m, nuevo);
    QTEST(rechazado, "rechazado");
}

QTEST_MAIN(tst_ResizeRules)
#include "tst_ResizeRules.moc"
