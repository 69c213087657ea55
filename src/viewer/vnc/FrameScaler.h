#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// Turns a changed rectangle of the remote screen into the matching piece of the scaled
// picture, with a smooth (area-averaging) filter. Only the changed piece is scaled unless
// it covers most of the screen.
class FrameScaler
{
public:
    struct Patch
    {
        QImage image;    // the new pixels
        QRect target;    // where they go in the scaled picture
    };

    // source: the whole remote screen; dirty: the changed part of it; size: the picture's size
    // (empty: unscaled).
    static Patch scale(const QImage &source, const QRect &dirty, QSize size);
    // The rectangle of the scaled picture that covers rect of the source.
    static QRect mapToScaled(const QRect &rect, QSize source, QSize scaled);
};
