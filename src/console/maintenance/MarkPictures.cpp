/*
 * Paints three 16-pixel icons with QPainter at run time: a green tick, a red cross and a blue
 * figure. Each one goes through drawn. drawn hands the drawing code a transparent pixmap and
 * stores the result under the Normal, Selected and Disabled modes.
 */
#include "MarkPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int Size{16};

template<typename Draw> QIcon drawn(Draw draw)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so painting ends before the pixmap is copied into the
        // icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    QIcon icon;
    // Giving Selected and Disabled their own pixmap stops QIcon from generating tinted or greyed
    // variants, so the mark looks the same in every state.
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Selected);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

} // namespace

QIcon MarkPictures::granted()
{
    return drawn([](QPainter &p) {
        // Coordinates below are in the 16-by-16 pixmap; the wide round-capped pen draws the tick
        // as one path.
        p.setPen(QPen(QColor(0x2e, 0x8b, 0x2e), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(3, 8.5);
        tick.lineTo(6.5, 12);
        tick.lineTo(13, 4);
        p.drawPath(tick);
    });
}

QIcon MarkPictures::denied()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(0xc0, 0x28, 0x28), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

QIcon MarkPictures::person()
{
    return drawn([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3a, 0x6e, 0xa5));
        p.drawEllipse(QRectF(5, 1, 6, 6));
        p.drawRoundedRect(QRectF(2, 8.5, 12, 7), 3, 3);
    });
}
