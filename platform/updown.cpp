/*
 * Turns presses on the two arrows, timer ticks and the up and down keys into click(), which
 * proposes a new position through changingEx() and then keeps or drops it. A press sets the held
 * arrow, the mouse capture and the repeat timer together; letGo() clears the held state and stops
 * the timer, whether a release or a cancelled capture leads to it. Moving the pointer off the
 * arrow only pauses the clicks.
 */
#include "platform/updown.h"

#include "platform/mousecapture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

TJvUpDown::TJvUpDown(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    repeatTimer_.setSingleShot(false);
    connect(&repeatTimer_, &QTimer::timeout, this, &TJvUpDown::repeat);
}

TJvUpDown::~TJvUpDown()
{
    // The capture's callback holds this, so the capture must not outlive the button.
    MouseCapture::release(this);
}

void TJvUpDown::setPosition(int position)
{
    // std::clamp needs its lower bound first, and min_ may be set above max_.
    position_ = std::clamp(position, std::min(min_, max_), std::max(min_, max_));
}

void TJvUpDown::click(TUpDownDirection direction)
{
    if (direction == TUpDownDirection::updNone)
        return;
    const int proposed = position_ + (direction == TUpDownDirection::updUp ? increment_ : -increment_);
    bool allowChange = true;
    // The handler also hears proposals outside the range: at 95 with increment 10 and max 100 it
    // sees 105, and the position then stays at 95 instead of moving to 100.
    emit changingEx(allowChange, static_cast<qint16>(proposed), direction);
    if (allowChange && proposed >= std::min(min_, max_) && proposed <= std::max(min_, max_))
        position_ = proposed;
}

QRect TJvUpDown::arrowRect(TUpDownDirection direction) const
{
    // An odd height gives the spare row to the lower arrow: 25 rows split into 12 and 13, just as
    // arrowAt() divides them.
    const int half = height() / 2;
    return direction == TUpDownDirection::updUp ? QRect(0, 0, width(), half)
                                                : QRect(0, half, width(), height() - half);
}

TUpDownDirection TJvUpDown::arrowAt(QPoint point) const
{
    if (!rect().contains(point))
        return TUpDownDirection::updNone;
    return point.y() < height() / 2 ? TUpDownDirection::updUp : TUpDownDirection::updDown;
}

void TJvUpDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const TUpDownDirection d : {TUpDownDirection::updUp, TUpDownDirection::updDown}) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = arrowRect(d);
        const bool sunken = held_ == d && pointerOnHeld_;
        option.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        option.rect = option.rect.adjusted(3, 2, -3, -2).translated(sunken ? 1 : 0, sunken ? 1 : 0);
        style()->drawPrimitive(d == TUpDownDirection::updUp ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &option, &painter, this);
    }
}

void TJvUpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || held_ != TUpDownDirection::updNone)
        return;
    held_ = arrowAt(event->position().toPoint());
    if (held_ == TUpDownDirection::updNone)
        return;
    pointerOnHeld_ = true;
    // Capture and timer come before the click: if its handler has the capture cancelled, letGo()
    // finds the timer running and stops it. Started after the click, the timer would go on ticking
    // with no arrow held.
    MouseCapture::take(this, [this] { letGo(); });
    update();
    repeatTimer_.start(RepeatDelayMs);
    click(held_);
}

void TJvUpDown::mouseMoveEvent(QMouseEvent* event)
{
    if (held_ == TUpDownDirection::updNone)
        return;
    const bool on = arrowAt(event->position().toPoint()) == held_;
    if (on != pointerOnHeld_) {
        pointerOnHeld_ = on;
        update();
    }
}

void TJvUpDown::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    MouseCapture::release(this);
    letGo();
}

void TJvUpDown::letGo()
{
    held_ = TUpDownDirection::updNone;
    pointerOnHeld_ = false;
    repeatTimer_.stop();
    update();
}

void TJvUpDown::repeat()
{
    // The timer keeps running while the pointer is off the arrow, so coming back resumes the
    // clicks at the short interval without a new delay.
    repeatTimer_.setInterval(RepeatIntervalMs);
    if (held_ != TUpDownDirection::updNone && pointerOnHeld_)
        click(held_);
}

void TJvUpDown::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        click(TUpDownDirection::updUp);
    else if (event->key() == Qt::Key_Down)
        click(TUpDownDirection::updDown);
    else
        QWidget::keyPressEvent(event);
}
