/*
 * Draws the keypad key pictures with QPainter on a transparent canvas and returns them as icons,
 * choosing the drawing by the key's object name. Any other name gives a null icon, which
 * TFrmOpen::addKey takes as the sign to build a text-only key.
 */
#include "KeypadGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 24;

QPixmap canvas()
{
    // The canvas is 48×48 pixels at device pixel ratio 2, so drawing uses 24×24 logical
    // coordinates and stays sharp on high-density screens.
    QPixmap pixmap(kSize * 2, kSize * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPen pen(const QColor &color)
{
    // Strokes are 3 pixels wide with round ends and joins.
    return QPen(color, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

namespace KeypadGlyphs {

QIcon glyph(const QString &keyName)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (keyName == QLatin1String("T_Intro")) {
        p.setPen(pen(QColor(60, 170, 60)));
        QPainterPath path;
        path.moveTo(19, 4);
        path.lineTo(19, 14);
        path.lineTo(6, 14);
        p.drawPath(path);
        p.drawLine(QPointF(6, 14), QPointF(11, 9));
        p.drawLine(QPointF(6, 14), QPointF(11, 19));
    } else if (keyName == QLatin1String("T_esc")) {
        p.setPen(pen(QColor(200, 50, 50)));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    } else if (keyName == QLatin1String("T_atras")) {
        p.setPen(pen(QColor(40, 90, 180)));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
    } else if (keyName == QLatin1String("T_supr")) {
        p.setPen(QPen(QColor(90, 90, 90), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tag;
        tag.moveTo(2, 12);
        tag.lineTo(8, 5);
        tag.lineTo(21, 5);
        tag.lineTo(21, 19);
        tag.lineTo(8, 19);
        tag.closeSubpath();
        p.drawPath(tag);
        p.drawLine(QPointF(11, 9), QPointF(17, 15));
        p.drawLine(QPointF(17, 9), QPointF(11, 15));
    } else {
        // Returning here ends the painter through its destructor, and the pixmap is discarded.
        return {};
    }
    // The painter is ended before the pixmap goes into the icon, so the drawing is complete.
    p.end();
    return QIcon(pixmap);
}

} // namespace KeypadGlyphs
