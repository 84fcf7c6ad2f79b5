#include "tests/positioningwindow.h"
#include "tests/repeatticks.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QSignalSpy>

#include <cstdlib>
#include <utility>

namespace {

QString convertError(const QString& text)
{
    return QString::fromUtf8("'%1' ist kein gültiger Integerwert.").arg(text);
}

} // namespace

class TestCoordinateEntry : public QObject {
    Q_OBJECT

    std::unique_ptr<PositioningWindow> w;

    TVistrel& window() { return *w->window; }

    // Replaces the whole text of edit as the context menu's Paste does.
    void paste(TEdit* edit, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        edit->selectAll();
        edit->paste();
    }

private slots:
    void init()
    {
        w = std::make_unique<PositioningWindow>();
        w->loadPicture({105, 105});
        QCOMPARE(w->corner(), QPoint(108, 68));
    }
    void cleanup() { w.reset(); }

    // Texts as the context menu pastes them: the value places the centre, the text stays as
    // pasted, and a text that does not convert is reported with the picture left alone.
    void pastedX_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("failure");
        QTest::newRow("200") << "200" << 148 << "";
        QTest::newRow("space in front") << " 12" << -40 << "";
        QTest::newRow("plus sign") << "+5" << -47 << "";
        QTest::newRow("dollar hex") << "$10" << -36 << "";
        QTest::newRow("x hex") << "x10" << -36 << "";
        QTest::newRow("leading zeros") << "0012" << -40 << "";
        QTest::newRow("largest") << "2147483647" << 2147483595 << "";
        QTest::newRow("smallest wraps past the limit") << "-2147483648" << 2147483596 << "";
        QTest::newRow("space behind") << "12 " << 108 << convertError("12 ");
        QTest::newRow("space between") << "1 2" << 108 << convertError("1 2");
        QTest::newRow("one past the largest") << "2147483648" << 108 << convertError("2147483648");
        QTest::newRow("minus alone") << "-" << 108 << convertError("-");
        QTest::newRow("non-ASCII") << QString::fromUtf8("1€") << 108 << convertError(QString::fromUtf8("1€"));
    }

    void pastedX()
    {
        QFETCH(QString, text);
        QFETCH(int, left);
        QFETCH(QString, failure);
        paste(window().XEdit, text);
        QCOMPARE(window().XEdit->text(), text);
        QCOMPARE(w->corner(), QPoint(left, 68));
        QCOMPARE(w->sink.texts(), failure.isEmpty() ? QStringList() : QStringList{failure});
    }

    void yPlacesTheTop()
    {
        window().YEdit->setText("0");
        QCOMPARE(w->corner(), QPoint(108, -52));
    }

    // The left follows XEdit before YEdit is read; a bad YEdit is named and the top stays.
    void badYWhileXChanges()
    {
        paste(window().YEdit, "1-");
        w->sink.shown.clear();
        window().XEdit->setText("200");
        QCOMPARE(w->corner(), QPoint(148, 68));
        QCOMPARE(w->sink.texts(), QStringList{convertError("1-")});
    }

    // The empty text becomes "0" at once, in a nested run; both runs place the picture alike.
    void deletingTheLastDigitGivesZero_data()
    {
        QTest::addColumn<bool>("onY");
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("XEdit") << false << QPoint(-52, 68);
        QTest::newRow("YEdit") << true << QPoint(108, -52);
    }

    void deletingTheLastDigitGivesZero()
    {
        QFETCH(bool, onY);
        QFETCH(QPoint, corner);
        TEdit* edit = onY ? window().YEdit : window().XEdit;
        QList<QPoint> afterRuns;
        connect(edit, &TEdit::changed, this, [&] { afterRuns << w->corner(); });
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString("0"));
        QCOMPARE(afterRuns, (QList<QPoint>{corner, corner}));
        QCOMPARE(w->sink.texts(), QStringList());
    }

    void keyFilter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        for (int digit = 0; digit <= 9; ++digit)
            QTest::addRow("digit %d", digit) << int(Qt::Key_0) + digit << 0 << QString("160%1").arg(digit) << 0;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "16" << 0;
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << "160" << 1;
        QTest::newRow("minus") << int(Qt::Key_Minus) << 0 << "160" << 1;
        QTest::newRow("plus") << int(Qt::Key_Plus) << 0 << "160" << 1;
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << "160" << 1;
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "160" << 1;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "160" << 1;
        QTest::newRow("Ctrl+V pastes nothing") << int(Qt::Key_V) << int(Qt::ControlModifier) << "160" << 1;
        QTest::newRow("Ctrl+X cuts nothing") << int(Qt::Key_X) << int(Qt::ControlModifier) << "160" << 1;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "160" << 1;
    }

    void keyFilter()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, beeps);
        QApplication::clipboard()->setText("55");
        TEdit* edit = window().XEdit;
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit->text(), text);
        QCOMPARE(w->beeps, beeps);
        QCOMPARE(w->sink.texts(), QStringList());
    }

    void keyFilterDropsNonAsciiCharacters()
    {
        TEdit* edit = window().XEdit;
        edit->setFocus();
        edit->end(false);
        for (const QString& typed : {QString::fromUtf8("ä"), QString::fromUtf8("é"), QString("1")}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(edit, &press);
        }
        QCOMPARE(edit->text(), QString("1601"));
        QCOMPARE(w->beeps, 2);
    }

    // YEdit takes three typed characters; the program's writes are kept whole.
    void yEditLimitsTypingOnly()
    {
        TEdit* edit = window().YEdit;
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_5);
        QCOMPARE(edit->text(), QString("120"));
        edit->setText("999");
        window().YUpDown->click(TUpDownDirection::updUp);
        QCOMPARE(edit->text(), QString("1000"));
        QCOMPARE(w->corner().y(), 1000 - 52);
    }

    void spinSteps_data()
    {
        QTest::addColumn<bool>("onY");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("corner");
        const int up = int(TUpDownDirection::updUp);
        const int down = int(TUpDownDirection::updDown);
        QTest::newRow("y 120 up") << true << "120" << up << "121" << 69;
        QTest::newRow("y 120 down") << true << "120" << down << "119" << 67;
        QTest::newRow("y 0 down") << true << "0" << down << "-1" << -53;
        QTest::newRow("y 999 up") << true << "999" << up << "1000" << 948;
        QTest::newRow("x empty up") << false << "" << up << "1" << -51;
        QTest::newRow("x hex text steps its value") << false << "$10" << up << "17" << -35;
        QTest::newRow("x largest up wraps") << false << "2147483647" << up << "-2147483648" << 2147483596;
        QTest::newRow("x smallest down wraps") << false << "-2147483648" << down << "2147483647" << 2147483595;
    }

    void spinSteps()
    {
        QFETCH(bool, onY);
        QFETCH(QString, before);
        QFETCH(int, direction);
        QFETCH(QString, after);
        QFETCH(int, corner);
        TEdit* edit = onY ? window().YEdit : window().XEdit;
        TJvUpDown* spin = onY ? window().YUpDown : window().XUpDown;
        paste(edit, before);
        spin->click(TUpDownDirection(direction));
        QCOMPARE(edit->text(), after);
        QCOMPARE(onY ? w->corner().y() : w->corner().x(), corner);
        QCOMPARE(spin->position(), 0);
        QCOMPARE(w->sink.texts(), QStringList());
    }

    // A text that does not convert is reported, kept, and the spin button's position stays 0,
    // so after mending the next click steps by exactly 1.
    void spinOnABadText()
    {
        paste(window().XEdit, "-");
        w->sink.shown.clear();
        window().XUpDown->click(TUpDownDirection::updUp);
        QCOMPARE(w->sink.texts(), QStringList{convertError("-")});
        QCOMPARE(window().XEdit->text(), QString("-"));
        QCOMPARE(window().XUpDown->position(), 0);
        paste(window().XEdit, "-5");
        window().XUpDown->click(TUpDownDirection::updUp);
        QCOMPARE(window().XEdit->text(), QString("-4"));
        QCOMPARE(w->sink.texts(), QStringList{convertError("-")});
    }

    // The failure box is modal and runs its own event loop while the user reads it, in which the
    // repeat timer of a held arrow would fire; the spin button gives up the arrow when the box
    // cancels the capture, so it does not go on repeating behind the box.
    void heldArrowStopsAtTheFirstFailure()
    {
        TJvUpDown* spin = window().YUpDown;
        struct ModalSink final : FailureSink {
            TJvUpDown* spin = nullptr;
            int shown = 0;
            void showFailure(const QString&, const QString&) override
            {
                if (++shown == 1)
                    passRepeatTicks(*spin, 4);
            }
            void showLastResort(const QString&, const QString&) override { ++shown; }
        } modal;
        modal.spin = spin;
        FailureDisplay::instance().setSink(&modal);
        paste(window().YEdit, "x");
        modal.shown = 0;
        QTest::mousePress(spin, Qt::LeftButton, {}, QPoint(8, 4));
        QVERIFY(!spin->repeatTimer().isActive());
        passRepeatTicks(*spin, 4);
        QTest::mouseRelease(spin, Qt::LeftButton, {}, QPoint(8, 4));
        FailureDisplay::instance().setSink(&w->sink);
        QCOMPARE(modal.shown, 1);
        QCOMPARE(window().YEdit->text(), QString("x"));
    }

    // Without an image the view takes the size 0 x 0 at its first move: the first run
    // subtracts half of 105 from X, read before the left was set, but half of 0 from Y.
    void firstTypedValueWithoutAPicture()
    {
        w = std::make_unique<PositioningWindow>();
        TEdit* edit = window().XEdit;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_2);
        QCOMPARE(window().Picture->geometry(), QRect(-50, 120, 0, 0));
        QTest::keyClick(edit, Qt::Key_0);
        QCOMPARE(window().Picture->geometry(), QRect(20, 120, 0, 0));
    }

    // A picture placed near the limits of the position range stays out of sight: the panel
    // shows the same as without it, and it comes back whole.
    void farAwayPictureDrawsNothing()
    {
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        const QImage withPicture = window().GrpPanel->grab().toImage();
        window().Picture->hide();
        const QImage without = window().GrpPanel->grab().toImage();
        window().Picture->show();
        QVERIFY(withPicture != without);
        const QList<std::pair<QString, int>> farAway{
            {"2147483647", 2147483595}, {"-2147483648", 2147483596}, {"16777300", 16777248}, {"-16777300", -16777352}};
        for (const auto& [text, left] : farAway) {
            paste(window().XEdit, text);
            QCOMPARE(w->corner().x(), left);
            QVERIFY(std::abs(window().Picture->x()) <= TImage::PlacementLimitPx);
            QCOMPARE(window().GrpPanel->grab().toImage(), without);
        }
        paste(window().XEdit, "160");
        QCOMPARE(w->corner(), QPoint(108, 68));
        QCOMPARE(window().Picture->geometry(), QRect(108, 68, 105, 105));
        QCOMPARE(window().GrpPanel->grab().toImage(), withPicture);
    }
};

QTEST_MAIN(TestCoordinateEntry)
#include "test_coordinateentry.moc"
