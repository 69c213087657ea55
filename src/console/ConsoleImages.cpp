/*
 * Builds the console's picture lists from PNG resources in a fixed order and makes greyed copies
 * through the application style's disabled-icon rendering. It also keeps eleven status icons for
 * the grid. The constructor fills every list and seeds the status icons from StringGrid.
 * CargarIconosEstado then replaces each icon with a picture read from a file named in the config,
 * and keeps the StringGrid picture when the file gives none.
 */
#include "ConsoleImages.h"

#include "config/IniDocument.h"
#include "config/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStyle>
#include <QStyleOption>

#include <initializer_list>

namespace {

QPixmap picture(const char *name)
{
    // A name such as "add" maps to the resource :/console/add.png.
    return QPixmap(QStringLiteral(":/console/") + QLatin1String(name) + QStringLiteral(".png"));
}

QPixmap greyed(const QPixmap &pixmap)
{
    QStyleOption option;
    // The running style draws the disabled look, so the grey follows that style.
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
}

void fill(ImageList &list, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        list.add(picture(name));
}

} // namespace

// The pictures are a resource of a static library: nothing else would pull it in.
static void cargarRecursos()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it is called from this function
    // outside the anonymous one.
    Q_INIT_RESOURCE(console_icons);
}

ConsoleImages::ConsoleImages()
{
    cargarRecursos();
    // Numbers are fixed: menus, trees, bars and the grid refer to pictures by number.
    fill(Acciones, {"add", "edit", "delete", "wake-on-lan", "groups", "group", "computer-16", "monitor-16",
                    "session", "no-session", "log-off", "user-away", "user-busy", "connected",
                    "not-connected", "chat", "power-on", "power-on-all", "power-off", "power-off-all"});
    // AccionesMenu and AccionesMenuDes keep the Acciones numbering: picture i in each is the plain
    // or greyed form of Acciones picture i.
    for (int i = 0; i < Acciones.count(); ++i) {
        AccionesMenu.add(Acciones.pixmap(i));
        AccionesMenuDes.add(greyed(Acciones.pixmap(i)));
    }
    fill(Contenido, {"computer-32"});
    // Pairs 2/3, 4/5, 8/9 and 10/11: a panel shown / hidden.
    const QPixmap navegacion = picture("navigation-panel");
    const QPixmap acciones = picture("actions-panel");
    const QPixmap mensajes = picture("conversations-panel");
    const QPixmap estado = picture("status-bar");
    for (const QPixmap &p : {picture("preferences"), picture("exit"), navegacion, greyed(navegacion), acciones,
                             greyed(acciones), picture("computer-16"), picture("monitor-16"), mensajes,
                             greyed(mensajes), estado, greyed(estado), picture("switch-user"),
                             picture("computer-16"), picture("monitor-16"), picture("restore-desktop"),
                             picture("remote-control"), picture("reports"), picture("help"), picture("about")})
        Menu.add(p);
    // MenuDisabled mirrors Menu index by index, so a menu item uses the same number in either
    // list.
    for (int i = 0; i < Menu.count(); ++i)
        MenuDisabled.add(greyed(Menu.pixmap(i)));
    fill(Panel, {"computer-24", "monitor-24"});
    fill(PanelSmall, {"computer-16", "monitor-16", "groups", "group", "all-groups", "add", "edit", "delete",
                      "session", "no-session", "connected", "not-connected", "all-groups", "group",
                      "computer-16", "monitor-16", "chat", "log-off", "power-on", "all-groups", "group"});
    fill(StringGrid, {"computer-16", "monitor-16", "session", "no-session", "connected", "not-connected",
                      "power-on", "power-off", "no-session", "session", "user-away", "user-busy", "chat",
                      "log-off", "wake-on-lan"});
    fill(AccionesFlechas0, {"collapse", "expand"});
    fill(AccionesFlechas1, {"sort-ascending", "sort-descending"});
    // The defaults are StringGrid pictures 4 to 14: status icon 0 is "connected" and icon 10 is
    // "wake-on-lan".
    for (int n = 0; n < kIconosEstado; ++n)
        m_iconosEstado[std::size_t(n)] = StringGrid.pixmap(n + 4);
}

QPixmap ConsoleImages::iconoDeFichero(const QString &fichero, int numero)
{
    if (fichero.trimmed().isEmpty())
        return {};
    QString ruta = QDir::fromNativeSeparators(fichero.trimmed());
    // Separators are normalized first, so a relative path written with backslashes also resolves
    // under the program folder.
    if (QFileInfo(ruta).isRelative())
        ruta = ProgramFolder::file(ruta);
    if (!QFileInfo(ruta).isFile())
        return {};
    QImageReader lector(ruta);
    // Number 0 reads the first image without a jump; a higher number must exist in the file, as
    // among the images of a multi-image icon file.
    if (numero > 0 && !lector.jumpToImage(numero))
        return {};
    const QImage imagen = lector.read();
    if (imagen.isNull())
        return {};
    // Scaled to fit 16 by 16 while keeping proportions: a 32 by 24 image becomes 16 by 12.
    return QPixmap::fromImage(imagen.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ConsoleImages::CargarIconosEstado(const IniDocument &config)
{
    const QString seccion = QStringLiteral("JvContenidoStringGrid");
    for (int n = 0; n < kIconosEstado; ++n) {
        const QString valor = config.value(seccion, QStringLiteral("Icon") + QString::number(n));
        const qsizetype coma = valor.indexOf(u',');
        const QString fichero = coma < 0 ? valor : valor.left(coma);
        bool ok = false;
        // With no comma the number is 0, and text after the comma that is not a number also gives
        // 0. Example: "state.ico, 3" gives file "state.ico" and number 3, since the part after the
        // comma is trimmed.
        int numero = coma < 0 ? 0 : valor.mid(coma + 1).trimmed().toInt(&ok);
        if (!ok)
            numero = 0;
        QPixmap icono = iconoDeFichero(fichero, numero);
        // Every call sets all eleven icons, so no icon from an earlier call is kept.
        m_iconosEstado[std::size_t(n)] = icono.isNull() ? StringGrid.pixmap(n + 4) : icono;
    }
}

QPixmap ConsoleImages::iconoEstado(int n) const
{
    // A number out of range gives a null pixmap.
    return n >= 0 && n < kIconosEstado ? m_iconosEstado[std::size_t(n)] : QPixmap{};
}
