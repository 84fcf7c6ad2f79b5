/*
 * Checks a TImage inside a real panel: its bounds, opacity and transparency flag, where it places
 * the picture, and when it renders anew. CountingGraphic raises the fixture's counter whenever it
 * is drawn, which tells a fresh rendering from one served out of the view's cache; makeGraphic
 * supplies the real image kinds. init gives each test a new panel and view and a counter at 0.
 * Tests that count renderings show the panel and wait for the first one before they change
 * anything, because painting starts only once the window is exposed.
 */
#include "base/exceptions.h"
#include "base/memorystream.h"
#include "kinds/bitmap.h"
#include "kinds/icon.h"
#include "kinds/jpegimage.h"
#include "kinds/metafile.h"
#include "kinds/pngobject.h"
#include "platform/panel.h"
#include "tests/qtbytes.h"
#include "tests/recordingsink.h"
#include "view/imageview.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

#include <memory>

namespace {

// An image of a chosen size that counts how often it is drawn, remembers where, and can be
// told to fail while drawing.
class CountingGraphic final : public TGraphic {
    VISTREL_GRAPHIC_CLASS(CountingGraphic)

public:
    // The counter belongs to the caller and has to outlive the graphic. In this fixture it is a
    // member of the test object, while the graphics end with the view in cleanup at the latest.
    CountingGraphic(QSize size, int* draws) : size_(size), draws_(draws) {}

    int width() const override { return size_.width(); }
    int height() const override { return size_.height(); }
    void loadFromStream(TStream&) override {}
    void saveToStream(TStream&) const override {}

    void draw(QPainter& painter, const QRect& rect) override
    {
        // Counted before the failure is thrown, so that failed attempts count as well;
        // failureWhileDrawingIsShownOnce relies on that.
        ++*draws_;
        lastRect = rect;
        if (!failure.isEmpty())
            throw EInvalidGraphic(failure.toStdString());
        painter.fillRect(rect, colour);
    }

    // The content changed, as a decoder or an edit of the pixels reports it.
    void touch() { changed(); }

    QRect lastRect;
    QString failure;
    QColor colour = Qt::red;

private:
    QSize size_;
    int* draws_;
};

const TGraphicClass& CountingGraphic::staticClass()
{
    // A local static is made on first use, and each call returns the same address.
    static const TGraphicClass graphicClass("CountingGraphic", &TGraphic::staticClass(), nullptr);
    return graphicClass;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 100 keeps the losses of JPEG small. If a format cannot be written, for example
    // because its Qt plugin is not there, qFatal ends the whole run, since the tests built on the
    // fixture would mean nothing.
    if (!image.save(&buffer, format, 100))
        qFatal("cannot write a %s fixture", format);
    return bytes;
}

QImage filled(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// The image kinds as the registry makes them, from Qt's writers.
std::unique_ptr<TGraphic> makeGraphic(const QString& kind, QSize size)
{
    std::unique_ptr<TGraphic> graphic;
    QByteArray bytes;
    if (kind == "bitmap") {
        auto bitmap = std::make_unique<TBitmap>();
        QImage image = filled(size, Qt::blue);
        image.setPixel(0, size.height() - 1, qRgb(255, 0, 255));
        bitmap->setImage(image);
        return bitmap;
    }
    if (kind == "jpeg") {
        graphic = std::make_unique<TJPEGImage>();
        bytes = encoded(filled(size, Qt::blue), "JPG");
    } else if (kind == "png") {
        graphic = std::make_unique<TPNGObject>();
        bytes = encoded(filled(size, Qt::blue), "PNG");
    } else if (kind == "png with alpha") {
        graphic = std::make_unique<TPNGObject>();
        bytes = encoded(filled(size, QColor(0, 0, 255, 128), QImage::Format_ARGB32), "PNG");
    } else if (kind == "icon") {
        graphic = std::make_unique<TIcon>();
        bytes = encoded(filled(size, Qt::blue, QImage::Format_ARGB32), "ICO");
    } else if (kind == "metafile") {
        // Left empty and without regard to the size, which is enough for the one row that uses it:
        // it checks the flag and draws nothing.
        return std::make_unique<TMetafile>();
    } else {
        // "none" in opacity_data ends here, and the picture is then given a null graphic.
        return nullptr;
    }
    // JPEG, PNG and icon pass through their own decoder, as they would from a file; the bitmap
    // above gets its pixels directly.
    TMemoryStream stream(bytesOf(bytes));
    graphic->loadFromStream(stream);
    return graphic;
}

QRect asLtrb(const QList<int>& ltrb)
{
    // Right and bottom are exclusive in the list but inclusive in QRect's corner points, hence the
    // - 1: {30, 25, 70, 55} covers x from 30 to 69, a width of 40.
    return QRect(QPoint(ltrb[0], ltrb[1]), QPoint(ltrb[2] - 1, ltrb[3] - 1));
}

} // namespace

class TestImageView : public QObject {
    Q_OBJECT

