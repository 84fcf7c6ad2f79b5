#include "platform/mousecapture.h"
#include "tests/positioningwindow.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

namespace {

// Where the tests grab the picture, relative to its corner.
const QPoint Anchor(30, 40);

// The pointer in the panel that asks for the picture's corner to lie at offset.
QPoint pointerFor(QPoint offset)
{
    return offset + Anchor;
}

} // namespace

class TestDragging : public QObject {
    Q_OBJECT

    std::unique_ptr<PositioningWindow> w;

    TVistrel& window() { return *w->window; }

private slots:
    void init() { w = std::make_unique<PositioningWindow>(); }
    void cleanup() { w.reset(); }

    // One drag step from the centred picture to where the pointer asks for the corner to be.
    void dragStep_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QPoint>("corner");
        QTest::addColumn<QPoint>("texts");
        const QSize s105(105, 105);
        QTest::newRow("x 7 snaps flush") << s105 << true << QPoint(7, 68) << QPoint(0, 68) << QPoint(52, 120);
        QTest::newRow("x 7 without snapping") << s105 << false << QPoint(7, 68) << QPoint(7, 68) << QPoint(59, 120);
        QTest::newRow("x 9 snaps") << s105 << true << QPoint(9, 68) << QPoint(0, 68) << QPoint(52, 120);
        QTest::newRow("x 10 stays") << s105 << true << QPoint(10, 68) << QPoint(10, 68) << QPoint(62, 120);
        QTest::newRow("x -9 snaps") << s105 << true << QPoint(-9, 68) << QPoint(0, 68) << QPoint(52, 120);
        QTest::newRow("x -10 stays") << s105 << true << QPoint(-10, 68) << QPoint(-10, 68) << QPoint(42, 120);
        QTest::newRow("y -9 snaps") << s105 << true << QPoint(108, -9) << QPoint(108, 0) << QPoint(160, 52);
        QTest::newRow("y -10 stays") << s105 << true << QPoint(108, -10) << QPoint(108, -10) << QPoint(160, 42);
        QTest::newRow("far x 205 stays") << s105 << true << QPoint(205, 68) << QPoint(205, 68) << QPoint(257, 120);
        QTest::newRow("far x 206 snaps") << s105 << true << QPoint(206, 68) << QPoint(215, 68) << QPoint(267, 120);
        QTest::newRow("far x 224 snaps") << s105 << true << QPoint(224, 68) << QPoint(215, 68) << QPoint(267, 120);
        QTest::newRow("far x 225 stays") << s105 << true << QPoint(225, 68) << QPoint(225, 68) << QPoint(277, 120);
        QTest::newRow("far y 125 stays") << s105 << true << QPoint(108, 125) << QPoint(108, 125) << QPoint(160, 177);
        QTest::newRow("far y 126 snaps") << s105 << true << QPoint(108, 126) << QPoint(108, 135) << QPoint(160, 187);
        QTest::newRow("far y 144 snaps") << s105 << true << QPoint(108, 144) << QPoint(108, 135) << QPoint(160, 187);
        QTest::newRow("far y 145 stays") << s105 << true << QPoint(108, 145) << QPoint(108, 145) << QPoint(160, 197);
        QTest::newRow("both axes snap") << s105 << true << QPoint(3, 140) << QPoint(0, 135) << QPoint(52, 187);
        QTest::newRow("off the panel") << s105 << true << QPoint(-230, 68) << QPoint(-230, 68) << QPoint(-178, 120);
        const QSize s400(400, 300);
        QTest::newRow("400 x 300, both far edges") << s400 << true << QPoint(-89, -69) << QPoint(-80, -60) << QPoint(120, 90);
        QTest::newRow("400 x 300, just outside the bands") << s400 << true << QPoint(-90, -70) << QPoint(-90, -70) << QPoint(110, 80);
        QTest::newRow("400 x 300, near x and far y") << s400 << true << QPoint(5, -51) << QPoint(0, -60) << QPoint(200, 90);
        const QSize s310(310, 230);
        QTest::newRow("310 x 230, near edge wins") << s310 << true << QPoint(9, 5) << QPoint(0, 0) << QPoint(155, 115);
        QTest::newRow("310 x 230, far edge") << s310 << true << QPoint(19, 12) << QPoint(10, 10) << QPoint(165, 125);
        QTest::newRow("310 x 230, beyond both bands") << s310 << true << QPoint(20, 20) << QPoint(20, 20) << QPoint(175, 135);
        QTest::newRow("7 x 7 adds 3") << QSize(7, 7) << true << QPoint(50, 60) << QPoint(50, 60) << QPoint(53, 63);
    }

    void dragStep()
    {
        QFETCH(QSize, size);
        QFETCH(bool, snap);
        QFETCH(QPoint, offset);
        QFETCH(QPoint, corner);
        QFETCH(QPoint, texts);
        w->loadPicture(size);
        window().SnapToEdges->setChecked(snap);
        const QString oldX = window().XEdit->text();
        const QString oldY = window().YEdit->text();
        QSignalSpy xRuns(window().XEdit, &TEdit::changed);
        QSignalSpy yRuns(window().YEdit, &TEdit::changed);

        w->press(w->corner() + Anchor);
        w->moveTo(pointerFor(offset));

        QCOMPARE(w->corner(), corner);
        QCOMPARE(w->texts(), textsFor(texts));
        QCOMPARE(window().Picture->size(), size);
        QCOMPARE(xRuns.count(), window().XEdit->text() == oldX ? 0 : 1);
        QCOMPARE(yRuns.count(), window().YEdit->text() == oldY ? 0 : 1);
        QCOMPARE(w->sink.texts(), QStringList());
    }

    // Each step starts afresh from the pointer and the anchor: a snapped picture comes loose
    // as soon as the pointer leaves the band, and snaps again when it returns.
    void snappingDoesNotAccumulate()
    {
        w->loadPicture({105, 105});
        w->press(w->corner() + Anchor);
        QList<int> lefts;
        QStringList xTexts;
        for (int pointerX : {37, 40, 39, 37, 45})
        {
            w->moveTo({pointerX, 108});
            lefts << w->corner().x();
            xTexts << window().XEdit->text();
        }
        QCOMPARE(lefts, (QList<int>{0, 10, 0, 0, 15}));
        QCOMPARE(xTexts, (QStringList{"52", "62", "52", "52", "67"}));
    }

    // Steps 4 and 5 set the left and the top; the write of XEdit runs the rule, which takes the
    // top from the old text of YEdit for the moment; the write of YEdit puts it right.
    void orderOfEffectsWhenBothTextsChange()
    {
        w->loadPicture({105, 105});
        QList<QPoint> corners;
        struct MoveRecorder : QObject {
            QList<QPoint>* corners;
            TImage* view;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Move)
                    corners->append({view->left(), view->top()});
                return false;
            }
        } recorder;
        recorder.corners = &corners;
        recorder.view = window().Picture;
        window().Picture->installEventFilter(&recorder);
        QStringList runs;
        for (TEdit* edit : {window().XEdit, window().YEdit})
            connect(edit, &TEdit::changed, this, [&, edit] { runs << edit->objectName(); });

        w->press(w->corner() + Anchor);
        w->moveTo(pointerFor({50, 20}));

        QCOMPARE(corners, (QList<QPoint>{{50, 68}, {50, 20}, {50, 68}, {50, 20}}));
        QCOMPARE(runs, (QStringList{"XEdit", "YEdit"}));
        QCOMPARE(w->texts(), (QStringList{"102", "72"}));
    }

    // A text in YEdit that is not an integer fails the run that the write of XEdit starts; the
    // failure is shown once and the step goes on, so both texts end right. Showing it cancels
    // the left button's capture, which the view reports as a release: the drag is over, and a
    // later pass over the picture without a button leaves it where it is.
    void failureInsideANestedRunEndsTheDragButNotTheStep()
    {
        w->loadPicture({105, 105});
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        window().YEdit->setText("12a");
        w->sink.shown.clear();
        TImage* picture = window().Picture;
        QSignalSpy releases(picture, &TImage::mouseUp);

        QTest::mousePress(picture, Qt::LeftButton, {}, Anchor);
        QVERIFY(MouseCapture::isHeldBy(picture));
        QTest::mouseMove(picture, pointerFor({50, 20}) - w->corner());

        QCOMPARE(w->sink.texts(), QStringList{QString::fromUtf8("'12a' ist kein gültiger Integerwert.")});
        QCOMPARE(w->corner(), QPoint(50, 20));
        QCOMPARE(w->texts(), (QStringList{"102", "72"}));
        QVERIFY(!MouseCapture::isHeldBy(picture));
        QCOMPARE(releases.count(), 1);
        QCOMPARE(releases.first().first().value<Qt::MouseButton>(), Qt::LeftButton);
        QVERIFY(!DragActive);

        // The button goes up over the message box, away from the picture: nothing reports it.
        QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(200, -40));
        QCOMPARE(releases.count(), 1);
        QTest::mouseMove(picture, QPoint(60, 70));
        QCOMPARE(w->corner(), QPoint(50, 20));
        QCOMPARE(w->texts(), (QStringList{"102", "72"}));
    }

    // Without an image the view keeps the layout's 105 x 105 until its first move, which makes
    // it 0 x 0: that step still snaps with 105 but writes the offsets themselves.
    void firstMoveWithoutAPicture_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("no band") << QPoint(100, 100) << QPoint(100, 100);
        QTest::newRow("far bands of a 105 x 105 view") << QPoint(214, 130) << QPoint(215, 135);
    }

    void firstMoveWithoutAPicture()
    {
        QFETCH(QPoint, offset);
        QFETCH(QPoint, corner);
        QCOMPARE(window().Picture->geometry(), QRect(108, 68, 105, 105));
        w->press(QPoint(108, 68) + Anchor);
        w->moveTo(pointerFor(offset));
        QCOMPARE(window().Picture->geometry(), QRect(corner, QSize(0, 0)));
        QCOMPARE(w->texts(), textsFor(corner));
    }

    void snapCheckBoxIsReadAtEveryStep()
    {
        w->loadPicture({105, 105});
        w->press(w->corner() + Anchor);
        w->moveTo(pointerFor({5, 68}));
        QCOMPARE(w->corner().x(), 0);
        window().SnapToEdges->setChecked(false);
        w->moveTo(pointerFor({6, 68}));
        QCOMPARE(w->corner().x(), 6);
        window().SnapToEdges->setTristate(true);
        window().SnapToEdges->setCheckState(Qt::PartiallyChecked);
        w->moveTo(pointerFor({4, 68}));
        QCOMPARE(w->corner().x(), 4);
        window().SnapToEdges->setCheckState(Qt::Checked);
        w->moveTo(pointerFor({3, 68}));
        QCOMPARE(w->corner().x(), 0);
    }

    void dragStateFollowsPressesAndReleases()
    {
        w->loadPicture({105, 105});
        w->moveTo({10, 10});
        QCOMPARE(w->corner(), QPoint(108, 68));
        w->press(w->corner() + QPoint(1, 2), Qt::RightButton);
        QVERIFY(DragActive);
        QCOMPARE(QPoint(DragAnchorX, DragAnchorY), QPoint(1, 2));
        // A second press takes new anchors.
        w->press(w->corner() + Anchor, Qt::MiddleButton);
        QCOMPARE(QPoint(DragAnchorX, DragAnchorY), Anchor);
        w->release(Qt::LeftButton);
        QVERIFY(!DragActive);
        w->moveTo({10, 10});
        QCOMPARE(w->corner(), QPoint(108, 68));
        // Loading a new picture leaves a drag going.
        w->press(w->corner() + Anchor);
        w->loadPicture({7, 7});
        QVERIFY(DragActive);
    }

    // The same through the view's mouse events: the left button's capture makes the drag follow
    // the pointer out of the window and end at the release there.
    void leftDragFollowsThePointerOutOfTheWindow()
    {
        w->loadPicture({105, 105});
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        TImage* picture = window().Picture;
        QTest::mousePress(picture, Qt::LeftButton, {}, Anchor);
        QVERIFY(DragActive);
        QTest::mouseMove(picture, QPoint(-400, 10));
        QCOMPARE(w->corner(), QPoint(108 - 400 - Anchor.x(), 68 + 10 - Anchor.y()));
        QCOMPARE(w->texts(), textsFor(w->corner() + QPoint(52, 52)));
        QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(0, 0));
        QVERIFY(!DragActive);
    }

    // The right button takes no capture: moves and the release away from the picture are not
    // reported, so the drag stays active, and the next pass over the picture without a button
    // makes it jump under the pointer.
    void rightDragReleasedAwayStaysActive()
    {
        w->loadPicture({105, 105});
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        TImage* picture = window().Picture;
        QTest::mousePress(picture, Qt::RightButton, {}, Anchor);
        QTest::mouseMove(picture, QPoint(200, 40));
        QCOMPARE(w->corner(), QPoint(108, 68));
        QTest::mouseRelease(picture, Qt::RightButton, {}, QPoint(200, 40));
        QVERIFY(DragActive);
        QTest::mouseMove(picture, QPoint(50, 45));
        QCOMPARE(w->corner(), QPoint(108 + 50 - Anchor.x(), 68 + 45 - Anchor.y()));
        QVERIFY(DragActive);
        QTest::mousePress(picture, Qt::RightButton, {}, QPoint(10, 10));
        QTest::mouseRelease(picture, Qt::RightButton, {}, QPoint(10, 10));
        QVERIFY(!DragActive);
    }
};

QTEST_MAIN(TestDragging)
#include "test_dragging.moc"
