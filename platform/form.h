#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

class QKeyEvent;

// A fixed-size window with a dialog frame and only a close button, built from a form
// description. It is centred on the primary screen at its first show and owns its keyboard
// navigation: Tab and Shift+Tab cycle the tab stops (not with Ctrl or Alt), Enter presses the
// focused push button only with Shift, Ctrl and Alt up, Escape does nothing, and the arrow keys
// on a control that does not use them move the focus among its siblings, wrapping.
//
// The order of the controls is the "tabOrder" property that the form description gives each
// control that can hold the focus; the tab stops are those whose focus policy takes Tab.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // Left and top of a window of outer size window centred on a screen: each halved
    // difference truncated toward zero, never negative.
    static QPoint centredOrigin(QSize screen, QSize window);

    // The controls in tab order, depth first: each parent's children by their tabOrder, each
    // followed by its own children.
    QList<QWidget*> tabOrderList() const;

protected:
    // Called once the form description has made the components: fixes the client size.
    void finishLoading();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool handleKey(QWidget* focus, QKeyEvent* key);
    // Moves the focus to the next (or previous) control after current: among all tab stops
    // when checkTabStop, else among current's siblings whatever their tab stop.
    void selectNext(QWidget* current, bool forward, bool checkTabStop);

    bool shown_ = false;
};
