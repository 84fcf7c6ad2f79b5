/*
 * Gives a form its placement and its own keyboard navigation in place of Qt's. An event filter on
 * the application hands key presses meant for the form's focused control to handleKey(), which
 * acts on them, swallows them or lets them through to the control. Focus moves go through
 * selectNext(), which walks the depth-first list of controls built from the "tabOrder" properties.
 * The first show uses the same walk to pick the initial focus.
 */
#include "platform/form.h"

#include "platform/panel.h"
#include "platform/windowplacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

const char TabOrderProperty[] = "tabOrder";

// The mere presence of the property marks a control. A widget without it is left out of the order
// together with everything inside it, since the walk descends only through controls.
bool isControl(const QWidget* w)
{
    return w->property(TabOrderProperty).isValid();
}

QList<QWidget*> controlsOf(const QWidget* parent)
{
    QList<QWidget*> controls;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && isControl(w))
            controls.append(w);
    }
    // Stable, so controls with equal tabOrder keep their order among the parent's children.
    std::stable_sort(controls.begin(), controls.end(), [](const QWidget* a, const QWidget* b) {
        return a->property(TabOrderProperty).toInt() < b->property(TabOrderProperty).toInt();
    });
    return controls;
}

void appendDepthFirst(const QWidget* parent, QList<QWidget*>& list)
{
    // A panel A (0) holding B (0) and C (1), followed by its sibling D (1), gives A, B, C, D.
    for (QWidget* w : controlsOf(parent)) {
        list.append(w);
        appendDepthFirst(w, list);
    }
}

bool canFocus(const QWidget* w)
{
    // Both answers take the ancestors into account: a control in a hidden or disabled panel is
    // passed over.
    return w->isVisible() && w->isEnabled();
}

bool isTabStop(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

// Controls that do not use the arrow keys themselves, so that the arrows move the focus.
bool leavesArrowsToForm(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QGroupBox*>(w) || qobject_cast<const TPanel*>(w);
}

} // namespace

TForm::TForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    // Installed on the application, the filter sees a key before the focused control does,
    // whichever control that is.
    qApp->installEventFilter(this);
    WindowPlacement::atFirstShow(this, [](QSize outer) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // centredOrigin() answers an offset within the screen, so the screen's own corner is
        // added.
        return screen ? screen->geometry().topLeft() + centredOrigin(screen->geometry().size(), outer) : QPoint();
    });
}

TForm::~TForm() = default;

QPoint TForm::centredOrigin(QSize screen, QSize window)
{
    // A 1920x1080 screen and an 801x601 window give (559, 239); a window larger than the screen
    // starts at 0.
    return {std::max(0, (screen.width() - window.width()) / 2), std::max(0, (screen.height() - window.height()) / 2)};
}

QList<QWidget*> TForm::tabOrderList() const
{
    QList<QWidget*> list;
    appendDepthFirst(this, list);
    return list;
}

void TForm::finishLoading()
{
    setFixedSize(size());
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // A key that the control ignores is passed on to its parents; comparing with the focus
        // widget keeps it from being handled a second time there.
        if (w && w->window() == this && w == QApplication::focusWidget())
            return handleKey(w, static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

bool TForm::handleKey(QWidget* focus, QKeyEvent* key)
{
    // Masks out the keypad modifier, so that Enter on the number pad still counts as unmodified.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier)))
            selectNext(focus, key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier), true);
        // Swallowed even with Ctrl or Alt, so Qt's own focus chain does not take over.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Line edits receive Enter and Escape themselves; for other controls both keys end here.
        if (qobject_cast<QLineEdit*>(focus))
            return false;
        if (auto* button = qobject_cast<QPushButton*>(focus); button && mods == Qt::NoModifier)
            button->click();
        return true;
    case Qt::Key_Escape:
        return !qobject_cast<QLineEdit*>(focus);
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (mods & Qt::AltModifier || !leavesArrowsToForm(focus))
            return false;
        selectNext(focus, key->key() == Qt::Key_Right || key->key() == Qt::Key_Down, false);
        return true;
    default:
        return false;
    }
}

void TForm::selectNext(QWidget* current, bool forward, bool checkTabStop)
{
    // Without checkTabStop, current must not be null, because its parent sets the scope.
    QWidget* scope = checkTabStop ? this : current->parentWidget();
    if (!scope)
        return;
    QList<QWidget*> list;
    appendDepthFirst(scope, list);
    if (list.isEmpty())
        return;
    const qsizetype start = list.indexOf(current);
    const qsizetype n = list.size();
    for (qsizetype step = 1; step <= n; ++step) {
        // Wraps at both ends: with n = 5 and start = 0, one step back gives (-1 % 5 + 5) % 5 = 4.
        // When current is not in the list, the walk starts at the first entry going forward or the
        // last going back.
        const qsizetype at = start < 0 ? (forward ? step - 1 : n - step)
                                       : ((start + (forward ? step : -step)) % n + n) % n;
        QWidget* candidate = list[at];
        // Back at the start after a full circle: no other control qualifies and the focus stays.
        if (candidate == current)
            break;
        if (!canFocus(candidate))
            continue;
        // The list also holds the siblings' descendants, which an arrow key must not enter.
        if (checkTabStop ? !isTabStop(candidate) : candidate->parentWidget() != scope)
            continue;
        // The reason matters to the receiver: a QLineEdit selects its whole text when focused by
        // Tab or Backtab.
        candidate->setFocus(checkTabStop ? (forward ? Qt::TabFocusReason : Qt::BacktabFocusReason)
                                         : Qt::OtherFocusReason);
        return;
    }
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events also come when a window is shown again, and the focus chosen by then must stay.
    if (shown_)
        return;
    shown_ = true;
    if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != this)
        selectNext(nullptr, true, true);
}

