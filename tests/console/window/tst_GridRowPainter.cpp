/*
 * Tests GridRowPainter's pure layout helpers for one workstation row: the row height, the texts
 * and positions in column 0, truncation of a value with "...", the splitting of a session line,
 * and the choice and placement of icons in column 1. Entrada builds a TTareaCliente with a fixed
 * host and label and takes its users from the first tab-separated field of each session line.
 * textos reduces the painter's output to its strings. Expected x positions are computed with
 * QFontMetrics on the same fixed font rather than hard-coded, so they follow whatever metrics that
 * font resolves to.
 */
#include "GridRowPainter.h"

#include "agentlink/TTareaCliente.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Entrada : TTareaCliente
{
    // Sesion is set only when at least one line has a non-empty user field.
    Entrada(bool conectado, const QStringList &lineas)
    {
        Host = QStringLiteral("PC07");
        Etiqueta = QStringLiteral("Aula 3");
        SinConexion = !conectado;
        Lineas = lineas;
        for (const QString &l : lineas) {
            // The text before the first tab is the user; a line that starts with a tab adds no
            // user.
            const QString u = l.section(u'\t', 0, 0);
            if (!u.isEmpty())
                Usuarios << u;
        }
        Sesion = !Usuarios.isEmpty();
    }
};

// Keeps only the text of each piece and drops its position and weight.
QStringList textos(const QList<GridRowPainter::Texto> &ts)
{
    QStringList out;
    for (const auto &t : ts)
        out << t.texto;
    return out;
}

} // namespace

class tst_GridRowPainter : public QObject
{
    Q_OBJECT

    QFont m_fuente{QStringLiteral("DejaVu Sans"), 9};

private Q_SLOTS:
    void filaSinConexion();
    void dosUsuarios();
    void camposVacios();
    void recortar_data();
    void recortar();
    void iconos_data();
    void iconos();
};

void tst_GridRowPainter::filaSinConexion()
{
    const Entrada e(false, {QStringLiteral("ana\tWord\tC:\\w.exe\tDoc")});
    // An offline row is 20 pixels high even with a session line, and column 0 holds only the bold
    // host at (5, 2).
    QCOMPARE(GridRowPainter::alturaFila(e), 20);
    const auto ts = GridRowPainter::columna0(e, m_fuente, 300);
    QCOMPARE(textos(ts), QStringList{u"PC07"_s});
    QVERIFY(ts.first().negrita);
    QCOMPARE(ts.first().pos, QPoint(5, 2));
}

void tst_GridRowPainter::dosUsuarios()
{
    const Entrada e(true, {QStringLiteral("ana\tWord\tC:\\w.exe\tDoc1"), QStringLiteral("luis\tCalc\tC:\\c.exe\tHoja")});
    // With two sessions the row grows to 180.
    QCOMPARE(GridRowPainter::alturaFila(e), 180);
    const auto ts = GridRowPainter::columna0(e, m_fuente, 400);
    QCOMPARE(textos(ts), (QStringList{u"PC07"_s, u"( Aula 3 )"_s,
                                      u"Usuario : "_s, u"ana"_s, u"Aplicación activa : Word"_s, u"Ruta : C:\\w.exe"_s, u"Título : Doc1"_s,
                                      u"Usuario : "_s, u"luis"_s, u"Aplicación activa : Calc"_s, u"Ruta : C:\\c.exe"_s, u"Título : Hoja"_s}));
    QFont negrita = m_fuente;
    negrita.setBold(true);
    // The label follows the host 5 pixels further; the user name is bold after its label.
    QCOMPARE(ts.at(1).pos.x(), 5 + QFontMetrics(negrita).horizontalAdvance(u"PC07"_s) + 5);
    // The "Usuario : " label is plain and the name after it is bold.
    QVERIFY(ts.at(3).negrita && !ts.at(2).negrita);
    QCOMPARE(ts.at(3).pos.x(), 5 + QFontMetrics(m_fuente).horizontalAdvance(u"Usuario : "_s));
    // Lines go down by the text height + 2, blocks by 10 more; both blocks fit the row.
    const int paso = ts.at(4).pos.y() - ts.at(2).pos.y();
    QCOMPARE(ts.at(5).pos.y() - ts.at(4).pos.y(), paso);
    QCOMPARE(ts.at(7).pos.y() - ts.at(6).pos.y(), paso + 10);
    // The last line plus one more step still ends within the 180-pixel row.
    QVERIFY(ts.last().pos.y() + paso <= 180);
}

