/*
 * Draws a picture into a widget through a cached rendering and reports the mouse over it. Changes
 * of the picture or of a drawing setting run through pictureChanged, which drops the cache, adapts
 * the size, decides whether the view hides what lies beneath and asks for a repaint. paintEvent
 * then renders only when the cache is stale or lacks the needed part, and copies from it. The
 * position is kept both as requested and as clamped for Qt, and mouse points are converted between
 * the two.
 */
#include "view/imageview.h"

#include "base/exceptions.h"
#include "base/platformfaults.h"
#include "imaging/graphic.h"
#include "platform/failuredisplay.h"
#include "platform/mousecapture.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    picture_.onChange = [this] { pictureChanged(); };
}

TImage::~TImage()
{
    MouseCapture::release(this);
}

void TImage::setStretch(bool on)
{
    if (on != settings_.stretch) {
        settings_.stretch = on;
        settingChanged();
    }
}

void TImage::setProportional(bool on)
{
    if (on != settings_.proportional) {
        settings_.proportional = on;
        settingChanged();
    }
}

void TImage::setCenter(bool on)
{
    if (on != settings_.center) {
        settings_.center = on;
        settingChanged();
    }
}

void TImage::setTransparent(bool on)
{
    if (on != transparent_) {
        transparent_ = on;
        settingChanged();
    }
}

void TImage::setAutoSize(bool on)
{
    if (on == autoSize_)
        return;
    autoSize_ = on;
    // With an empty picture the present size stays until the next setBounds, which makes it 0 x 0.
    if (autoSize_ && picture_.width() > 0 && picture_.height() > 0)
        setBounds(left(), top(), picture_.width(), picture_.height());
}

void TImage::setLeft(int left)
{
    setBounds(left, top(), width(), height());
}

void TImage::setTop(int top)
{
    setBounds(left(), top, width(), height());
}

namespace {

int placed(int coordinate)
{
    return std::clamp(coordinate, -TImage::PlacementLimitPx, TImage::PlacementLimitPx);
}

// A coordinate of the view's own as far as the widget still stands where it put it; the form
// description places the widget directly.
int logical(int own, int widget)
{
    // With own 20000000 the widget is put at 16777216; while it stands there the answer is
    // 20000000, but once something else moves it to 50 the answer is 50.
    return placed(own) == widget ? own : widget;
}

// The difference of two coordinates, wrapped to 32 bits like every position sum.
int wrappedDifference(qint64 a, qint64 b)
{
    return static_cast<int>(static_cast<quint32>(a - b));
}

} // namespace

int TImage::left() const
{
    return logical(left_, x());
}

int TImage::top() const
{
    return logical(top_, y());
}

void TImage::setBounds(int left, int top, int width, int height)
{
    if (autoSize_) {
        // An image with a side of 0 is empty, and an empty image gives an empty view: a 0 x 5
        // image does not make the view 5 high.
        const bool empty = picture_.width() <= 0 || picture_.height() <= 0;
        width = empty ? 0 : picture_.width();
        height = empty ? 0 : picture_.height();
    }
    // The unclamped position is stored before the widget moves, since left() and top() compare it
    // with the widget's place and setGeometry may deliver events at once.
    left_ = left;
    top_ = top;
    setGeometry(placed(left), placed(top), std::max(0, width), std::max(0, height));
}

QPoint TImage::reported(QPointF widgetPoint) const
{
    const QPoint p = widgetPoint.toPoint();
    // Goes through the parent's coordinates: at left 20000000 the widget stands at 16777216, so
    // its point 5 is reported as 16777221 - 20000000 = -3222779.
    return {wrappedDifference(qint64(p.x()) + x(), left()), wrappedDifference(qint64(p.y()) + y(), top())};
}

QRect TImage::destRect() const
{
    return DestinationRect::compute(picture_.width(), picture_.height(), width(), height(), settings_);
}

bool TImage::opaque() const
{
    return opaque_;
}

void TImage::settingChanged()
{
    pictureChanged();
}

void TImage::pictureChanged()
{
    // Dropped ahead of the re-entry check, so a change arriving while this method runs still makes
    // the rendering stale; the outer call does the rest.
    cacheValid_ = false;
    if (inPictureChanged_)
        return;
    inPictureChanged_ = true;
    // The size must be settled before destRect() is used below, as the opacity test depends on it.
    if (autoSize_ && picture_.width() > 0 && picture_.height() > 0)
        setBounds(left(), top(), picture_.width(), picture_.height());
    TGraphic* graphic = picture_.graphic();
    opaque_ = false;
    if (graphic) {
        if (graphic->takesViewTransparency())
            graphic->setTransparent(transparent_);
        const QRect d = destRect();
        opaque_ = !graphic->transparent() && d.left() <= 0 && d.top() <= 0 && d.left() + d.width() >= width()
            && d.top() + d.height() >= height();
    }
    // Tells Qt that painting covers every pixel, so nothing is drawn beneath first; a wrong true
    // would leave stale pixels showing.
    setAttribute(Qt::WA_OpaquePaintEvent, opaque_);
    inPictureChanged_ = false;
    update();
}

void TImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    cacheValid_ = false;
}

QRect TImage::cachedRect() const
{
    return cache_.isNull() ? QRect() : cacheRect_;
}

QRect TImage::cacheCoverage(const QRect& needed) const
{
    // The parent clips whatever the view paints; a view without one is bounded by what it is
    // asked to paint.
    QRect reach = parentWidget() ? QRect(-pos(), parentWidget()->size()) : needed;
    // A view at -100, 0 in an 800 x 600 parent has the parent at 100, 0 in its own coordinates,
    // and the reach becomes 2400 x 1800 from -700, -600.
    reach.adjust(-reach.width(), -reach.height(), reach.width(), reach.height());
    if (qint64(width()) * height() <= qint64(reach.width()) * reach.height())
        return rect();
    return rect().intersected(reach);
}

void TImage::renderCache(const QRect& needed)
{
    // Set before drawing, so a failed or empty rendering counts as done and is not tried again at
    // every paint.
    cacheValid_ = true;
    cache_ = QImage();
    cacheRect_ = cacheCoverage(needed);
    TGraphic* graphic = picture_.graphic();
    const QRect dest = destRect();
    if (!graphic || graphic->empty() || dest.intersected(cacheRect_).isEmpty())
        return;
    // Drawn into a local image and moved to cache_ only at the end, so a failure leaves cache_
    // null rather than half drawn.
    QImage canvas;
    try {
        canvas = QImage(cacheRect_.size(), QImage::Format_ARGB32_Premultiplied);
        if (canvas.isNull())
            raiseFault(PlatformFault::OutOfResources);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        graphic->draw(painter, dest.translated(-cacheRect_.topLeft()));
    } catch (...) {
        // Shown after this paint; the image remembers its failure and draws nothing afterwards.
        // What lies beneath then shows through, so the view is opaque no more.
        if (opaque_) {
            opaque_ = false;
            setAttribute(Qt::WA_OpaquePaintEvent, false);
            update();
        }
        // Queued with this as context, so Qt drops the call if the view is destroyed first; the
        // exception is held by the lambda.
        QMetaObject::invokeMethod(
            this, [failure = std::current_exception()] { FailureDisplay::instance().show(failure); },
            Qt::QueuedConnection);
        return;
    }
    cache_ = std::move(canvas);
}

void TImage::paintEvent(QPaintEvent* event)
{
    const QRect needed = event->rect().intersected(rect());
    if (!cacheValid_ || (!needed.isEmpty() && !cacheRect_.contains(needed)))
        renderCache(needed);
    if (cache_.isNull())
        return;
    QPainter painter(this);
    // An opaque view can overwrite the pixels beneath; otherwise the cache's transparent pixels
    // must be blended over them.
    painter.setCompositionMode(opaque_ ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
    for (const QRect& r : event->region()) {
        const QRect shown = r.intersected(cacheRect_);
        painter.drawImage(shown.topLeft(), cache_, shown.translated(-cacheRect_.topLeft()));
    }
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Set before the capture is taken, as cancelCapture does nothing without it.
        leftCaptured_ = true;
        MouseCapture::take(this, [this] { cancelCapture(); });
    }
    const QPoint p = reported(event->position());
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so handling it as a press keeps every release
    // paired with one.
    mousePressEvent(event);
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    if (leftCaptured_ || rect().contains(event->position().toPoint())) {
        const QPoint p = reported(event->position());
        emit mouseMove(event->modifiers(), p.x(), p.y());
    }
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    // Remembered because the flag is cleared before the report, and a captured release must be
    // reported even outside the view.
    const bool wasCaptured = leftCaptured_;
    if (event->button() == Qt::LeftButton && leftCaptured_) {
        // Cleared before the release, so that a cancelCapture called from there would not emit a
        // second mouseUp.
        leftCaptured_ = false;
        MouseCapture::release(this);
    }
    if (wasCaptured || rect().contains(event->position().toPoint())) {
        const QPoint p = reported(event->position());
        emit mouseUp(event->button(), event->modifiers(), p.x(), p.y());
    }
}

void TImage::cancelCapture()
{
    if (!leftCaptured_)
        return;
    leftCaptured_ = false;
    // No mouse event is at hand here, so the position comes from the cursor.
    const QPoint p = reported(mapFromGlobal(QPointF(QCursor::pos())));
    emit mouseUp(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
}
