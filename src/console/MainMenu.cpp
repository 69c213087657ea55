/*
 * Builds the main menu bar's four menus and their items once, in the constructor. Each menu and
 * action is registered by object name in a hash, so the rest of the console finds them through
 * menu() and item(). Every item goes through crearItem, which sets its picture through setImagen.
 * setImagen takes the same picture number from the normal and the disabled image list and combines
 * the two into one icon. It also records the number for imagen().
 */
#include "MainMenu.h"

#include "ImageList.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

MainMenu::MainMenu(QMenuBar &barra, const ImageList &imagenes, const ImageList &imagenesDes)
    : QObject{&barra}, m_barra{barra}, m_lista{imagenes}, m_listaDes{imagenesDes}
{
    // The bar, the menus, the separators and the items all get object names, because other code
    // looks them up by name.
    barra.setObjectName(QStringLiteral("JvMainMenu"));
    QMenu *archivo = crearMenu(QStringLiteral("Archivo"), QStringLiteral("&Archivo"));
    crearItem(archivo, QStringLiteral("Preferencias"), QStringLiteral("Preferencias..."), 0);
    crearItem(archivo, QStringLiteral("CambiodeSupervisor"), QStringLiteral("Cambio de Supervisor..."), 12);
    archivo->addSeparator()->setObjectName(QStringLiteral("N1"));
    crearItem(archivo, QStringLiteral("Salir"), QStringLiteral("Salir"), 1);

    QMenu *ver = crearMenu(QStringLiteral("Ver"), QStringLiteral("&Ver"));
    crearItem(ver, QStringLiteral("PanelDeNavegacion"), QStringLiteral("Panel de navegación"), 2);
    crearItem(ver, QStringLiteral("Acciones"), QStringLiteral("Acciones"), 4);
    crearItem(ver, QStringLiteral("Mensajes"), QStringLiteral("Conversaciones"), 8);
    crearItem(ver, QStringLiteral("BarraDeEstado"), QStringLiteral("Barra de estado"), 10);
    ver->addSeparator()->setObjectName(QStringLiteral("LineaVer"));
    // Picture 15 (a desktop being restored) rather than 12, which is the change of supervisor.
    crearItem(ver, QStringLiteral("RestaurarEscritorioPredeterminado"),
              QStringLiteral("Restaurar escritorio predeterminado"), 15);

    QMenu *ir = crearMenu(QStringLiteral("Ir"), QStringLiteral("&Ir"));
    crearItem(ir, QStringLiteral("Equipos"), QStringLiteral("Equipos"), 13);
    crearItem(ir, QStringLiteral("Supervision"), QStringLiteral("Supervisión"), 14);
    ir->addSeparator()->setObjectName(QStringLiteral("N2"));
    crearItem(ir, QStringLiteral("Consoladecontrolremoto"), QStringLiteral("Consola de control remoto..."), 16);
    crearItem(ir, QStringLiteral("Informes"), QStringLiteral("Informes..."), 17);

    QMenu *ayuda = crearMenu(QStringLiteral("Ayuda"), QStringLiteral("A&yuda"));
    crearItem(ayuda, QStringLiteral("AyudaDeControl"), QStringLiteral("Ayuda de Palvorin 2009"), 18);
    crearItem(ayuda, QStringLiteral("AcercaDe"), QStringLiteral("Acerca de ..."), 19);
}

QMenu *MainMenu::crearMenu(const QString &nombre, const QString &texto)
{
    // addMenu creates the menu and the bar owns it; the hash only refers to it.
    QMenu *menu = m_barra.addMenu(texto);
    menu->setObjectName(nombre);
    m_menus.insert(nombre, menu);
    return menu;
}

QAction *MainMenu::crearItem(QMenu *menu, const QString &nombre, const QString &texto, int imagen)
{
    // Parenting the action to its menu makes the menu delete it.
    auto *accion = new QAction(texto, menu);
    accion->setObjectName(nombre);
    menu->addAction(accion);
    m_items.insert(nombre, accion);
    // The picture is set only after the action is in m_items, because setImagen finds the action
    // by name.
    setImagen(nombre, imagen);
    return accion;
}

void MainMenu::setImagen(const QString &nombre, int imagen)
{
    QAction *accion = item(nombre);
    // A name not made by crearItem is ignored, and no picture number is recorded for it.
    if (!accion)
        return;
    // The number is kept for imagen(), which answers -1 for a name that never got one.
    m_imagenes.insert(nombre, imagen);
    QIcon icono;
    icono.addPixmap(m_lista.pixmap(imagen), QIcon::Normal);
    // The same index is used in both lists, so the disabled look of an item comes from the second
    // list.
    icono.addPixmap(m_listaDes.pixmap(imagen), QIcon::Disabled);
    accion->setIcon(icono);
}
