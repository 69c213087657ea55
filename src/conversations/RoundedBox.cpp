/*
 * Paints a rounded rectangle in the fill and border colours set on it. Mouse events pass through
 * it to whatever lies underneath.
 */
#include "RoundedBox.h"

#include <QPainter>

RoundedBox::RoundedBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedBox::setColors(const QColor &fill, const QColor &border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_border);
    painter.setBrush(m_fill);
    // The half-pixel inset puts the antialiased one-pixel border on pixel centres inside the
    // widget, so it is not clipped at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
}
