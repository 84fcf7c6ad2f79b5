/*
 * Drives the platform controls and the placement arithmetic from outside: text and keys go into
 * TEdit, clicks and timer ticks into TJvUpDown, sizes into the functions that place a form, its
 * frame and the open dialog. Lambdas connected to the signals record what arrives, and the
 * recorded order is part of what is compared. The clipboard is shared between the slots, so a slot
 * that pastes sets it first.
 */
#include "platform/edit.h"
#include "platform/form.h"
#include "platform/frameextents.h"
#include "platform/opendialog.h"
#include "platform/updown.h"
#include "platform/windowplacement.h"
#include "tests/repeatticks.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

class TestControls : public QObject {
    Q_OBJECT

private slots:
    void programWriteFiresAtOnceAndOnlyOnChange()
    {
        TEdit edit;
        edit.setText("160");
        QStringList seen;
        connect(&edit, &TEdit::changed, this, [&] { seen << edit.text(); });
        edit.setText("160");
        QVERIFY(seen.isEmpty());
        edit.setText("200");
        QCOMPARE(seen, QStringList{"200"});
    }

    void nestedWriteRunsInsideTheOuterOne()
    {
        TEdit edit;
        edit.setText("5");
        QStringList seen;
        // The outer write empties the field and the handler writes "0" from within. That write
        // runs the handler to its end before the outer run goes on, which therefore reads "0" as
        // well: run:, run:0, end:0, end:0. The recursion ends there because the text is no longer
        // empty.
        connect(&edit, &TEdit::changed, this, [&] {
            seen << "run:" + edit.text();
            if (edit.text().isEmpty())
                edit.setText("0");
            seen << "end:" + edit.text();
        });
        edit.setText("");
        QCOMPARE(seen, (QStringList{"run:", "run:0", "end:0", "end:0"}));
    }

    void programWriteIgnoresTheMaximumLength()
    {
        TEdit edit;
        edit.setMaxLength(3);
        edit.setText("1000");
        QCOMPARE(edit.text(), QString("1000"));
        edit.setText("-100");
        QCOMPARE(edit.text(), QString("-100"));
    }

    void typingStopsAtTheMaximumLength()
    {
        TEdit edit;
        edit.setMaxLength(3);
        edit.show();
        edit.setText("");
        QSignalSpy changes(&edit, &TEdit::changed);
        QTest::keyClicks(&edit, "12345");
        QCOMPARE(edit.text(), QString("123"));
        // The 4 and the 5 are refused without a signal, so five keys give three changes.
        QCOMPARE(changes.count(), 3);

        // A text the program made too long is not cut by the next key; the key is just refused.
        edit.setText("1000");
        edit.end(false);
        QTest::keyClicks(&edit, "7");
        QCOMPARE(edit.text(), QString("1000"));
    }

    void pastingIsCutToTheMaximumLength()
    {
        TEdit edit;
        edit.setMaxLength(3);
        edit.setText("1");
        edit.end(false);
        QApplication::clipboard()->setText("23456");
        edit.paste();
        // One character is there and the limit is three, so two of the five pasted ones fit, and
        // the cursor ends behind them.
        QCOMPARE(edit.text(), QString("123"));
        QCOMPARE(edit.cursorPosition(), 3);
    }

