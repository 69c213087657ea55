/*
 * Paints and runs a collapsible bar of QActions: row 0 is the header and rows 1..n are the items
 * on screen. m_items holds every action in order. itemsVisibles drops hidden actions, and
 * itemsEnPantalla also drops scrolled-away ones and returns nothing while collapsed. Row numbers
 * always index itemsEnPantalla, so the focus mark, the hover underline, clicks and painting all go
 * through rectLinea and that list. Changes to items, collapse or scroll state call updateGeometry
 * so the enclosing layout resizes the bar; contenidoCambiado and plegadaCambiada report what
 * changed.
 */
#include "ActionBar.h"

#include "ImageList.h"

#include <QAction>
#include <QActionEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

ActionBar::ActionBar(const QString &objectName, const ImageList &flechas, QWidget *parent)
    : QWidget{parent}, m_flechas{flechas}
{
    setObjectName(objectName);
    // The bar never takes focus; its focus mark is set only through setMarca.
    setFocusPolicy(Qt::NoFocus);
    // Mouse tracking delivers moves without a pressed button, which the hover underline needs.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ActionBar::setCaption(const QString &texto)
{
    m_caption = texto;
    update();
}

int ActionBar::anchoParaCaption(const QFont &fuente, const QString &texto)
{
    QFont negrita = fuente;
    negrita.setBold(true);
    // A caption 100 pixels wide in bold needs 6 + 100 + 24 = 130 pixels.
    return kMargenCaption + QFontMetrics(negrita).horizontalAdvance(texto) + kMargenBoton;
}

void ActionBar::addItem(QAction *accion)
{
    m_items.append(accion);
    addAction(accion);   // action events tell us when it is shown, hidden or renamed
    updateGeometry();
    Q_EMIT contenidoCambiado();
}

bool ActionBar::event(QEvent *event)
{
    // Added actions send ActionChanged when their visibility, text or enabled state changes. A
    // visibility change alters the row count and so the height.
    if (event->type() == QEvent::ActionChanged) {
        updateGeometry();
        update();
        Q_EMIT contenidoCambiado();
    }
    return QWidget::event(event);
}

QList<QAction *> ActionBar::itemsVisibles() const
{
    QList<QAction *> out;
    for (QAction *a : m_items) {
        if (a->isVisible())
            out.append(a);
    }
    return out;
}

QList<QAction *> ActionBar::itemsEnPantalla() const
{
    QList<QAction *> out;
    // While collapsed there are no rows, so hover and clicks find no item.
    if (m_plegada)
        return out;
    for (QAction *a : itemsVisibles()) {
        if (!m_desplazados.contains(a))
            out.append(a);
    }
    return out;
}

void ActionBar::setCollapsed(bool plegada)
{
    // An unchanged state returns early, so plegadaCambiada is emitted only on a real change.
    if (m_plegada == plegada)
        return;
    m_plegada = plegada;
    updateGeometry();
    update();
    Q_EMIT plegadaCambiada(plegada);
}

void ActionBar::setCabeceraDesplazada(bool desplazada)
{
    if (m_cabeceraDesplazada == desplazada)
        return;
    m_cabeceraDesplazada = desplazada;
    updateGeometry();
    update();
}

void ActionBar::setItemDesplazado(QAction *accion, bool desplazado)
{
    // Checking membership first keeps m_desplazados free of duplicates and skips needless
    // relayouts.
    if (desplazado == m_desplazados.contains(accion))
        return;
    if (desplazado)
        m_desplazados.append(accion);
    else
        m_desplazados.removeAll(accion);
    updateGeometry();
    update();
}

void ActionBar::setMarca(int linea)
{
    if (m_marca == linea)
        return;
    m_marca = linea;
    update();
}

int ActionBar::alturaPrevista() const
{
    // This ignores the header and item scrolling: 3 visible items give 30 + 3 * 23 = 99.
    const int items = m_plegada ? 0 : int(itemsVisibles().size());
    return 30 + kEspacioSuperior + items * kAlturaItem;
}

QSize ActionBar::sizeHint() const
{
    const int cabecera = m_cabeceraDesplazada ? 0 : kAlturaCabecera;
    const qsizetype items = itemsEnPantalla().size();
    // If some items are visible but all are scrolled away, the body is still 2 * 5 = 10 pixels.
    // With the header shown and 4 items on screen the height is 20 + 92 + 10 = 122.
    const int cuerpo = m_plegada || itemsVisibles().isEmpty() ? 0 : int(items) * kAlturaItem + 2 * kMargen;
    return {100, cabecera + cuerpo};
}

QColor ActionBar::colorCuerpo() const
{
    return m_plegada ? kCuerpoPlegado : palette().color(QPalette::Button);
}

// Row k >= 1 starts at the header height + (k - 1) * 23 + 5; with the header shown, row 2 spans y
// 48 to 70.
QRect ActionBar::rectLinea(int linea) const
{
    const int cabecera = m_cabeceraDesplazada ? 0 : kAlturaCabecera;
    if (linea == 0)
        return QRect(0, 0, width(), cabecera);
    return QRect(0, cabecera + (linea - 1) * kAlturaItem + kMargen, width(), kAlturaItem);
}

void ActionBar::ejecutarLinea(int linea)
{
    if (linea == 0) {
        // The header toggles only when the collapse button is drawn, that is, when some item is
        // visible.
        if (botonPlegarVisible())
            setCollapsed(!m_plegada);
        return;
    }
    const QList<QAction *> visibles = itemsEnPantalla();
    // The row is checked against the on-screen list, and a disabled action is not triggered.
    if (linea >= 1 && linea <= visibles.size() && visibles.at(linea - 1)->isEnabled())
        visibles.at(linea - 1)->trigger();
}

int ActionBar::itemEn(const QPoint &pos) const
{
    const QList<QAction *> visibles = itemsEnPantalla();
    // Returns a 1-based row, or -1 over the header, the margins or empty space.
    for (int i = 0; i < visibles.size(); ++i) {
        if (rectLinea(i + 1).contains(pos))
            return i + 1;
    }
    return -1;
}

void ActionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int cabecera = m_cabeceraDesplazada ? 0 : kAlturaCabecera;
    const QRect cuerpo(0, cabecera, width(), height() - cabecera);
    // The whole body is filled first; the header gradient is then drawn over the top band.
    p.fillRect(cuerpo, colorCuerpo());
    if (cabecera > 0) {
        const QRect rc(0, 0, width(), cabecera);
        QLinearGradient g(0, 0, 0, cabecera);
        g.setColorAt(0, kBorde.lighter(125));
        g.setColorAt(1, kBorde);
        p.fillRect(rc, g);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette().color(QPalette::Window));
        // A panel narrowed below the caption shows it elided rather than cut mid-letter.
        const QRect texto = rc.adjusted(kMargenCaption, 0, -kMargenBoton, 0);
        p.drawText(texto, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(m_caption, Qt::ElideRight, texto.width()));
        if (botonPlegarVisible()) {
            // Picture 0 is drawn while expanded and picture 1 while collapsed. It is placed 18
            // pixels from the right edge and centred vertically.
            const QPixmap flecha = m_flechas.pixmap(m_plegada ? 1 : 0);
            p.drawPixmap(rc.right() - 18, (cabecera - flecha.height()) / 2, flecha);
        }
    }
    // With the header scrolled away, the outline takes the Button colour.
    p.setPen(cabecera > 0 ? kSeparador : palette().color(QPalette::Button));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QList<QAction *> visibles = itemsEnPantalla();
    p.setFont(font());
    for (int i = 0; i < visibles.size(); ++i) {
        const QRect rc = rectLinea(i + 1);
        const QAction *a = visibles.at(i);
        QColor texto = palette().color(QPalette::WindowText);
        if (!a->isEnabled())
            texto = palette().color(QPalette::Disabled, QPalette::WindowText);
        QFont f = font();
        // Only the hovered item is underlined, and only when it is enabled.
        f.setUnderline(i + 1 == m_caliente && a->isEnabled());
        p.setFont(f);
        p.setPen(texto);
        a->icon().paint(&p, QRect(rc.left() + 8, rc.top() + (rc.height() - 16) / 2, 16, 16),
                        Qt::AlignCenter, a->isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // Ampersands are removed so mnemonic markers do not show as text.
        p.drawText(rc.adjusted(30, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, a->text().remove(u'&'));
    }
    // The focus mark is a dotted rectangle inset by 1 pixel. It is white on the dark header and
    // black on the items.
    if (m_marca >= 0) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rectLinea(m_marca).adjusted(1, 1, -1, -1);
        QPen pen(Qt::DotLine);
        pen.setColor(m_marca == 0 ? Qt::white : Qt::black);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
}

void ActionBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The header band is tested first; when the header is scrolled away, the whole bar is item
    // area.
    if (!m_cabeceraDesplazada && pos.y() < kAlturaCabecera) {
        ejecutarLinea(0);
        return;
    }
    const int linea = itemEn(pos);
    if (linea > 0)
        ejecutarLinea(linea);
}

void ActionBar::mouseMoveEvent(QMouseEvent *event)
{
    const int linea = itemEn(event->position().toPoint());
    // The bar repaints only when the hovered row changes.
    if (linea != m_caliente) {
        m_caliente = linea;
        setCursor(linea > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void ActionBar::leaveEvent(QEvent *)
{
    // Clearing the hover row on leave keeps an underline from staying after the pointer leaves.
    m_caliente = -1;
    update();
}
