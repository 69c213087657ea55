/*
 * A proxy style that repaints menus and menu-bar titles. It sizes menu items for a picture column,
 * a label, a shortcut and a submenu arrow, paints the menu panel and frame in fixed colours, and
 * draws items and highlighted titles itself, leaving everything else to the base style.
 * aplicar(QMenuBar&) creates one instance owned by the bar and sets it on the bar and on the menus
 * of the bar's actions. sizeFromContents and dibujarItem share the column and indent constants, so
 * each measured width matches where the parts are drawn.
 */
#include "XpMenuStyle.h"

#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>

XpMenuStyle::XpMenuStyle() : QProxyStyle{} {}

XpMenuStyle *XpMenuStyle::aplicar(QMenuBar &barra)
{
    // The style is parented to the bar, so it is deleted with it, and the menus refer to this same
    // instance.
    auto *estilo = new XpMenuStyle;
    estilo->setParent(&barra);
    barra.setStyle(estilo);
    // Each action of the bar that opens a menu passes that menu to aplicar(QMenu&).
    for (QAction *accion : barra.actions()) {
        if (QMenu *menu = accion->menu())
            estilo->aplicar(*menu);
    }
    return estilo;
}

void XpMenuStyle::aplicar(QMenu &menu)
{
    menu.setStyle(this);
}

int XpMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // Menus get a 1-pixel frame, no horizontal margin and 2 pixels above and below the items.
    // Small icons are 16 pixels.
    switch (metric) {
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
        return 0;
    case PM_MenuVMargin:
        return 2;
    case PM_SmallIconSize:
        return 16;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize XpMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                    const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // Only menu items are measured here. Anything else, or an option of another kind, is measured
    // by the base style.
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {kColumnaImagen + 2 * kSangriaTexto, kAlturaSeparador};
    QString texto = item->text;
    // Ampersands are dropped before measuring, since mnemonic markers take no width when drawn.
    // The part after a tab is the shortcut.
    texto.remove(u'&');
    const QStringList partes = texto.split(u'\t');
    // Worked example: a label advance of 30 gives 24 + 8 + 30 + 24 = 86. A shortcut of advance 40
    // adds 24 + 40 for 150, and a submenu adds 16 more. The width never drops below the base
    // style's proposal, and the height is at least 22 or the font height plus 6.
    int ancho = kColumnaImagen + kSangriaTexto + item->fontMetrics.horizontalAdvance(partes.first()) + 3 * kSangriaTexto;
    if (partes.size() > 1)
        ancho += 3 * kSangriaTexto + item->fontMetrics.horizontalAdvance(partes.at(1));
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        ancho += 2 * kSangriaTexto;
    return {std::max(ancho, size.width()), std::max(kAlturaItem, item->fontMetrics.height() + 6)};
}

void XpMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    if (element == PE_PanelMenu) {
        // The panel is filled with the menu background colour.
        painter->fillRect(option->rect, kFondo);
        return;
    }
    if (element == PE_FrameMenu) {
        painter->save();
        painter->setPen(kBorde);
        painter->setBrush(Qt::NoBrush);
        // The rectangle is shrunk by one pixel on the right and bottom, so the 1-pixel pen stays
        // inside option->rect.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void XpMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // Items and bar titles are drawn here only when the option really is a menu-item option.
    if (item && element == CE_MenuItem) {
        dibujarItem(*item, painter, widget);
        return;
    }
    if (item && element == CE_MenuBarItem) {
        dibujarTitulo(*item, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void XpMenuStyle::dibujarItem(const QStyleOptionMenuItem &item, QPainter *painter, const QWidget *widget) const
{
    const QRect r = item.rect;
    const QRect columna(r.left(), r.top(), kColumnaImagen, r.height());
    painter->save();
    painter->fillRect(r, kFondo);
    // A horizontal gradient runs across the picture column, light at its left edge and darker at
    // its right.
    QLinearGradient degradado(columna.topLeft(), columna.topRight());
    degradado.setColorAt(0, kColumnaClara);
    degradado.setColorAt(1, kColumnaOscura);
    painter->fillRect(columna, degradado);

    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        painter->setPen(kSeparador);
        // A separator is a line at mid-height, from 8 pixels past the picture column to 2 pixels
        // before the right edge.
        const int y = r.top() + r.height() / 2;
        painter->drawLine(columna.right() + kSangriaTexto, y, r.right() - 2, y);
        painter->restore();
        return;
    }

    const bool activo = item.state & State_Enabled;
    // The selected item gets a framed box. When the item is disabled, only the frame is drawn,
    // with no fill.
    if (item.state & State_Selected) {
        painter->setPen(kBordeResaltado);
        painter->setBrush(activo ? QBrush(kResaltado) : QBrush(Qt::NoBrush));
        painter->drawRect(r.adjusted(1, 0, -2, -1));
    }

    // A 16×16 square centred in the 24-pixel column, i.e. 4 pixels in from its left.
    const QRect imagen(columna.left() + (kColumnaImagen - 16) / 2, r.top() + (r.height() - 16) / 2, 16, 16);
    if (!item.icon.isNull()) {
        item.icon.paint(painter, imagen, Qt::AlignCenter, activo ? QIcon::Normal : QIcon::Disabled);
    } else if (item.checked) {
        QStyleOption marca(item);
        marca.rect = imagen;
        marca.state = (item.state & State_Enabled) | State_On;
        proxy()->drawPrimitive(PE_IndicatorMenuCheckMark, &marca, painter, widget);
    }

    const QColor color = item.palette.color(activo ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    painter->setPen(color);
    painter->setFont(item.font);
    int banderas = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    // Mnemonic underlines are hidden when the style hint says shortcuts are not underlined.
    if (!proxy()->styleHint(SH_UnderlineShortcut, &item, widget))
        banderas |= Qt::TextHideMnemonic;
    // Label and shortcut share one rectangle that ends 16 pixels before the item's right edge. The
    // label is aligned left and the shortcut right.
    const QRect texto = r.adjusted(kColumnaImagen + kSangriaTexto, 0, -2 * kSangriaTexto, 0);
    const QStringList partes = item.text.split(u'\t');
    painter->drawText(texto, banderas | Qt::AlignLeft, partes.first());
    if (partes.size() > 1)
        painter->drawText(texto, banderas | Qt::AlignRight, partes.at(1));
    if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption flecha(item);
        // The arrow sits in an 8-pixel strip that starts where the text rectangle ends, 16 pixels
        // from the right edge.
        flecha.rect = QRect(r.right() - 2 * kSangriaTexto, r.top(), kSangriaTexto, r.height());
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &flecha, painter, widget);
    }
    painter->restore();
}

void XpMenuStyle::dibujarTitulo(const QStyleOptionMenuItem &item, QPainter *painter, const QWidget *widget) const
{
    // Only an enabled title that is selected or pressed is drawn here. Any other title falls back
    // to the base style.
    const bool resaltado = (item.state & State_Enabled) && (item.state & (State_Selected | State_Sunken));
    if (!resaltado) {
        QProxyStyle::drawControl(CE_MenuBarItem, &item, painter, widget);
        return;
    }
    painter->save();
    painter->setPen(kBordeResaltado);
    painter->setBrush(kResaltado);
    // The box is inset 1 pixel at the top, 2 at the bottom and 1 at the right.
    painter->drawRect(item.rect.adjusted(0, 1, -1, -2));
    painter->setPen(item.palette.color(QPalette::ButtonText));
    painter->setFont(item.font);
    int banderas = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (!proxy()->styleHint(SH_UnderlineShortcut, &item, widget))
        banderas |= Qt::TextHideMnemonic;
    painter->drawText(item.rect, banderas, item.text);
    painter->restore();
}
