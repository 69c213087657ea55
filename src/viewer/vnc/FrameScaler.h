#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// Turns a changed rectangle of the remote screen into the matching piece of the scaled
// picture, with a smooth (area-averaging) filter. Only the changed piece is scaled unless it
// covers most of the screen. Large reductions first halve the piece with a 2x2 box filter
// (cheap, and the same area average), so the smooth filter reads a quarter of the pixels.
// One scaler per connection thread: it keeps its scratch images between pictures.
class FrameScaler
{
public:
    struct Patch
    {
        QImage image;    // the new pixels
        QRect target;    // where they go in the scaled picture
    };

    // source: the whole remote screen (32-bit pixels); dirty: the changed part of it;
    // size: the picture's size (empty: unscaled).
    Patch scale(const QImage &source, const QRect &dirty, QSize size);
    // The rectangle of the scaled picture that covers rect of the source.
    static QRect mapToScaled(const QRect &rect, QSize source, QSize scaled);
    // Each pixel of out the average of a 2x2 block of in (out's size: half of in's, rounded
    // down); out is reallocated only when its size changes.
    static void halve(const QImage &in, QImage &out);

private:
    QImage scaledPiece(const QImage &piece, QSize size);

    QImage m_scratch[2];
};
