#pragma once

#include "imaging/picture.h"
#include "view/destinationrect.h"

#include <QImage>
#include <QWidget>

class TGraphic;

// An image view: shows the image of the picture it owns in its destination rectangle, as the
// settings Stretch, Proportional and Center place it, with the image's transparent pixels
// showing what lies beneath. With AutoSize the view takes its image's size when a new image
// arrives (both sides above 0) and at every later setting of its position or size (0 x 0
// without an image or with an empty one, a side of 0). The scaled, keyed image is cached until
// the picture, the view's size or a setting changes, so moving the view repaints with one blit.
//
// The cache is bounded by the parent, not by the view, since an auto-sized view takes its image's
// size, which a metafile's frame makes as large as a widget gets: a view of at most the area of
// its reach (its parent's rectangle grown by the parent's width and height on every side, nine
// parents) is cached whole; a larger one only where it meets the reach around its current
// position, and a paint that needs a part outside that renders the cache again there.
//
// Mouse events, positions relative to the view's top-left corner at delivery: a press of the left
// button captures the mouse until that button is released (the capture is given up before the
// release is reported, and cancelling it reports a left release); other buttons take no capture,
// so their moves and releases are reported only over the view. Moves without a button are
// reported too.
class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Stretch READ stretch WRITE setStretch)
    Q_PROPERTY(bool Proportional READ proportional WRITE setProportional)
    Q_PROPERTY(bool Center READ center WRITE setCenter)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)

public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    TPicture& picture() { return picture_; }
    const TPicture& picture() const { return picture_; }

    bool stretch() const { return settings_.stretch; }
    void setStretch(bool on);
    bool proportional() const { return settings_.proportional; }
    void setProportional(bool on);
    bool center() const { return settings_.center; }
    void setCenter(bool on);
    bool transparent() const { return transparent_; }
    void setTransparent(bool on);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);

    // Position and size in the parent's client coordinates, as the handlers set them. The
    // position is any signed 32-bit value; the widget itself stands at most PlacementLimitPx
    // away from the parent's origin, since Qt's rectangle arithmetic overflows near the limits
    // of int. A view placed beyond is out of sight either way (no view is that large), and its
    // mouse positions are still reported relative to its own left and top.
    int left() const;
    int top() const;
    void setLeft(int left);
    void setTop(int top);
    void setBounds(int left, int top, int width, int height);

    static constexpr int PlacementLimitPx = 1 << 24;

    // The destination rectangle in the view's own coordinates.
    QRect destRect() const;
    // Whether the view covers everything beneath it (an image that leaves nothing out and
    // fills the whole view).
    bool opaque() const;
    // The part of the view whose rendering is cached, in the view's own coordinates; empty while
    // nothing is cached.
    QRect cachedRect() const;

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pictureChanged();
    void settingChanged();
    QRect cacheCoverage(const QRect& needed) const;
    void renderCache(const QRect& needed);
    void cancelCapture();
    QPoint reported(QPointF widgetPoint) const;

    TPicture picture_;
    DestinationRect::Settings settings_;
    bool transparent_ = false;
    bool autoSize_ = false;
    bool opaque_ = false;
    bool inPictureChanged_ = false;
    bool leftCaptured_ = false;
    int left_ = 0;
    int top_ = 0;

    QImage cache_;
    QRect cacheRect_; // what cache_ covers, or would cover had the drawing not failed
    bool cacheValid_ = false;
};
