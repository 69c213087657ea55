/*
 * Produces patches of the scaled picture from changed rectangles of a 32-bit screen. scale clips
 * the change and copies it unchanged when no scaling is needed. It scales the whole screen when
 * the change covers half its area or more. Otherwise it maps the change into the scaled picture,
 * widens that back to the source pixels feeding it, and scales only that piece. scaledPiece halves
 * repeatedly through two alternating scratch images before the final smooth scale.
 */
#include "FrameScaler.h"

#include <cmath>

namespace {

// Past this share of the screen a whole-screen scale costs no more than a piece.
constexpr double WholeScreenShare = 0.5;

} // namespace

QRect FrameScaler::mapToScaled(const QRect &rect, QSize source, QSize scaled)
{
    // Empty sizes or an empty rect give an empty rectangle instead of a division by zero.
    if (source.isEmpty() || scaled.isEmpty() || rect.isEmpty())
        return {};
    const double sx = double(scaled.width()) / source.width();
    const double sy = double(scaled.height()) / source.height();
    // One pixel more on every side: the filter blends neighbours across the edge.
    const int left = int(std::floor(rect.left() * sx)) - 1;
    const int top = int(std::floor(rect.top() * sy)) - 1;
    // Example: source width 1000 scaled to 500 (sx 0.5), columns 101..200 give left floor(50.5)-1
    // = 49 and right ceil(100.5)+1 = 102, so scaled columns 49..101 before clipping to the
    // picture.
    const int right = int(std::ceil((rect.right() + 1) * sx)) + 1;
    const int bottom = int(std::ceil((rect.bottom() + 1) * sy)) + 1;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), scaled);
}

FrameScaler::Patch FrameScaler::scale(const QImage &source, const QRect &dirty, QSize size)
{
    Q_ASSERT(source.depth() == 32);
    const QRect whole = source.rect();
    const QRect changed = dirty & whole;
    if (changed.isEmpty())
        return {};
    // With no scaling the patch is a copy of the changed pixels, placed where they were.
    if (size.isEmpty() || size == source.size())
        return {source.copy(changed), changed};

    // A change of half the screen's area or more rebuilds the whole scaled picture.
    if (double(changed.width()) * changed.height() >= WholeScreenShare * whole.width() * whole.height())
        return {scaledPiece(source, size), QRect(QPoint(0, 0), size)};

    const QRect target = mapToScaled(changed, source.size(), size);
    if (target.isEmpty())
        return {};
    // The source pixels that land in target, rounded outwards.
    const double sx = double(source.width()) / size.width();
    const double sy = double(source.height()) / size.height();
    // Inverse of mapToScaled without the extra pixel, clipped to the screen so the view below
    // stays inside the source's memory.
    const QRect from = QRect(QPoint(int(std::floor(target.left() * sx)), int(std::floor(target.top() * sy))),
                             QPoint(int(std::ceil((target.right() + 1) * sx)) - 1,
                                    int(std::ceil((target.bottom() + 1) * sy)) - 1))
        & whole;
    // A view of the source's pixels, not a copy: copying a large piece costs more than
    // scaling it.
    const QImage piece(source.constBits() + qsizetype(from.top()) * source.bytesPerLine() + qsizetype(from.left()) * 4,
                       from.width(), from.height(), source.bytesPerLine(), source.format());
    return {scaledPiece(piece, target.size()), target};
}

QImage FrameScaler::scaledPiece(const QImage &piece, QSize size)
{
    const QImage *from = &piece;
    int next = 0;
    // Halves while both sides stay at least twice the target's: 1920x1080 to 240x135 halves three
    // times to exactly 240x135 and then only copies.
    while (from->width() >= 2 * size.width() && from->height() >= 2 * size.height() && from->width() >= 2
           && from->height() >= 2) {
        // Each halving reads the image written before and writes the other scratch image, so input
        // and output never overlap.
        halve(*from, m_scratch[next]);
        from = &m_scratch[next];
        next ^= 1;
    }
    // The copy keeps the result apart from the scratch image reused by the next call.
    if (from->size() == size)
        return from->copy();
    return from->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void FrameScaler::halve(const QImage &in, QImage &out)
{
    // An odd last row or column of in is dropped.
    const int width = in.width() / 2;
    const int height = in.height() / 2;
    // Also reallocates when out shares its data with another QImage, so writing cannot change an
    // image already handed out.
    if (out.size() != QSize(width, height) || out.format() != in.format() || out.isDetached() == false)
        out = QImage(width, height, in.format());
    // Two channels at a time in 16-bit lanes: four pixels summed cannot overflow a lane.
    constexpr uint32_t lanes = 0x00ff00ffu;
    for (int y = 0; y < height; ++y) {
        const auto *top = reinterpret_cast<const uint32_t *>(in.constScanLine(2 * y));
        const auto *bottom = reinterpret_cast<const uint32_t *>(in.constScanLine(2 * y + 1));
        auto *row = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
            // Each 16-bit lane holds one channel (low: blue and red, high: green and the top
            // byte); adding 2 rounds the divide by four to nearest, e.g. 4*255+2 = 1022, shifted
            // right by 2 gives 255.
            const uint32_t low = (a & lanes) + (b & lanes) + (c & lanes) + (d & lanes) + 0x00020002u;
            const uint32_t high = ((a >> 8) & lanes) + ((b >> 8) & lanes) + ((c >> 8) & lanes) + ((d >> 8) & lanes)
                + 0x00020002u;
            row[x] = ((low >> 2) & lanes) | (((high >> 2) & lanes) << 8);
        }
    }
}
