#include "GridRowPainter.h"

#include "agentlink/TTareaCliente.h"

#include <QFontMetrics>

namespace {

QFont negrita(const QFont &fuente)
{
    QFont f = fuente;
    f.setBold(true);
    return f;
}

} // namespace

int GridRowPainter::alturaFila(const TTareaCliente &entrada)
{
    // A disconnected entry is one line of 20 pixels; otherwise each user adds 80, so two users
    // give 20 + 2 * 80 = 180.
    if (entrada.SinConexion)
        return kAlturaSinConexion;
    return kAlturaSinConexion + kAlturaPorUsuario * int(entrada.Usuarios.size());
}

QStringList GridRowPainter::camposSesion(const QString &linea)
{
    QStringList campos;
    qsizetype desde = 0;
    // At most three tabs are taken, so the fourth field keeps any further tabs: "a\tb\tc\td\te"
    // gives a, b, c and "d\te".
    for (int i = 0; i < 3; ++i) {
        const qsizetype tab = linea.indexOf(u'\t', desde);
        // With fewer than three tabs, the remainder is the last field and the list is padded to
        // four, so callers may read four: "a\tb" gives a, b, "", "".
        if (tab < 0) {
            campos << linea.mid(desde);
            desde = linea.size();
            while (campos.size() < 4)
                campos << QString{};
            return campos;
        }
        campos << linea.mid(desde, tab - desde);
        desde = tab + 1;
    }
    campos << linea.mid(desde);
    return campos;
}

QString GridRowPainter::recortar(const QString &etiqueta, const QFont &fuenteEtiqueta, const QString &valor,
                                 const QFont &fuenteValor, int limite)
{
    const QFontMetrics me(fuenteEtiqueta);
    const QFontMetrics mv(fuenteValor);
    const int base = me.horizontalAdvance(etiqueta);
    if (base + mv.horizontalAdvance(valor) <= limite)
        return valor;
    // The prefix grows one character at a time and the first that passes the limit is returned, so
    // the cut keeps the overflowing character before the "...".
    for (qsizetype n = 1; n <= valor.size(); ++n) {
        if (base + mv.horizontalAdvance(valor.left(n)) > limite)
            return valor.left(n) + QStringLiteral("...");
    }
    return valor;
}

QList<GridRowPainter::Texto> GridRowPainter::columna0(const TTareaCliente &entrada, const QFont &fuente,
                                                      int anchoColumna, const Etiquetas &etiquetas)
{
    const QFont fuenteNegrita = negrita(fuente);
    const QFontMetrics mn(fuenteNegrita);
    const QFontMetrics mr(fuente);
    QList<Texto> textos;
    textos.append({entrada.Host, true, {5, 2}});
    if (entrada.SinConexion)
        return textos;

    textos.append({QStringLiteral("( ") + entrada.Etiqueta + QStringLiteral(" )"), false,
                   {5 + mn.horizontalAdvance(entrada.Host) + 5, 2}});
    // Every line advances by the taller of the bold and regular font heights plus 2 pixels.
    const int alto = std::max(mn.height(), mr.height());
    const int limite = anchoColumna - kMargenDerecho;
    int y = 2 + mn.height() + 10;
    for (qsizetype i = 0; i < entrada.Usuarios.size(); ++i) {
        // A user with no matching session line still gets a block, with every field empty.
        const QStringList campos = camposSesion(i < entrada.Lineas.size() ? entrada.Lineas.at(i) : QString{});
        const QString usuario = campos.at(0);
        const QString aplicacion = campos.at(1).isEmpty() ? etiquetas.desconocida : campos.at(1);
        const QString ruta = campos.at(2).isEmpty() ? etiquetas.desconocida : campos.at(2);
        const QString titulo = campos.at(3).isEmpty() ? etiquetas.desconocido : campos.at(3);

        const QString &etiquetaUsuario = etiquetas.usuario;
        textos.append({etiquetaUsuario, false, {5, y}});
        // The user name is bold and placed right after its label's width in the regular font.
        textos.append({recortar(etiquetaUsuario, fuente, usuario, fuenteNegrita, limite), true,
                       {5 + mr.horizontalAdvance(etiquetaUsuario), y}});
        y += alto + 2;
        for (const auto &[etiqueta, valor] : {std::pair{etiquetas.aplicacion, aplicacion},
                                              std::pair{etiquetas.ruta, ruta},
                                              std::pair{etiquetas.titulo, titulo}}) {
            textos.append({etiqueta + recortar(etiqueta, fuente, valor, fuente, limite), false, {5, y}});
            y += alto + 2;
        }
        y += 10;
    }
    return textos;
}

QList<GridRowPainter::Texto> GridRowPainter::columna0(const TTareaCliente &entrada, const QFont &fuente,
                                                      int anchoColumna)
{
    return columna0(entrada, fuente, anchoColumna, Etiquetas{});
}

QList<GridRowPainter::Icono> GridRowPainter::columna1(const TTareaCliente &entrada, int anchoColumna,
                                                      int alturaFila)
{
    // Icons are centred horizontally: a 100-pixel column gives x = (100 - 16) / 2 = 42.
    const int x = (anchoColumna - kIcono) / 2;
    if (entrada.SinConexion)
        return {{1, {x, (alturaFila - kIcono) / 2}}};
    // Without a connection or without users one icon is centred vertically; otherwise icon 0 sits
    // at y 6 and a second, chosen by Sesion, at y 28.
    if (entrada.Usuarios.isEmpty())
        return {{0, {x, (alturaFila - kIcono) / 2}}};
    return {{0, {x, 6}}, {entrada.Sesion ? 5 : 4, {x, 28}}};
}
