/*
 * Paints a fixed-height header as a vertical gradient, lighter at the top, in the focus or
 * non-focus colour, with the caption in bold white; changing the text or the highlight queues a
 * repaint.
 */
#include "GradientHeader.h"

#include <QPainter>

GradientHeader::GradientHeader(const QString &objectName, const QString &texto, QWidget *parent)
    : QWidget{parent}, m_texto{texto}
{
    setObjectName(objectName);
    setFixedHeight(kAltura);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GradientHeader::setText(const QString &texto)
{
    m_texto = texto;
    update();
}

void GradientHeader::setResaltado(bool conFoco)
{
    // An unchanged highlight returns early, so repeated calls with the same state queue no
    // repaint.
    if (m_resaltado == conFoco)
        return;
    m_resaltado = conFoco;
    update();
}

void GradientHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Both gradient ends take the same colour; a light sheen keeps it from looking flat.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, color().lighter(115));
    g.setColorAt(1, color());
    p.fillRect(rect(), g);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The caption is inset 6 pixels on the left and 4 on the right.
    p.drawText(rect().adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, m_texto);
}
