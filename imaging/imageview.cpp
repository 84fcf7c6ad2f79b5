/*
 * Shows a picture through a cached canvas of the widget's size. Changes of the picture, layout or
 * transparency go through pictureChanged(), which drops the cache, settles size and opacity and
 * schedules a paint; paintEvent() renders a stale cache once and copies the exposed parts. A left
 * press takes the mouse capture, which ends in a single mouseUp, from either the release or
 * cancelCapture().
 */
#include "imageview.h"

#include "exceptions.h"
#include "failuredisplay.h"
#include "graphic.h"
#include "mousecapture.h"
#include "platformtext.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    picture_.onChange = [this] { pictureChanged(); };
}

TImage::~TImage()
{
    // The capture was given a callback that uses this, so it is given up before the view goes.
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

void TImage::setBounds(int left, int top, int width, int height)
{
    // With auto-size on, the requested size is ignored, so even setLeft() and setTop() reapply the
    // picture's size.
    if (autoSize_) {
        width = picture_.width();
        height = picture_.height();
    }
    setGeometry(left, top, std::max(0, width), std::max(0, height));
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
    // Dropped before the guard, so that a nested change still forces a new rendering.
    cacheValid_ = false;
    // setTransparent() below signals a change when the flag differs, which may lead back here
    // through the picture's onChange.
    if (inPictureChanged_)
        return;
    inPictureChanged_ = true;
    if (autoSize_ && picture_.width() > 0 && picture_.height() > 0)
        setBounds(left(), top(), picture_.width(), picture_.height());
    TGraphic* graphic = picture_.graphic();
    opaque_ = false;
    if (graphic) {
        if (graphic->takesViewTransparency())
            graphic->setTransparent(transparent_);
        const QRect d = destRect();
        // Opaque means no pixel is left out and the destination covers the whole widget. In a 100
        // x 80 view, a 120 x 80 destination at (-10, 0) ends at 110 and 80 and qualifies; one of
        // 100 x 60 at (0, 0) does not. left() + width() is used because QRect::right() is one less
        // than the true edge.
        opaque_ = !graphic->transparent() && d.left() <= 0 && d.top() <= 0 && d.left() + d.width() >= width()
            && d.top() + d.height() >= height();
    }
    // Qt then skips erasing the background, so the attribute may be set only when painting covers
    // every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent, opaque_);
    inPictureChanged_ = false;
    update();
}

void TImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    cacheValid_ = false;
}

void TImage::renderCache()
{
    // Set before rendering, so that an empty result or a failure is not retried at each paint,
    // only after the next change or resize.
    cacheValid_ = true;
    cache_ = QImage();
    TGraphic* graphic = picture_.graphic();
    if (!graphic || graphic->empty() || destRect().intersected(rect()).isEmpty())
        return;
    QImage canvas;
    try {
        canvas = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        if (canvas.isNull())
            throw EOutOfResources(PlatformText::OutOfResources);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        graphic->draw(painter, destRect());
    } catch (...) {
        // Shown after this paint; the image remembers its failure and draws nothing afterwards.
        // What lies beneath then shows through, so the view is opaque no more.
        if (opaque_) {
            opaque_ = false;
            setAttribute(Qt::WA_OpaquePaintEvent, false);
            update();
        }
        // The exception pointer keeps the failure alive after the catch block, and with this as
        // context the queued call is dropped if the view is destroyed first.
        QMetaObject::invokeMethod(
            this, [failure = std::current_exception()] { FailureDisplay::instance().show(failure); },
            Qt::QueuedConnection);
        return;
    }
    // Reached only after a complete drawing, so a partial one is never shown.
    cache_ = std::move(canvas);
}

void TImage::paintEvent(QPaintEvent* event)
{
    if (!cacheValid_)
        renderCache();
    if (cache_.isNull())
        return;
    QPainter painter(this);
    painter.setCompositionMode(opaque_ ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
    // Cache and widget share coordinates, so r serves as both source and target.
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), cache_, r);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        leftCaptured_ = true;
        MouseCapture::take(this, [this] { cancelCapture(); });
    }
    const QPoint p = event->position().toPoint();
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a double click in place of the second press; passing it on keeps mouseDown and
    // mouseUp paired.
    mousePressEvent(event);
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // During a capture, positions outside the view are reported too and may be negative.
    if (leftCaptured_ || rect().contains(p))
        emit mouseMove(event->modifiers(), p.x(), p.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const bool wasCaptured = leftCaptured_;
    if (event->button() == Qt::LeftButton && leftCaptured_) {
        // Cleared before the release, so that cancelCapture(), if called from it, returns without
        // a second mouseUp.
        leftCaptured_ = false;
        MouseCapture::release(this);
    }
    if (wasCaptured || rect().contains(p))
        emit mouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TImage::cancelCapture()
{
    if (!leftCaptured_)
        return;
    leftCaptured_ = false;
    // No mouse event is at hand here, so the position comes from the cursor.
    const QPoint p = mapFromGlobal(QCursor::pos());
    emit mouseUp(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
}