void tst_GridRowPainter::camposVacios()
{
    // A user with all three remaining fields empty.
    const Entrada e(true, {QStringLiteral("ana\t\t\t")});
    const QStringList t = textos(GridRowPainter::columna0(e, m_fuente, 400));
    // Empty fields are shown as Desconocida, or Desconocido for the title.
    QVERIFY(t.contains(u"Aplicación activa : Desconocida"_s));
    QVERIFY(t.contains(u"Ruta : Desconocida"_s));
    QVERIFY(t.contains(u"Título : Desconocido"_s));
    // The title is everything after the third TAB.
    QCOMPARE(GridRowPainter::camposSesion(u"a\tb\tc\td\te"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d\te"_s}));
    // A short line is padded with empty strings up to four fields.
    QCOMPARE(GridRowPainter::camposSesion(u"a\tb"_s), (QStringList{u"a"_s, u"b"_s, u""_s, u""_s}));
}

// Each row gives a value, a pixel limit and whether it must be cut; in "nothing fits" the label
// alone is already wider than 10.
void tst_GridRowPainter::recortar_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("limite");
    QTest::addColumn<bool>("cortado");
    QTest::newRow("fits") << QStringLiteral("C:\\w.exe") << 300 << false;
    QTest::newRow("long path") << QStringLiteral("C:\\Archivos de programa\\Oficina\\procesador de textos.exe") << 200
                               << true;
    QTest::newRow("nothing fits") << QStringLiteral("abcdef") << 10 << true;
}

void tst_GridRowPainter::recortar()
{
    QFETCH(QString, valor);
    QFETCH(int, limite);
    QFETCH(bool, cortado);
    const QString etiqueta = QStringLiteral("Ruta : ");
    // The label and the value use the same font in this test.
    const QString r = GridRowPainter::recortar(etiqueta, m_fuente, valor, m_fuente, limite);
    const QFontMetrics m(m_fuente);
    if (!cortado) {
        QCOMPARE(r, valor);
        return;
    }
    QVERIFY(r.endsWith(u"..."_s));
    // Strips the three-dot suffix, leaving the part of the value that was kept.
    const QString tomado = r.chopped(3);
    QVERIFY(valor.startsWith(tomado));
    // The last character taken is the one that passed the limit.
    QVERIFY(m.horizontalAdvance(etiqueta + tomado) > limite);
    // The size-1 case covers "nothing fits": the label alone passes the limit, yet one character
    // is still kept.
    QVERIFY(m.horizontalAdvance(etiqueta + tomado.chopped(1)) <= limite || tomado.size() == 1);
    // Through the row: the column width minus 20 is the limit.
    const Entrada e(true, {QStringLiteral("ana\tWord\t") + valor + QStringLiteral("\tDoc")});
    // A column width of limite + 20 must produce the same truncated path line.
    QVERIFY(textos(GridRowPainter::columna0(e, m_fuente, limite + 20)).contains(etiqueta + r));
}

void tst_GridRowPainter::iconos_data()
{
    QTest::addColumn<bool>("conectado");
    QTest::addColumn<QStringList>("lineas");
    QTest::addColumn<QList<int>>("numeros");
    QTest::addColumn<QList<int>>("ys");
    // Offline: icon 1 at y 2. Connected with nobody: icon 0 at y 2. With a session: icons 0 and 5
    // at y 6 and 28.
    QTest::newRow("not connected") << false << QStringList{} << QList<int>{1} << QList<int>{2};
    QTest::newRow("connected, nobody") << true << QStringList{} << QList<int>{0} << QList<int>{2};
    QTest::newRow("session") << true << QStringList{u"ana\ta\tb\tc"_s} << QList<int>{0, 5} << QList<int>{6, 28};
}

void tst_GridRowPainter::iconos()
{
    QFETCH(bool, conectado);
    QFETCH(QStringList, lineas);
    QFETCH(QList<int>, numeros);
    QFETCH(QList<int>, ys);
    const Entrada e(conectado, lineas);
    const auto is = GridRowPainter::columna1(e, 51, 20);
    QCOMPARE(is.size(), numeros.size());
    for (int i = 0; i < is.size(); ++i) {
        QCOMPARE(is.at(i).numero, numeros.at(i));
        // Every icon is centred in the 51-pixel column as a 16-pixel icon: (51 - 16) / 2 = 17.
        QCOMPARE(is.at(i).pos, QPoint((51 - 16) / 2, ys.at(i)));
    }
}

QTEST_MAIN(tst_GridRowPainter)
#include "tst_GridRowPainter.moc"