    // A black panel as in the window, holding one view.
    std::unique_ptr<TPanel> panel;
    // A child of the panel, which deletes it. cleanup therefore destroys the panel and merely
    // clears this pointer.
    TImage* view = nullptr;
    int draws = 0;

    // The picture takes over the graphic; the returned pointer is for watching it and must not be
    // used once the picture has been given another one.
    CountingGraphic* showCounting(QSize size)
    {
        auto graphic = std::make_unique<CountingGraphic>(size, &draws);
        CountingGraphic* raw = graphic.get();
        view->picture().setGraphic(std::move(graphic));
        return raw;
    }

    bool showPanel()
    {
        panel->show();
        return QTest::qWaitForWindowExposed(panel.get());
    }

    // Grabbing paints the widgets, so where the number of renderings matters, compare draws before
    // calling this.
    QImage grabbed() const { return panel->grab().toImage().convertToFormat(QImage::Format_RGB32); }

private slots:
    void init()
    {
        panel = std::make_unique<TPanel>();
        panel->resize(320, 240);
        view = new TImage(panel.get());
        // The start size that the autoSize rows expect for as long as nothing has given the view
        // another one.
        view->setGeometry(108, 68, 105, 105);
        draws = 0;
    }

    void cleanup()
    {
        panel.reset();
        view = nullptr;
    }

    void autoSize_data()
    {
        QTest::addColumn<QString>("image"); // what is loaded: nothing, or a size
        QTest::addColumn<QRect>("afterLoad");
        QTest::addColumn<QRect>("afterMove");

        QTest::newRow("new image takes its size, keeps left and top")
            << "100x50" << QRect(108, 68, 100, 50) << QRect(20, 30, 100, 50);
        // Switching AutoSize on does not shrink a view without an image. The next change of its
        // bounds does, from 105 x 105 to 0 x 0.
        QTest::newRow("no image: start size until the first move")
            << "" << QRect(108, 68, 105, 105) << QRect(20, 30, 0, 0);
        QTest::newRow("empty image keeps the old size, then 0 x 0")
            << "0x0" << QRect(108, 68, 105, 105) << QRect(20, 30, 0, 0);
        // A side of 0 makes the image empty, whatever its other side.
        QTest::newRow("10 x 0 keeps the old size, then 0 x 0")
            << "10x0" << QRect(108, 68, 105, 105) << QRect(20, 30, 0, 0);
        QTest::newRow("0 x 5 keeps the old size, then 0 x 0")
            << "0x5" << QRect(108, 68, 105, 105) << QRect(20, 30, 0, 0);
    }

    void autoSize()
    {
        QFETCH(QString, image);
        QFETCH(QRect, afterLoad);
        QFETCH(QRect, afterMove);
        view->setAutoSize(true);
        if (!image.isEmpty()) {
            const QStringList sides = image.split('x');
            showCounting(QSize(sides[0].toInt(), sides[1].toInt()));
        }
        QCOMPARE(view->geometry(), afterLoad);
        view->setLeft(20);
        view->setTop(30);
        QCOMPARE(view->geometry(), afterMove);
        // With AutoSize on, the position is taken and the requested 200 x 200 is not.
        view->setBounds(1, 2, 200, 200);
        QCOMPARE(view->geometry(), QRect(QPoint(1, 2), afterMove.size()));
    }

    void transparencyFlagFollowsTheViewExceptForIconsAndMetafiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("viewTransparent");
        QTest::addColumn<bool>("flagAtLoad");
        QTest::addColumn<bool>("flagAfterToggle");

