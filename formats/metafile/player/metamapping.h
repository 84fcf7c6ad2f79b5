#pragma once

#include "formats/metafile/gdiconstants.h"

#include <QPointF>
#include <QSizeF>
#include <QTransform>

// The page mapping of a metafile's device context: the mapping mode with the window and the
// viewport (origins and extents), from logical units to the pixels of the reference device.
// Extents of 0 and modes out of range (Gdi::MmText to Gdi::MmAnisotropic) are refused and
// leave the mapping as it was, so the mapping never divides by zero.
class MetaMapping {
public:
    int mode() const { return mode_; }
    void setMode(int mode);

    QPointF windowOrg() const { return windowOrg_; }
    QSizeF windowExt() const { return windowExt_; }
    QPointF viewportOrg() const { return viewportOrg_; }
    QSizeF viewportExt() const { return viewportExt_; }
    void setWindowOrg(QPointF org) { windowOrg_ = org; }
    void setViewportOrg(QPointF org) { viewportOrg_ = org; }
    // Extents count only in the isotropic and anisotropic modes, as in the system's own
    // drawing; setting them in another mode is ignored unless always is set.
    void setWindowExt(QSizeF ext, bool always = false);
    void setViewportExt(QSizeF ext, bool always = false);
    // Multiplies an extent by num / denom on each axis; a zero denominator or result is refused.
    void scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);

    // Logical units to reference-device pixels, the device having pxPerMm pixels per millimetre
    // on each axis (what the metric and English modes need).
    QTransform pageTransform(QSizeF pxPerMm) const;
    // The window alone mapped onto target, ignoring mode and viewport: how a placeable WMF's
    // logical space reaches its frame.
    QTransform windowOnto(const QRectF& target) const;

private:
    bool extentsCount() const { return mode_ == Gdi::MmIsotropic || mode_ == Gdi::MmAnisotropic; }

    int mode_ = Gdi::MmText;
    QPointF windowOrg_;
    QSizeF windowExt_{1, 1};
    QPointF viewportOrg_;
    QSizeF viewportExt_{1, 1};
};
