#include "GridLabels.h"

#include "lang/WindowLanguage.h"

GridRowPainter::Etiquetas GridLabels::of(const WindowLanguage &language)
{
    GridRowPainter::Etiquetas etiquetas;
    const auto take = [&language](QString &field, const QString &key) {
        const QString text = language.text(key);
        if (text != key)   // a file without the key keeps the built-in label
            field = text;
    };
    take(etiquetas.usuario, QStringLiteral("EtiquetaUsuario"));
    take(etiquetas.aplicacion, QStringLiteral("EtiquetaAplicacion"));
    take(etiquetas.ruta, QStringLiteral("EtiquetaRuta"));
    take(etiquetas.titulo, QStringLiteral("EtiquetaTitulo"));
    take(etiquetas.desconocida, QStringLiteral("Desconocida"));
    take(etiquetas.desconocido, QStringLiteral("Desconocido"));
    return etiquetas;
}
