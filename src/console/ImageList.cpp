/*
 * Keeps pictures at one fixed size: a larger picture is scaled down keeping its aspect, and any
 * off-size picture is centred on a transparent canvas; an out-of-range number gives a null picture
 * or icon.
 */
#include "ImageList.h"

#include <QPainter>

void ImageList::add(const QPixmap &pixmap)
{
    // Null pictures are stored as they are, so they still take a number.
    if (pixmap.isNull() || pixmap.size() == m_size) {
        m_pixmaps.append(pixmap);
        return;
    }
    // Pad or scale to the list's size, keeping the picture centred (flags are 16x11).
    QPixmap scaled = pixmap.width() > m_size.width() || pixmap.height() > m_size.height()
                         ? pixmap.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : pixmap;
    QPixmap padded(m_size);
    padded.fill(Qt::transparent);
    QPainter painter(&padded);
    // A 16x11 picture in a 16x16 list is drawn at (0, 2).
    painter.drawPixmap((m_size.width() - scaled.width()) / 2, (m_size.height() - scaled.height()) / 2, scaled);
    painter.end();
    m_pixmaps.append(padded);
}

QPixmap ImageList::pixmap(int index) const
{
    return index >= 0 && index < m_pixmaps.size() ? m_pixmaps.at(index) : QPixmap{};
}

QIcon ImageList::icon(int index) const
{
    const QPixmap p = pixmap(index);
    return p.isNull() ? QIcon{} : QIcon{p};
}
