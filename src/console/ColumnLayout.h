#pragma once

#include <QString>

class IniDocument;
class MarkedHeader;

// Column widths and sort mark of a list or header in config.ini: section = component
// name + "0", "Width" + i per column, "ColumnSort" and "Sort" for the marked column.
class ColumnLayout
{
public:
    static constexpr int kAnchoDefecto = 50;

    static QString seccion(const QString &componente) { return componente + QStringLiteral("0"); }

    static void LeerColumnas(const IniDocument &config, const QString &componente, MarkedHeader &cabecera);
    // "ColumnSort" and "Sort" are written only when a column carries a mark.
    static void GuardarColumnas(IniDocument &config, const QString &componente, const MarkedHeader &cabecera);
};
