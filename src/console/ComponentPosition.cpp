/*
 * Reads and writes one component's eight layout keys in a config section, one key per member.
 */
#include "ComponentPosition.h"

#include "config/IniDocument.h"

ComponentPosition ComponentPosition::leer(const IniDocument &config, const QString &seccion)
{
    ComponentPosition p;
    // The read defaults equal the member initializers, so a section with no keys yields the same
    // values as a default-built position.
    p.visible = config.boolValue(seccion, QStringLiteral("Visible"), true);
    p.left = config.intValue(seccion, QStringLiteral("Left"), 0);
    p.top = config.intValue(seccion, QStringLiteral("Top"), 0);
    p.width = config.intValue(seccion, QStringLiteral("Width"), 100);
    p.height = config.intValue(seccion, QStringLiteral("Height"), 100);
    p.undockWidth = config.intValue(seccion, QStringLiteral("UndockWidth"), 100);
    p.undockHeight = config.intValue(seccion, QStringLiteral("UndockHeight"), 100);
    p.floating = config.boolValue(seccion, QStringLiteral("Floating"), false);
    return p;
}

void ComponentPosition::guardar(IniDocument &config, const QString &seccion) const
{
    // Booleans are written as 1 and 0 and numbers in decimal, one setValue per key.
    const auto booleano = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    config.setValue(seccion, QStringLiteral("Visible"), booleano(visible));
    config.setValue(seccion, QStringLiteral("Left"), QString::number(left));
    config.setValue(seccion, QStringLiteral("Top"), QString::number(top));
    config.setValue(seccion, QStringLiteral("Width"), QString::number(width));
    config.setValue(seccion, QStringLiteral("Height"), QString::number(height));
    config.setValue(seccion, QStringLiteral("UndockWidth"), QString::number(undockWidth));
    config.setValue(seccion, QStringLiteral("UndockHeight"), QString::number(undockHeight));
    config.setValue(seccion, QStringLiteral("Floating"), booleano(floating));
}
