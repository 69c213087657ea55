#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class ImageList;
class QAction;
class QMenu;
class QMenuBar;

// The main menu (JvMainMenu): Archivo, Ver, Ir and Ayuda with their items, each named after
// its component and carrying its picture number of the main menu list.
class MainMenu : public QObject
{
    Q_OBJECT

public:
    MainMenu(QMenuBar &barra, const ImageList &imagenes, const ImageList &imagenesDes);

    QAction *item(const QString &nombre) const { return m_items.value(nombre); }
    QMenu *menu(const QString &nombre) const { return m_menus.value(nombre); }
    QList<QMenu *> menus() const { return m_menus.values(); }
    // Sets the item's picture number (the "Ver" items switch pictures with their panel).
    void setImagen(const QString &nombre, int imagen);
    int imagen(const QString &nombre) const { return m_imagenes.value(nombre, -1); }

private:
    QMenu *crearMenu(const QString &nombre, const QString &texto);
    QAction *crearItem(QMenu *menu, const QString &nombre, const QString &texto, int imagen);

    QMenuBar &m_barra;
    const ImageList &m_lista;
    const ImageList &m_listaDes;
    QHash<QString, QAction *> m_items;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, int> m_imagenes;
};
