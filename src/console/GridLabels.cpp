/*
 * Builds the grid's column-0 labels by looking each one up by key in the given window language, so
 * all six fields of the returned Etiquetas hold the language's texts rather than the Spanish
 * defaults.
 */
#include "GridLabels.h"

#include "lang/WindowLanguage.h"

GridRowPainter::Etiquetas GridLabels::of(const WindowLanguage &language)
{
    GridRowPainter::Etiquetas etiquetas;
    etiquetas.usuario = language.text(QStringLiteral("EtiquetaUsuario"));
    etiquetas.aplicacion = language.text(QStringLiteral("EtiquetaAplicacion"));
    etiquetas.ruta = language.text(QStringLiteral("EtiquetaRuta"));
    etiquetas.titulo = language.text(QStringLiteral("EtiquetaTitulo"));
    etiquetas.desconocida = language.text(QStringLiteral("Desconocida"));
    etiquetas.desconocido = language.text(QStringLiteral("Desconocido"));
    return etiquetas;
}
