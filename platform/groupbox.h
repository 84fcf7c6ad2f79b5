#pragma once

#include <QGroupBox>

// A group box that keeps the focus when it is given it (by the arrow keys among its siblings)
// instead of passing it on to its first child.
class TGroupBox : public QGroupBox {
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

protected:
    void focusInEvent(QFocusEvent* event) override { QWidget::focusInEvent(event); }
};