        QTest::newRow("bitmap in a transparent view") << "bitmap" << true << true << false;
        QTest::newRow("bitmap in an opaque view") << "bitmap" << false << false << true;
        QTest::newRow("JPEG in an opaque view") << "jpeg" << false << false << true;
        // The view is opaque while loading, so the true at load can come only from the graphic
        // itself.
        QTest::newRow("icon in an opaque view keeps its own") << "icon" << false << true << true;
        QTest::newRow("metafile in an opaque view keeps its own") << "metafile" << false << true << true;
    }

    void transparencyFlagFollowsTheViewExceptForIconsAndMetafiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, viewTransparent);
        QFETCH(bool, flagAtLoad);
        QFETCH(bool, flagAfterToggle);
        view->setTransparent(viewTransparent);
        view->picture().setGraphic(makeGraphic(kind, QSize(32, 32)));
        const TGraphic* graphic = view->picture().graphic();
        QCOMPARE(graphic->transparentFlag(), flagAtLoad);
        // The graphic stays the same object; the toggle has to reach it in place, without the
        // picture being set again.
        view->setTransparent(!viewTransparent);
        QCOMPARE(graphic->transparentFlag(), flagAfterToggle);
    }

    void opacity_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<bool>("viewTransparent");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("proportionalCentred");
        QTest::addColumn<bool>("expected");
        // The view is 50 x 50.

        QTest::newRow("opaque bitmap filling the view") << "bitmap" << QSize(50, 50) << false << false << false << true;
        QTest::newRow("opaque bitmap stretched over the view") << "bitmap" << QSize(20, 10) << false << true << false << true;
        QTest::newRow("opaque bitmap larger than the view") << "bitmap" << QSize(80, 60) << false << false << false << true;
        // Same size as the first row; the transparent view alone takes the opacity away.
        QTest::newRow("keyed bitmap filling the view") << "bitmap" << QSize(50, 50) << true << false << false << false;
        QTest::newRow("opaque bitmap one column narrower") << "bitmap" << QSize(49, 50) << false << false << false << false;
        QTest::newRow("opaque bitmap one row lower") << "bitmap" << QSize(50, 49) << false << false << false << false;
        // 100 x 50 is scaled to 50 x 25, which leaves free bands above and below in a view of 50 x
        // 50.
        QTest::newRow("opaque bitmap scaled with bands above and below")
            << "bitmap" << QSize(100, 50) << false << false << true << false;
        QTest::newRow("JPEG in an opaque view") << "jpeg" << QSize(50, 50) << false << false << false << true;
        QTest::newRow("JPEG in a transparent view") << "jpeg" << QSize(50, 50) << true << false << false << false;
        // For a PNG its own alpha decides, not the view's setting: without alpha it is opaque even
        // in a transparent view, and with alpha it is not, even in an opaque one.
        QTest::newRow("PNG without transparency in a transparent view") << "png" << QSize(50, 50) << true << false << false << true;
        QTest::newRow("PNG with alpha in an opaque view") << "png with alpha" << QSize(50, 50) << false << false << false << false;
        // Its pixels are all opaque and as large as the view, yet an icon does not count as
        // opaque.
        QTest::newRow("icon filling the view") << "icon" << QSize(50, 50) << false << false << false << false;
        QTest::newRow("no image") << "none" << QSize(50, 50) << false << true << false << false;
    }

    void opacity()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, imageSize);
        QFETCH(bool, viewTransparent);
        QFETCH(bool, stretch);
        QFETCH(bool, proportionalCentred);
        QFETCH(bool, expected);
        view->setBounds(10, 10, 50, 50);
        view->setTransparent(viewTransparent);
        view->setStretch(stretch);
        view->setProportional(proportionalCentred);
        view->setCenter(proportionalCentred);
        view->picture().setGraphic(makeGraphic(kind, imageSize));
        QCOMPARE(view->opaque(), expected);
        // With this attribute set, Qt does not paint what lies beneath the view first. If it
        // stayed on while the picture left parts uncovered, those parts would show stale pixels,
        // so it has to follow opaque() exactly.
        QCOMPARE(view->testAttribute(Qt::WA_OpaquePaintEvent), expected);
    }

    void settingChange_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("redrawn");
        QTest::addColumn<QList<int>>("drawnAt"); // left, top, right, bottom
        // A 40 x 30 image in a 100 x 80 view with every setting off.

        QTest::newRow("Stretch on") << QByteArray("Stretch") << true << true << QList<int>{0, 0, 100, 80};
        // (100 - 40) / 2 = 30 and (80 - 30) / 2 = 25 are the left and top edges.
        QTest::newRow("Center on") << QByteArray("Center") << true << true << QList<int>{30, 25, 70, 55};
        // The image already fits, and Proportional does not enlarge it. The rectangle stays the
        // same, but the change of setting still costs a rendering.
        QTest::newRow("Proportional on") << QByteArray("Proportional") << true << true << QList<int>{0, 0, 40, 30};
        QTest::newRow("Transparent on") << QByteArray("Transparent") << true << true << QList<int>{0, 0, 40, 30};
        // These settings are off already; setting the same value again must not lead to a
        // rendering.
        QTest::newRow("Stretch off again") << QByteArray("Stretch") << false << false << QList<int>{0, 0, 40, 30};
        QTest::newRow("Center off again") << QByteArray("Center") << false << false << QList<int>{0, 0, 40, 30};
        QTest::newRow("Proportional off again") << QByteArray("Proportional") << false << false << QList<int>{0, 0, 40, 30};
        QTest::newRow("Transparent off again") << QByteArray("Transparent") << false << false << QList<int>{0, 0, 40, 30};
    }

    void settingChange()
    {
        QFETCH(QByteArray, setting);
        QFETCH(bool, value);
        QFETCH(bool, redrawn);
        QFETCH(QList<int>, drawnAt);
        view->setBounds(0, 0, 100, 80);
        CountingGraphic* graphic = showCounting(QSize(40, 30));
        QVERIFY(showPanel());
        QTRY_COMPARE(draws, 1);

        // setProperty returns false for a name that is not a declared property, so a misspelt row
        // fails here.
        QVERIFY(view->setProperty(setting.constData(), value));
        if (redrawn)
            QTRY_COMPARE(draws, 2);
        // Paints at once. Where nothing changed this has to come from the cache; a needless
        // rendering would raise the counter and fail the next check.
        view->repaint();
        QCOMPARE(draws, redrawn ? 2 : 1);
        QCOMPARE(graphic->lastRect, asLtrb(drawnAt));
        QCOMPARE(view->destRect(), asLtrb(drawnAt));
        QCOMPARE(graphic->transparentFlag(), view->transparent());
    }

    void settingChangeWorksOutOpacityAgain()
    {
        view->setBounds(0, 0, 50, 50);
        view->picture().setGraphic(makeGraphic("bitmap", QSize(20, 10)));
        // 20 x 10 pixels leave much of the 50 x 50 view uncovered until it is stretched. The panel
        // is not shown in this test, so the setters themselves must work out the opacity, not the
        // painting.
        QVERIFY(!view->opaque());
        view->setStretch(true);
        QVERIFY(view->opaque());
        view->setTransparent(true);
        QVERIFY(!view->opaque());
        QVERIFY(!view->testAttribute(Qt::WA_OpaquePaintEvent));
        view->setTransparent(false);
        QVERIFY(view->opaque());
        view->picture().setGraphic(nullptr);
        QVERIFY(!view->opaque());
        QVERIFY(!view->testAttribute(Qt::WA_OpaquePaintEvent));
    }

    void renderedImageIsKeptUntilSomethingChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("rendered");

        QTest::newRow("move") << "move" << false;
        QTest::newRow("panel repainted") << "panel" << false;
        QTest::newRow("same bounds set again") << "same bounds" << false;
        QTest::newRow("resize") << "resize" << true;
        QTest::newRow("image reports a change") << "image changed" << true;
        QTest::newRow("new image of the same size") << "new image" << true;
        QTest::newRow("setting") << "setting" << true;
    }

    void renderedImageIsKeptUntilSomethingChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, rendered);
        view->setBounds(10, 20, 40, 30);
        CountingGraphic* graphic = showCounting(QSize(40, 30));
        QVERIFY(showPanel());
        QTRY_COMPARE(draws, 1);

        QPoint at(10, 20);
        QColor colour = Qt::red;
        if (change == "move") {
            view->setLeft(200);
            view->setTop(150);
            at = QPoint(200, 150);
        } else if (change == "panel") {
            panel->repaint();
        } else if (change == "same bounds") {
            view->setBounds(10, 20, 40, 30);
        } else if (change == "resize") {
            // One column more is enough to make the kept rendering useless.
            view->setBounds(10, 20, 41, 30);
        } else if (change == "image changed") {
            // A new colour alone tells the view nothing; touch reports it. The colour is set first
            // so that the rendering that follows finds it.
            graphic->colour = Qt::green;
            graphic->touch();
            colour = Qt::green;
        } else if (change == "new image") {
            CountingGraphic* next = showCounting(QSize(40, 30));
            next->colour = Qt::green;
            colour = Qt::green;
        } else if (change == "setting") {
            // The image fills the view exactly, so centring moves no pixel, yet the changed
            // setting still renders anew.
            view->setCenter(true);
        }
        if (rendered)
            QTRY_COMPARE(draws, 2);
        // One more paint after the expected rendering, to catch a second one that nothing called
        // for.
        panel->repaint();
        QCOMPARE(draws, rendered ? 2 : 1);

        const QImage shown = grabbed();
        // The image's first and last pixel, then the panel just outside its corner. After a move
        // this shows that the kept rendering appears at the new place.
        QCOMPARE(shown.pixelColor(at), colour);
        QCOMPARE(shown.pixelColor(at + QPoint(39, 29)), colour);
        QCOMPARE(shown.pixelColor(at - QPoint(1, 1)), QColor(Qt::black));
    }

    void cacheCoversAViewLargerThanItsReachAroundThePanelOnly_data()
    {
        QTest::addColumn<QRect>("bounds"); // of the view in the 320 x 240 panel
        QTest::addColumn<QRect>("cached"); // in the view's coordinates

        QTest::newRow("ordinary view half outside: whole") << QRect(-50, 10, 100, 50) << QRect(0, 0, 100, 50);
        // 960 x 720 is three times the panel's 320 x 240 each way. Up to this area the view is
        // cached whole.
        QTest::newRow("nine panels' area: whole") << QRect(-320, -240, 960, 720) << QRect(0, 0, 960, 720);
        // The panel starts at (320, 240) in the view. Grown by its own size on each side it spans
        // 0 to 960 and 0 to 720, which leaves out the additional column.
        QTest::newRow("one column more: the panel grown by itself")
            << QRect(-320, -240, 961, 720) << QRect(0, 0, 960, 720);
        // In the view's coordinates the panel starts at 6023 - 160 = 5863 and 7795 - 120 = 7675.
        // One panel size less gives 5543 and 7435.
        QTest::newRow("metafile frame centred")
            << QRect(160 - 6023, 120 - 7795, 12047, 15591) << QRect(5543, 7435, 960, 720);
        // The grown panel would start at (-320, -240); cut to the view, 640 x 480 remain.
        QTest::newRow("metafile frame at the panel's corner")
            << QRect(0, 0, 12047, 15591) << QRect(0, 0, 640, 480);
        // The panel starts at (-250, -200) in the view, so the grown part ends at -250 + 2 * 320 =
        // 390 and -200 + 2 * 240 = 280.
        QTest::newRow("metafile frame's corner in the panel")
            << QRect(250, 200, 12047, 15591) << QRect(0, 0, 390, 280);
    }

    void cacheCoversAViewLargerThanItsReachAroundThePanelOnly()
    {
        QFETCH(QRect, bounds);
        QFETCH(QRect, cached);
        view->setBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        CountingGraphic* graphic = showCounting(bounds.size());
        QVERIFY(showPanel());
        QTRY_COMPARE(draws, 1);
        QCOMPARE(view->cachedRect(), cached);
        // Drawn into the cache as into the view, moved by the cache's corner.
        QCOMPARE(graphic->lastRect, QRect(-cached.topLeft(), bounds.size()));

        const QImage shown = grabbed();
        const QRect visible = bounds.intersected(panel->rect());
        QCOMPARE(shown.pixelColor(visible.topLeft()), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(visible.bottomRight()), QColor(Qt::red));
        // A view that covers the whole panel has no pixel beside it. Otherwise the one to its left
        // is taken, or, if the view reaches the panel's left edge, the one to its right.
        if (visible != panel->rect()) {
            const QPoint beside = visible.left() > 0 ? visible.topLeft() - QPoint(1, 0) : visible.topRight() + QPoint(1, 0);
            QCOMPARE(shown.pixelColor(beside), QColor(Qt::black));
        }
    }

    void largeViewRendersAgainWhereItMovesBeyondItsCache()
    {
        const QRect centred(160 - 6023, 120 - 7795, 12047, 15591);
        view->setBounds(centred.x(), centred.y(), centred.width(), centred.height());
        showCounting(centred.size());
        QVERIFY(showPanel());
        QTRY_COMPARE(draws, 1);
        const QRect first = view->cachedRect();

        // Within one panel of the last rendering the cache serves.
        view->setLeft(centred.x() - 300);
        panel->repaint();
        QCOMPARE(draws, 1);
        QCOMPARE(view->cachedRect(), first);

        // This puts the visible part at x = 7863, past the cache's end at 6503. Both moves come
        // before the repaint and together cost one rendering.
        view->setLeft(centred.x() - 2000);
        view->setTop(centred.y() + 1000);
        panel->repaint();
        QCOMPARE(draws, 2);
        // What the panel shows of the view, in the view's coordinates: (7863, 6675).
        const QRect visible(6023 - 160 + 2000, 7795 - 120 - 1000, 320, 240);
        QVERIFY(view->cachedRect().contains(visible));
        QVERIFY(view->cachedRect().width() <= 3 * 320 && view->cachedRect().height() <= 3 * 240);
        QCOMPARE(grabbed().pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(grabbed().pixelColor(319, 239), QColor(Qt::red));
    }

    void failureWhileDrawingIsShownOnce()
    {
        // Has to exist before the panel is painted, because that is when the failure arises.
        RecordingSink sink;
        view->setBounds(10, 20, 40, 30);
        view->setTransparent(true);
        CountingGraphic* graphic = showCounting(QSize(40, 30));
        graphic->failure = "JPEG-Fehler #42";
        QVERIFY(showPanel());
        // The full stop is not part of the graphic's text; it is added on the way to the sink.
        QTRY_COMPARE(sink.texts(), QStringList{"JPEG-Fehler #42."});
        QVERIFY(!sink.shown.first().lastResort);

        // The number of attempts so far is left open. What counts is that repainting and moving
        // add none.
        const int attempts = draws;
        view->repaint();
        view->setLeft(100);
        panel->repaint();
        // A message queued for later would arrive only now, so events are processed before the
        // messages are counted.
        QCoreApplication::processEvents();
        QCOMPARE(draws, attempts);
        QCOMPARE(sink.shown.size(), 1);
        // The view has moved to x = 100, and the panel's black shows there because the failed view
        // paints nothing.
        QCOMPARE(grabbed().pixelColor(100, 20), QColor(Qt::black));
    }

    void failedOpaqueViewShowsWhatLiesBeneath()
    {
        RecordingSink sink;
        panel->setColor(Qt::green);
        view->setBounds(10, 20, 40, 30);
        view->setTransparent(false);
        CountingGraphic* graphic = showCounting(QSize(40, 30));
        // The image fills the view, so the view starts out opaque and loses that only through the
        // failure below.
        QVERIFY(view->opaque());
        graphic->failure = "JPEG-Fehler #42";
        QVERIFY(showPanel());
        QTRY_COMPARE(sink.shown.size(), 1);
        // A failed view covers nothing, so it must stop claiming to be opaque; otherwise Qt would
        // go on leaving out the panel beneath it and the green would not appear.
        QVERIFY(!view->opaque());
        QCOMPARE(grabbed().pixelColor(25, 35), QColor(Qt::green));
    }

    void iconIsDrawnAtItsOwnSizeAtTheCorner()
    {
        view->setBounds(0, 0, 100, 100);
        view->setStretch(true);
        view->setTransparent(true);
        view->picture().setGraphic(makeGraphic("icon", QSize(32, 32)));
        // The rectangle follows Stretch and spans the whole view, while the icon fills only 32 x
        // 32 of it. For an icon, destRect does not tell which pixels are covered.
        QCOMPARE(view->destRect(), QRect(0, 0, 100, 100));
        QVERIFY(showPanel());
        const QImage shown = grabbed();
        QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(31, 31), QColor(Qt::blue));
        // First column and then first row beyond the icon; had it been stretched, these and the
        // far corner would be blue.
        QCOMPARE(shown.pixelColor(32, 31), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(31, 32), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(99, 99), QColor(Qt::black));
    }
};

QTEST_MAIN(TestImageView)
#include "test_imageview.moc"
