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
    if (mode < Text || mode > Anisotropic)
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
    case Text: break;
    case LoMetric: sx = pxPerMm.width() / 10; sy = -pxPerMm.height() / 10; break;
    case HiMetric: sx = pxPerMm.width() / 100; sy = -pxPerMm.height() / 100; break;
    case LoEnglish: sx = pxPerMm.width() * MmPerInch / 100; sy = -pxPerMm.height() * MmPerInch / 100; break;
    case HiEnglish: sx = pxPerMm.width() * MmPerInch / 1000; sy = -pxPerMm.height() * MmPerInch / 1000; break;
    case Twips: sx = pxPerMm.width() * MmPerInch / 1440; sy = -pxPerMm.height() * MmPerInch / 1440; break;
    default:
        sx = viewportExt_.width() / windowExt_.width();
        sy = viewportExt_.height() / windowExt_.height();
        if (mode_ == Isotropic) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
    }
    return QTransform(sx, 0, 0, sy, viewportOrg_.x() - windowOrg_.x() * sx, viewportOrg_.y() - windowOrg_.y() * sy);
}

QTransform MetaMapping::windowOnto(const QRectF& target) const
{
    const double sx = target.width() / windowExt_.width();
    const double sy = target.height() / windowExt_.height();
    return QTransform(sx, 0, 0, sy, target.left() - windowOrg_.x() * sx, target.top() - windowOrg_.y() * sy);
}
