#include "FrameScaler.h"

#include <cmath>

namespace {

// Past this share of the screen a whole-screen scale costs no more than a piece.
constexpr double WholeScreenShare = 0.5;

} // namespace

QRect FrameScaler::mapToScaled(const QRect &rect, QSize source, QSize scaled)
{
    if (source.isEmpty() || scaled.isEmpty() || rect.isEmpty())
        return {};
    const double sx = double(scaled.width()) / source.width();
    const double sy = double(scaled.height()) / source.height();
    // One pixel more on every side: the filter blends neighbours across the edge.
    const int left = int(std::floor(rect.left() * sx)) - 1;
    const int top = int(std::floor(rect.top() * sy)) - 1;
    const int right = int(std::ceil((rect.right() + 1) * sx)) + 1;
    const int bottom = int(std::ceil((rect.bottom() + 1) * sy)) + 1;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), scaled);
}

FrameScaler::Patch FrameScaler::scale(const QImage &source, const QRect &dirty, QSize size)
{
    const QRect whole = source.rect();
    const QRect changed = dirty & whole;
    if (changed.isEmpty())
        return {};
    if (size.isEmpty() || size == source.size())
        return {source.copy(changed), changed};

    if (double(changed.width()) * changed.height() >= WholeScreenShare * whole.width() * whole.height())
        return {source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), QRect(QPoint(0, 0), size)};

    const QRect target = mapToScaled(changed, source.size(), size);
    if (target.isEmpty())
        return {};
    // The source pixels that land in target, rounded outwards.
    const double sx = double(source.width()) / size.width();
    const double sy = double(source.height()) / size.height();
    const QRect from = QRect(QPoint(int(std::floor(target.left() * sx)), int(std::floor(target.top() * sy))),
                             QPoint(int(std::ceil((target.right() + 1) * sx)) - 1,
                                    int(std::ceil((target.bottom() + 1) * sy)) - 1))
        & whole;
    return {source.copy(from).scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), target};
}
