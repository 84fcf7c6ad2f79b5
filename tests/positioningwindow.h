#pragma once

#include "app/dragstate.h"
#include "app/vistrel.h"
#include "kinds/standardformats.h"
#include "platform/beep.h"
#include "tests/fakechooser.h"
#include "tests/recordingsink.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The texts the edits hold for a screen position: plain decimal, "-" the only sign, no leading
// zeros.
inline QStringList textsFor(QPoint position)
{
    return {QString::number(position.x()), QString::number(position.y())};
}

// The main window as the positioning tests meet it: shown, a picture of a chosen size loaded
// through its button, failures recorded instead of shown, beeps counted, and the drag state as
// at the start of the program.
class PositioningWindow {
public:
    PositioningWindow()
    {
        DragActive = false;
        DragAnchorX = 0;
        DragAnchorY = 0;
        Beep::setSound([this] { ++beeps; });
        window->OpenDialog.setChooser(&chooser);
        window->show();
    }

    ~PositioningWindow() { Beep::setSound({}); }

    // Loads a picture of this size, blue with a bottom-left pixel of its own (the colour a
    // bitmap leaves out), as the user does: the view stands centred at 160,120 and the edits
    // read "160" and "120".
    void loadPicture(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(qRgb(0, 0, 255));
        image.setPixel(0, size.height() - 1, qRgb(255, 0, 255));
        const QString file = QDir(dir.path()).filePath(QString("picture-%1x%2.bmp").arg(size.width()).arg(size.height()));
        if (!image.save(file, "BMP"))
            qFatal("cannot write the picture %s", qPrintable(file));
        chooser.confirm(file);
        window->ChangePicBtn->click();
    }

    // The picture's handlers as the view calls them, with the pointer given in the panel's
    // coordinates and handed over relative to the picture's present corner.
    void press(QPoint panelPoint, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint p = panelPoint - corner();
        window->PictureMouseDown(button, Qt::NoModifier, p.x(), p.y());
    }
    void moveTo(QPoint panelPoint)
    {
        const QPoint p = panelPoint - corner();
        window->PictureMouseMove(Qt::NoModifier, p.x(), p.y());
    }
    void release(Qt::MouseButton button = Qt::LeftButton) { window->PictureMouseUp(button, Qt::NoModifier, 0, 0); }

    QPoint corner() const { return {window->Picture->left(), window->Picture->top()}; }
    // The two edits' texts as they stand: compared as text, so that "+52", " 52" or "052" are
    // not taken for 52.
    QStringList texts() const { return {window->XEdit->text(), window->YEdit->text()}; }

    StandardFormats formats;
    RecordingSink sink;
    FakeChooser chooser;
    QTemporaryDir dir;
    std::unique_ptr<TVistrel> window = std::make_unique<TVistrel>();
    int beeps = 0;
};
