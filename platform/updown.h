#pragma once

#include <QTimer>
#include <QWidget>

enum class TUpDownDirection { updNone, updUp, updDown };

// A vertical spin button of two arrows without an associated control. A click on an arrow
// emits changingEx() before the position changes, with the proposed NewValue (position plus or
// minus Increment); the handler may refuse by setting AllowChange to false. Holding an arrow
// repeats the click at a constant step while the pointer stays on it. A pressed arrow holds the
// mouse capture; when the failure display cancels it, the arrow is let go and the repeat stops,
// so a failing click is reported once.
class TJvUpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int min READ min WRITE setMin)
    Q_PROPERTY(int max READ max WRITE setMax)
    Q_PROPERTY(int position READ position WRITE setPosition)
    Q_PROPERTY(int increment READ increment WRITE setIncrement)

public:
    explicit TJvUpDown(QWidget* parent = nullptr);
    ~TJvUpDown() override;

    int min() const { return min_; }
    void setMin(int min) { min_ = min; }
    int max() const { return max_; }
    void setMax(int max) { max_ = max; }
    int position() const { return position_; }
    void setPosition(int position);
    int increment() const { return increment_; }
    void setIncrement(int increment) { increment_ = increment; }

    // One click on an arrow, as the mouse or the keyboard gives it.
    void click(TUpDownDirection direction);

    static constexpr int RepeatDelayMs = 300;
    static constexpr int RepeatIntervalMs = 100;

    // The timer behind a held arrow's repeat: started with RepeatDelayMs at the press, each
    // timeout then repeats the click and sets RepeatIntervalMs. Open so that tests can see it
    // run and fire its timeouts themselves instead of waiting for them.
    QTimer& repeatTimer() { return repeatTimer_; }

signals:
    void changingEx(bool& AllowChange, qint16 NewValue, TUpDownDirection Direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TUpDownDirection arrowAt(QPoint point) const;
    QRect arrowRect(TUpDownDirection direction) const;
    void repeat();
    void letGo();

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int increment_ = 1;
    TUpDownDirection held_ = TUpDownDirection::updNone;
    bool pointerOnHeld_ = false;
    QTimer repeatTimer_;
};
