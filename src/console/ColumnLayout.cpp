/*
 * Reads and writes a header's column widths and its single sort mark in one config section per
 * component, for as many columns as the header has now.
 */
#include "ColumnLayout.h"

#include "MarkedHeader.h"

#include "config/IniDocument.h"

void ColumnLayout::LeerColumnas(const IniDocument &config, const QString &componente, MarkedHeader &cabecera)
{
    const QString s = seccion(componente);
    // The defaults of column 0 and order -1 leave every column unmarked when the section has no
    // sort keys; ColumnSort 2 with Sort 1 marks only column 2, with 1.
    const int columnaOrden = config.intValue(s, QStringLiteral("ColumnSort"), 0);
    const int orden = config.intValue(s, QStringLiteral("Sort"), -1);
    for (int i = 0; i < cabecera.count(); ++i) {
        const int ancho = config.intValue(s, QStringLiteral("Width") + QString::number(i), kAnchoDefecto);
        // A negative stored width is clamped to 0.
        cabecera.resizeSection(i, std::max(ancho, 0));
        cabecera.setMarca(i, i == columnaOrden ? orden : -1);
    }
}

void ColumnLayout::GuardarColumnas(IniDocument &config, const QString &componente, const MarkedHeader &cabecera)
{
    const QString s = seccion(componente);
    for (int i = 0; i < cabecera.count(); ++i)
        config.setValue(s, QStringLiteral("Width") + QString::number(i), QString::number(cabecera.sectionSize(i)));
    const int marcada = cabecera.seccionMarcada();
    // With no marked column, the sort keys already in the section are left as they are.
    if (marcada >= 0) {
        config.setValue(s, QStringLiteral("ColumnSort"), QString::number(marcada));
        config.setValue(s, QStringLiteral("Sort"), QString::number(cabecera.marca(marcada)));
    }
}
