/*
 * Holds the mapping mode, origins and extents, and turns them into transforms from logical units.
 * The extents are divisors in pageTransform() and windowOnto(), so the setters refuse a zero or
 * non-finite one and keep the previous value.
 */
#include "formats/metafile/player/metamapping.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

bool usable(QSizeF ext)
{
    return ext.width() != 0 && ext.height() != 0 && std::isfinite(ext.width()) && std::isfinite(ext.height());
}

QSizeF scaled(QSizeF ext, double xNum, double xDenom, double yNum, double yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return {};
    return {ext.width() * xNum / xDenom, ext.height() * yNum / yDenom};
}

constexpr double MmPerInch = 25.4;

} // namespace

void MetaMapping::setMode(int mode)
{
    if (mode < Gdi::MmText || mode > Gdi::MmAnisotropic)
        return;
    mode_ = mode;
}

void MetaMapping::setWindowExt(QSizeF ext, bool always)
{
    if ((always || extentsCount()) && usable(ext))
        windowExt_ = ext;
}

void MetaMapping::setViewportExt(QSizeF ext, bool always)
{
    // always lifts only the extentsCount() condition; the extent must still be usable.
    if ((always || extentsCount()) && usable(ext))
        viewportExt_ = ext;
}

void MetaMapping::scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom)
{
    setWindowExt(scaled(windowExt_, xNum, xDenom, yNum, yDenom));
}

void MetaMapping::scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom)
{
    setViewportExt(scaled(viewportExt_, xNum, xDenom, yNum, yDenom));
}

QTransform MetaMapping::pageTransform(QSizeF pxPerMm) const
{
    double sx = 1;
    double sy = 1;
    switch (mode_) {
    case Gdi::MmText: break;
    // The fixed modes have y growing upwards, hence the negative sy. At 4 pixels per mm a unit of
    // 0.1 mm gives sx 0.4 and sy -0.4.
    case Gdi::MmLoMetric: sx = pxPerMm.width() / 10; sy = -pxPerMm.height() / 10; break;
    case Gdi::MmHiMetric: sx = pxPerMm.width() / 100; sy = -pxPerMm.height() / 100; break;
    case Gdi::MmLoEnglish: sx = pxPerMm.width() * MmPerInch / 100; sy = -pxPerMm.height() * MmPerInch / 100; break;
    case Gdi::MmHiEnglish: sx = pxPerMm.width() * MmPerInch / 1000; sy = -pxPerMm.height() * MmPerInch / 1000; break;
    case Gdi::MmTwips: sx = pxPerMm.width() * MmPerInch / 1440; sy = -pxPerMm.height() * MmPerInch / 1440; break;
    default:
        sx = viewportExt_.width() / windowExt_.width();
        sy = viewportExt_.height() / windowExt_.height();
        if (mode_ == Gdi::MmIsotropic) {
            // Both axes take the smaller scale and keep their own direction: 2 and -3 become 2 and
            // -2.
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
    }
    // The offsets put the window origin on the viewport origin: with sx 2, window x 10 and
    // viewport x 5, dx is -15 and 10 maps to 5.
    return QTransform(sx, 0, 0, sy, viewportOrg_.x() - windowOrg_.x() * sx, viewportOrg_.y() - windowOrg_.y() * sy);
}

// Stretches the window over target whatever the mode and viewport, each axis by itself, so
// proportions may change. The window origin lands on target's top left, and a negative extent
// flips its axis.
QTransform MetaMapping::windowOnto(const QRectF& target) const
{
    const double sx = target.width() / windowExt_.width();
    const double sy = target.height() / windowExt_.height();
    return QTransform(sx, 0, 0, sy, target.left() - windowOrg_.x() * sx, target.top() - windowOrg_.y() * sy);
}
