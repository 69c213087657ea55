#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>

// A numbered list of pictures of one size, as the console's menus, trees and grid refer
// to them by number. A number past the end gives a null picture.
class ImageList
{
public:
    explicit ImageList(QSize size = {16, 16}) : m_size{size} {}

    QSize size() const { return m_size; }
    int count() const { return int(m_pixmaps.size()); }
    void add(const QPixmap &pixmap);
    void clear() { m_pixmaps.clear(); }

    QPixmap pixmap(int index) const;
    QIcon icon(int index) const;

private:
    QSize m_size;
    QList<QPixmap> m_pixmaps;
};
