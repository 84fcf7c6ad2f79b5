#pragma once

#include <QColor>
#include <QWidget>

// A plain container without bevel or border that paints its whole client area in its own
// colour (black unless set otherwise), whatever the style.
class TPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    explicit TPanel(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = Qt::black;
};
