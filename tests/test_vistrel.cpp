/*
 * Drives a real TVistrel window through Qt Test and checks its layout, component settings, focus
 * movement and key handling. init() builds and shows a new window before each test function and
 * each data row, and cleanup() destroys it, so no widget state passes between tests. A function
 * ending in _data fills the table for the test of the same name, which then runs once per row. The
 * chooser, the Beep sound and the FailureDisplay sink live outside the window, so they are reset
 * or set by hand.
 */
#include "app/vistrel.h"
#include "platform/beep.h"
#include "platform/failuredisplay.h"
#include "tests/fakechooser.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestVistrel : public QObject {
    Q_OBJECT

    std::unique_ptr<TVistrel> window;
    // One chooser serves all tests. The window's OpenDialog is given its address in init(), and
    // cleanup() destroys the window while the chooser still exists.
    FakeChooser chooser;

    QWidget* focus() const { return QApplication::focusWidget(); }
    QString focusName() const { return focus() ? focus()->objectName() : QString("<none>"); }

private slots:
    void init()
    {
        window = std::make_unique<TVistrel>();
        // The list outlives the window. Without clearing it, dialogs from earlier rows would add
        // to the count that the Enter test compares.
        chooser.shown.clear();
        window->OpenDialog.setChooser(&chooser);
        window->show();
        // Keyboard focus exists only in an active window, so the key tests depend on this wait. If
        // it fails, Qt Test skips the test function for this row.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup() { window.reset(); }

    void windowSettings()
    {
        QCOMPARE(window->windowTitle(), QString("Vistrel 2000"));
        QCOMPARE(window->size(), QSize(336, 321));
        // Minimum and maximum both equal to the size keep the user from resizing the window.
        QCOMPARE(window->minimumSize(), QSize(336, 321));
        QCOMPARE(window->maximumSize(), QSize(336, 321));
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
        // pixelSize() returns -1 for a font set in points, so this also proves that the size was
        // given in pixels.
        QCOMPARE(window->font().pixelSize(), 11);
    }

    void messageBoxesShowTheCloseButtonOnly_data()
    {
        QTest::addColumn<bool>("lastResort");
        QTest::newRow("failure display") << false;
        QTest::newRow("last-resort box") << true;
    }

    // The real message boxes over the window: each is closed as soon as it is up.
    void messageBoxesShowTheCloseButtonOnly()
    {
        QFETCH(bool, lastResort);
        // With no sink of the test's own, sink() below has to deliver the one that opens real
        // boxes.
        FailureDisplay::instance().setSink(nullptr);
        Qt::WindowFlags flags;
        QSize minimum, maximum, size;
        QTimer poll;
        // The call that shows a box returns only after the box is closed, so the box has to be
        // inspected and closed from a timer that fires inside its own event loop.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A tick can come before the box is up. It is ignored and the next one, 10 ms later,
            // tries again.
            if (!box || !box->isVisible())
                return;
            // Everything is copied out before accept(), because the box may no longer exist once
            // the showing call returns.
            flags = box->windowFlags();
            minimum = box->minimumSize();
            maximum = box->maximumSize();
            size = box->size();
            box->accept();
        });
        // Has to start before the box opens; afterwards nothing here would run until somebody
        // closed the box.
        poll.start(10);
        FailureSink& boxes = FailureDisplay::instance().sink();
        if (lastResort)
            boxes.showLastResort("Anwendungsfehler", "Exception EAbort in Modul m bei 0000BEEF.\r\nx.\r\n");
        else
            boxes.showFailure("Vistrel 2000", "Invalid XYZ file: defective file header.");
        // Proves that the timer saw a box. A default QSize is (-1, -1), so the three sizes would
        // otherwise compare equal with no box at all.
        QVERIFY(!size.isEmpty());
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
        QCOMPARE(minimum, size);
        QCOMPARE(maximum, size);
    }

    // Geometry is relative to the parent: XEdit at (29, 16) in CoordGroup at (8, 254) lies at (37,
    // 270) in the form. Tab orders also count per parent, so 0 and 1 occur twice, and -1 stands
    // for a widget without one. Picture's left edge 108 plus 105 / 2 = 52 gives 160, and 68 + 52
    // gives 120, the numbers in XEdit and YEdit.
    void components_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tabOrder");
        QTest::newRow("ChangeBgBtn") << "ChangeBgBtn" << "QPushButton" << "VistrelForm" << QRect(207, 256, 121, 25) << "Change Background..." << 0;
        QTest::newRow("ChangePicBtn") << "ChangePicBtn" << "QPushButton" << "VistrelForm" << QRect(207, 288, 121, 25) << "Change Picture..." << 1;
        QTest::newRow("CoordGroup") << "CoordGroup" << "TGroupBox" << "VistrelForm" << QRect(8, 254, 193, 60) << "Picture Coordinates" << 2;
        QTest::newRow("XLbl") << "XLbl" << "QLabel" << "CoordGroup" << QRect(8, 19, 16, 13) << "X =" << -1;
        QTest::newRow("YLbl") << "YLbl" << "QLabel" << "CoordGroup" << QRect(99, 19, 16, 13) << "Y =" << -1;
        QTest::newRow("XEdit") << "XEdit" << "TEdit" << "CoordGroup" << QRect(29, 16, 49, 21) << "160" << 0;
        QTest::newRow("YEdit") << "YEdit" << "TEdit" << "CoordGroup" << QRect(120, 16, 49, 21) << "120" << 1;
        QTest::newRow("XUpDown") << "XUpDown" << "TJvUpDown" << "CoordGroup" << QRect(77, 15, 17, 24) << "" << 2;
        QTest::newRow("YUpDown") << "YUpDown" << "TJvUpDown" << "CoordGroup" << QRect(168, 15, 17, 24) << "" << 3;
        QTest::newRow("SnapToEdges") << "SnapToEdges" << "QCheckBox" << "CoordGroup" << QRect(6, 40, 167, 17) << "Snap Picture to edges at 10 px" << 4;
        QTest::newRow("GrpPanel") << "GrpPanel" << "TPanel" << "VistrelForm" << QRect(8, 8, 320, 240) << "" << 3;
        QTest::newRow("Background") << "Background" << "TImage" << "GrpPanel" << QRect(0, 0, 320, 240) << "" << -1;
        QTest::newRow("Picture") << "Picture" << "TImage" << "GrpPanel" << QRect(108, 68, 105, 105) << "" << -1;
    }

    void components()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, tabOrder);
        // findChild() searches the whole tree by object name, so the direct parent needs its own
        // check below.
        auto* w = window->findChild<QWidget*>(name);
        QVERIFY(w);
        // Compares the exact class, so a base class or a subclass in its place fails.
        QCOMPARE(QString(w->metaObject()->className()), kind);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        QCOMPARE(w->geometry(), geometry);
        // Stays null for panels, images and spin buttons. QString treats null and empty as equal,
        // so their rows can expect "".
        QString shown;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            shown = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            shown = g->title();
        else if (auto* l = qobject_cast<QLabel*>(w))
            shown = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            shown = e->text();
        QCOMPARE(shown, text);
        QVERIFY2(!shown.contains(u'&'), "no access keys");
        // An unset property would convert to 0, which is a real tab position, so it is mapped to
        // -1 instead.
        const QVariant order = w->property("tabOrder");
        QCOMPARE(order.isValid() ? order.toInt() : -1, tabOrder);
    }

    void componentSettings()
    {
        // XEdit still shows "160" in the components test, so a limit of 0 doesn't cut the text to
        // nothing.
        QCOMPARE(window->XEdit->maxLength(), 0);
        QCOMPARE(window->YEdit->maxLength(), 3);
        // Resting at 0 between -1 and 1 leaves exactly one step of room in either direction.
        for (TJvUpDown* spin : {window->XUpDown, window->YUpDown}) {
            QCOMPARE(spin->min(), -1);
            QCOMPARE(spin->max(), 1);
            QCOMPARE(spin->position(), 0);
            QCOMPARE(spin->increment(), 1);
        }
        QVERIFY(window->SnapToEdges->isChecked());
        // isChecked() is also true for a partially checked box; this rules that state out.
        QCOMPARE(window->SnapToEdges->checkState(), Qt::Checked);
        QCOMPARE(window->GrpPanel->color(), QColor(Qt::black));
        // In a QDialog, a default or auto-default button would be pressed by Enter from other
        // widgets too.
        QVERIFY(!window->ChangeBgBtn->isDefault() && !window->ChangeBgBtn->autoDefault());
        QVERIFY(!window->ChangePicBtn->isDefault() && !window->ChangePicBtn->autoDefault());

        const TImage* bg = window->Background;
        QVERIFY(bg->center() && bg->proportional() && bg->stretch() && bg->transparent() && !bg->autoSize());
        const TImage* pic = window->Picture;
        QVERIFY(!pic->center() && !pic->proportional() && !pic->stretch() && pic->transparent() && pic->autoSize());
        // Among sibling widgets, a later place in the children list means higher in the stack.
        QVERIFY2(window->GrpPanel->children().indexOf(window->Picture) > window->GrpPanel->children().indexOf(window->Background),
                 "Picture lies above Background");
        // The point (150, 100) lies in both images, since Picture covers x 108 to 212 and y 68 to
        // 172. childAt() returns the upper one.
        QCOMPARE(window->GrpPanel->childAt(150, 100), window->Picture);

        QCOMPARE(window->OpenDialog.Title, QString());
        QCOMPARE(window->OpenDialog.FilterIndex, 1);
        QCOMPARE(window->OpenDialog.FileName, QString());
        QCOMPARE(window->OpenDialog.Filter,
                 QString("RM2k image files (*.png, *.bmp, *.xyz)|*.png;*.bmp;*.xyz|All supported image files (*.png, "
                         "*.bmp, *.xyz, *.jp(e)g, *.emf, *.ico)|*.png;*.bmp;*.xyz;*.jpg;*.jpeg;*.emf;*.ico"));
        QVERIFY(window->OpenDialog.Options.testFlag(TOpenOption::ofFileMustExist));
        QVERIFY(window->OpenDialog.Options.testFlag(TOpenOption::ofPathMustExist));
    }

    // Five presses lead back to the start, so the cycle has exactly five stops. The group, the
    // panel and the spin buttons are passed over even though they have tab orders.
    void initialFocusAndTabCycle()
    {
        QCOMPARE(focusName(), QString("ChangeBgBtn"));
        QStringList forward;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(focus(), Qt::Key_Tab);
            forward << focusName();
        }
        QCOMPARE(forward, (QStringList{"ChangePicBtn", "XEdit", "YEdit", "SnapToEdges", "ChangeBgBtn"}));
        QStringList backward;
        for (int i = 0; i < 5; ++i) {
            // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
            QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << focusName();
        }
        QCOMPARE(backward, (QStringList{"SnapToEdges", "YEdit", "XEdit", "ChangePicBtn", "ChangeBgBtn"}));
    }

    void tabWithCtrlOrAltStays_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Tab on a button") << "ChangeBgBtn" << int(Qt::ControlModifier);
        QTest::newRow("Alt+Tab on a button") << "ChangeBgBtn" << int(Qt::AltModifier);
        QTest::newRow("Ctrl+Tab in an edit") << "XEdit" << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Tab in an edit") << "YEdit" << int(Qt::ControlModifier | Qt::ShiftModifier);
    }

    void tabWithCtrlOrAltStays()
    {
        QFETCH(QString, start);
        QFETCH(int, modifiers);
        window->findChild<QWidget*>(start)->setFocus();
        QTest::keyClick(focus(), Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(focusName(), start);
    }

    void enterPressesOnlyTheFocusedButtonWithoutModifiers_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("clicks");
        QTest::newRow("plain Enter on the button") << "ChangeBgBtn" << 0 << 1;
        QTest::newRow("Shift+Enter") << "ChangeBgBtn" << int(Qt::ShiftModifier) << 0;
        QTest::newRow("Ctrl+Enter") << "ChangeBgBtn" << int(Qt::ControlModifier) << 0;
        QTest::newRow("Alt+Enter") << "ChangeBgBtn" << int(Qt::AltModifier) << 0;
        QTest::newRow("Enter on the check box") << "SnapToEdges" << 0 << 0;
        QTest::newRow("Enter in an edit") << "XEdit" << 0 << 0;
    }

    void enterPressesOnlyTheFocusedButtonWithoutModifiers()
    {
        QFETCH(QString, start);
        QFETCH(int, modifiers);
        QFETCH(int, clicks);
        QSignalSpy bg(window->ChangeBgBtn, &QPushButton::clicked);
        QSignalSpy pic(window->ChangePicBtn, &QPushButton::clicked);
        window->findChild<QWidget*>(start)->setFocus();
        // Key_Return is the main Enter key; the one on the keypad would be Key_Enter.
        QTest::keyClick(focus(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(bg.count(), clicks);
        QCOMPARE(pic.count(), 0);
        // Each click has to reach the file dialog exactly once, and a key that doesn't click must
        // not open it.
        QCOMPARE(chooser.shown.size(), clicks);
        // Matters for the check box row: the box starts checked, so an Enter that toggled it would
        // show here.
        QVERIFY(window->SnapToEdges->isChecked());
        QCOMPARE(focusName(), start);
    }

    // In the edit, Escape reaches the key filter, which beeps and drops it.
    void escapeDoesNothingButReachesTheEdit()
    {
        int beeps = 0;
        Beep::setSound([&] { ++beeps; });
        QList<int> dropped;
        // The key arrives by reference. Recording 0 instead of Escape's 27 shows that the filter
        // had already cleared it when this slot ran.
        connect(window->XEdit, &TEdit::keyPress, this, [&](char& key) { dropped << int(key); });
        for (QWidget* w : QList<QWidget*>{window->ChangeBgBtn, window->SnapToEdges, window->XEdit}) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(window->isVisible());
            QCOMPARE(focus(), w);
        }
        // The sound refers to the local counter, so it is removed before the function ends.
        Beep::setSound({});
        // Three Escapes give one beep: the button and the check box stay silent.
        QCOMPARE(beeps, 1);
        QCOMPARE(dropped, QList<int>{0});
        QCOMPARE(window->XEdit->text(), QString("160"));
    }

    // Down and Right go forward in tab order, Up and Left go back, both wrapping within one
    // parent. From GrpPanel (3), Down leads to ChangeBgBtn (0); from SnapToEdges (4), Up leads to
    // YUpDown (3). Unlike Tab, arrows also stop at the group, the panel and the spin buttons.
    void arrowsMoveAmongSiblings_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("end");
        QTest::newRow("Down from the second button to the group") << "ChangePicBtn" << int(Qt::Key_Down) << "CoordGroup";
        QTest::newRow("Right from the group to the panel") << "CoordGroup" << int(Qt::Key_Right) << "GrpPanel";
        QTest::newRow("Down from the panel wraps") << "GrpPanel" << int(Qt::Key_Down) << "ChangeBgBtn";
        QTest::newRow("Up from the first button wraps") << "ChangeBgBtn" << int(Qt::Key_Up) << "GrpPanel";
        QTest::newRow("Left from the second button") << "ChangePicBtn" << int(Qt::Key_Left) << "ChangeBgBtn";
        QTest::newRow("Down from the check box wraps in its group") << "SnapToEdges" << int(Qt::Key_Down) << "XEdit";
        QTest::newRow("Up from the check box to a spin button") << "SnapToEdges" << int(Qt::Key_Up) << "YUpDown";
    }

    void arrowsMoveAmongSiblings()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, end);
        window->findChild<QWidget*>(start)->setFocus();
        // Makes sure the key goes to the intended widget, as some of the starting points aren't in
        // the Tab cycle.
        QCOMPARE(focusName(), start);
        QTest::keyClick(focus(), Qt::Key(key));
        QCOMPARE(focusName(), end);
    }

    void arrowsStayInAnEdit()
    {
        window->XEdit->setFocus();
        // Puts the cursor behind "160". Left moves it from 3 to 2, and Down then changes neither
        // cursor nor focus.
        window->XEdit->setCursorPosition(3);
        QTest::keyClick(focus(), Qt::Key_Left);
        QTest::keyClick(focus(), Qt::Key_Down);
        QCOMPARE(focusName(), QString("XEdit"));
        QCOMPARE(window->XEdit->cursorPosition(), 2);
    }

    // YEdit has a maxLength of 3, yet four characters set by code are kept. A plain QLineEdit
    // would cut them to "100".
    void programWriteIsStoredWhole()
    {
        window->YEdit->setText("1000");
        QCOMPARE(window->YEdit->text(), QString("1000"));
    }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(TestVistrel)
#include "test_vistrel.moc"
