/*
 * Fills each exposed area with one colour; being marked opaque, the widget gets no background from
 * Qt and must cover it all.
 */
#include "platform/panel.h"

#include <QPaintEvent>
#include <QPainter>

TPanel::TPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), color_);
}