    void typedCharacters_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        // The expected result, -1 standing for a key that types no character.
        QTest::addColumn<int>("character");
        QTest::newRow("digit") << int(Qt::Key_7) << 0 << "7" << int('7');
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << int('a');
        QTest::newRow("minus") << int(Qt::Key_Minus) << 0 << "-" << int('-');
        // With Ctrl the result is the letter's code less 64, C being 67 and giving 3, although the
        // event carries no text.
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "" << 3;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << "" << 22;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << "" << 24;
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "\r" << 13;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << 13;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "\x1b" << 27;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "\b" << 8;
        QTest::newRow("e acute is Latin-1") << int(Qt::Key_Eacute) << 0 << "é" << 0xE9;
        // Codes above 0xFF do not fit one byte and become a question mark.
        QTest::newRow("outside Latin-1") << int(Qt::Key_unknown) << 0 << "€" << int('?');
        // The event does carry a text, 0x7F, so the text alone cannot decide; the same holds for
        // Alt with a letter.
        QTest::newRow("Delete types nothing") << int(Qt::Key_Delete) << 0 << "\x7f" << -1;
        QTest::newRow("arrow types nothing") << int(Qt::Key_Left) << 0 << "" << -1;
        QTest::newRow("Home types nothing") << int(Qt::Key_Home) << 0 << "" << -1;
        QTest::newRow("Alt+letter types nothing") << int(Qt::Key_A) << int(Qt::AltModifier) << "a" << -1;
    }

    void typedCharacters()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, character);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(TEdit::typedCharacter(event), character);
    }

    void zeroedCharacterIsDroppedAndNoShortcutRuns()
    {
        TEdit edit;
        edit.show();
        edit.setText("12");
        edit.end(false);
        QList<int> offered;
        connect(&edit, &TEdit::keyPress, this, [&](char& key) {
            offered << static_cast<unsigned char>(key);
            if (key != '8')
                key = 0;
        });
        QApplication::clipboard()->setText("99");
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_X);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_8);
        // All four keys are offered, shortcut and Backspace included. Zeroing 22, x and 8 stops
        // the paste, the letter and the deletion, so "12" only gains the character 8.
        QCOMPARE(offered, (QList<int>{22, 'x', 8, '8'}));
        QCOMPARE(edit.text(), QString("128"));
    }

    void keptShortcutStillWorksAndKeysWithoutCharactersAreNotOffered()
    {
        TEdit edit;
        edit.show();
        edit.setText("12");
        edit.end(false);
        int offered = 0;
        connect(&edit, &TEdit::keyPress, this, [&](char&) { ++offered; });
        QApplication::clipboard()->setText("3");
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), QString("123"));
        // Home and Delete act without being offered: the cursor goes to the start and the 1 is
        // removed, leaving "23" and a count of one, from Ctrl+V.
        QTest::keyClick(&edit, Qt::Key_Home);
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(edit.text(), QString("23"));
        QCOMPARE(offered, 1);
    }

    void replacedCharacterIsTypedInstead()
    {
        TEdit edit;
        edit.show();
        edit.setText("");
        connect(&edit, &TEdit::keyPress, this, [](char& key) { key = 'Z'; });
        QTest::keyClick(&edit, Qt::Key_A);
        QCOMPARE(edit.text(), QString("Z"));
    }

    void spinClickProposesNextPosition_data()
    {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<int>("newValue");
        QTest::addColumn<int>("direction");
        QTest::newRow("upper arrow") << true << 1 << int(TUpDownDirection::updUp);
        QTest::newRow("lower arrow") << false << -1 << int(TUpDownDirection::updDown);
    }

    void spinClickProposesNextPosition()
    {
        QFETCH(bool, upper);
        QFETCH(int, newValue);
        QFETCH(int, direction);
        TJvUpDown spin;
        spin.setMin(-1);
        spin.setMax(1);
        spin.resize(17, 24);
        spin.show();
        QList<int> values;
        QList<int> directions;
        // Outside the range of -1 to 1, so the comparison below also fails if the handler never
        // ran.
        int positionDuringEvent = -99;
        connect(&spin, &TJvUpDown::changingEx, this, [&](bool& allow, qint16 value, TUpDownDirection d) {
            values << value;
            directions << int(d);
            positionDuringEvent = spin.position();
            // Refusing keeps the position at 0, and the value read above shows that the signal
            // comes before any move.
            allow = false;
        });
        // The control is 24 high, so 4 lies in the upper arrow and 20 in the lower one.
        QTest::mouseClick(&spin, Qt::LeftButton, {}, QPoint(8, upper ? 4 : 20));
        QCOMPARE(values, QList<int>{newValue});
        QCOMPARE(directions, QList<int>{direction});
        QCOMPARE(positionDuringEvent, 0);
        QCOMPARE(spin.position(), 0);
    }

    void allowedChangeMovesThePosition()
    {
        TJvUpDown spin;
        spin.setMin(-1);
        spin.setMax(1);
        // With no handler connected the change is allowed; the second click would lead past the
        // maximum and leaves the position at 1.
        spin.click(TUpDownDirection::updUp);
        QCOMPARE(spin.position(), 1);
        spin.click(TUpDownDirection::updUp);
        QCOMPARE(spin.position(), 1);
    }

    // The repeat starts after RepeatDelayMs and goes on every RepeatIntervalMs with the same
    // step; the release stops it.
    void heldArrowRepeatsWithAConstantStep()
    {
        TJvUpDown spin;
        spin.setMin(-1);
        spin.setMax(1);
        spin.resize(17, 24);
        spin.show();
        QList<int> values;
        connect(&spin, &TJvUpDown::changingEx, this, [&](bool& allow, qint16 value, TUpDownDirection) {
            values << value;
            // As every change is refused, the position stays at 0 and each proposal is again 0 -
            // 1, which makes the list uniform.
            allow = false;
        });
        QTest::mousePress(&spin, Qt::LeftButton, {}, QPoint(8, 20));
        // The press itself makes the first proposal, before any tick; three ticks then bring the
        // list to four.
        QCOMPARE(values, QList<int>{-1});
        QVERIFY(spin.repeatTimer().isActive());
        QCOMPARE(spin.repeatTimer().interval(), TJvUpDown::RepeatDelayMs);
        QCOMPARE(passRepeatTicks(spin, 3), 3);
        QCOMPARE(spin.repeatTimer().interval(), TJvUpDown::RepeatIntervalMs);
        QCOMPARE(values, (QList<int>{-1, -1, -1, -1}));
        QTest::mouseRelease(&spin, Qt::LeftButton, {}, QPoint(8, 20));
        QVERIFY(!spin.repeatTimer().isActive());
    }

    void formCentring_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("origin");
        // Half the space left over, rounded down: (1024 - 343) / 2 = 340 and (768 - 350) / 2 =
        // 209.
        QTest::newRow("1024 wide, 343 window") << QSize(1024, 768) << QSize(343, 350) << QPoint(340, 209);
        QTest::newRow("odd difference truncates") << QSize(1025, 769) << QSize(342, 350) << QPoint(341, 209);
        // Negative differences become 0, which keeps the top left corner on the screen.
        QTest::newRow("wider than the screen") << QSize(300, 200) << QSize(343, 350) << QPoint(0, 0);
    }

    void formCentring()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, origin);
        QCOMPARE(TForm::centredOrigin(screen, window), origin);
    }

    // _NET_FRAME_EXTENTS lists left, right, top, bottom; the frames are those openbox, xfwm4 and
    // metacity report for the main window.
    void frameExtents_data()
    {
        QTest::addColumn<QList<quint32>>("property");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("origin");
        // QMargins takes left, top, right, bottom, so the middle values change places. The window
        // becomes 336 + 1 + 1 = 338 by 321 + 20 + 1 = 342, and its origin (1024 - 338) / 2 = 343
        // and (768 - 342) / 2 = 213.
        QTest::newRow("openbox") << QList<quint32>{1, 1, 20, 1} << true << QMargins(1, 20, 1, 1) << QPoint(343, 213);
        QTest::newRow("xfwm4") << QList<quint32>{5, 5, 29, 5} << true << QMargins(5, 29, 5, 5) << QPoint(339, 206);
        QTest::newRow("caption only") << QList<quint32>{0, 0, 37, 0} << true << QMargins(0, 37, 0, 0) << QPoint(344, 205);
        QTest::newRow("right and bottom apart") << QList<quint32>{2, 8, 0, 30} << true << QMargins(2, 0, 8, 30) << QPoint(339, 208);
        QTest::newRow("no frame") << QList<quint32>{0, 0, 0, 0} << true << QMargins() << QPoint(344, 223);
        QTest::newRow("three values") << QList<quint32>{1, 1, 20} << false << QMargins() << QPoint();
        QTest::newRow("five values") << QList<quint32>{1, 1, 20, 1, 0} << false << QMargins() << QPoint();
        QTest::newRow("empty") << QList<quint32>{} << false << QMargins() << QPoint();
        // Read as a signed number this is -20; unsigned it is far above the limit of 4096 that the
        // last two rows mark.
        QTest::newRow("negative part") << QList<quint32>{1, 1, 0xffffffecu, 1} << false << QMargins() << QPoint();
        QTest::newRow("absurd part") << QList<quint32>{1, 1, 4097, 1} << false << QMargins() << QPoint();
        QTest::newRow("widest part") << QList<quint32>{4096, 0, 0, 0} << true << QMargins(4096, 0, 0, 0) << QPoint(0, 223);
    }

    // The main window, 336 x 321 inside the frame, centred on a 1024 x 768 screen.
    void frameExtents()
    {
        QFETCH(QList<quint32>, property);
        QFETCH(bool, valid);
        QFETCH(QMargins, frame);
        QFETCH(QPoint, origin);
        const std::vector<std::uint32_t> values(property.begin(), property.end());
        const std::optional<QMargins> read = frameExtentsFromProperty(values.data(), values.size());
        QCOMPARE(read.has_value(), valid);
        // An empty result must not be dereferenced, and the frame and origin of such rows are mere
        // fillers.
        if (!valid)
            return;
        QCOMPARE(*read, frame);
        QCOMPARE(TForm::centredOrigin(QSize(1024, 768), outerSize(QSize(336, 321), *read)), origin);
    }

    void openDialogPlacement()
    {
        // Horizontally half the free space, vertically a third, both rounded down and added to the
        // screen's corner: 1024 + (1280 - 600) / 2 = 1364 and (1024 - 400) / 3 = 208.
        QCOMPARE(TOpenDialog::origin(QRect(1024, 0, 1280, 1024), QSize(600, 400)), QPoint(1024 + 340, 208));
        QCOMPARE(TOpenDialog::origin(QRect(0, 0, 1024, 768), QSize(601, 401)), QPoint(211, 122));
    }

    void openDialogFiltersKeepTheirDescriptions()
    {
        TOpenDialog dialog;
        dialog.Filter = "RM2k image files (*.png, *.bmp, *.xyz)|*.png;*.bmp;*.xyz|All (*.jp(e)g)|*.jpg;*.jpeg";
        // The patterns follow in a last pair of parentheses of their own, separated by spaces
        // instead of semicolons; parentheses already in a description stay as they are.
        QCOMPARE(dialog.nameFilters(), (QStringList{"RM2k image files (*.png, *.bmp, *.xyz) (*.png *.bmp *.xyz)",
                                                    "All (*.jp(e)g) (*.jpg *.jpeg)"}));
    }
};

QTEST_MAIN(TestControls)
#include "test_controls.moc"
