#include "fuzz/loadanddraw.h"

#include "base/exceptions.h"
#include "imaging/graphic.h"
#include "imaging/picture.h"
#include "kinds/standardformats.h"
#include "view/destinationrect.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>

#include <zlib.h>

namespace LoadAndDraw {

namespace {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 240;

// Drawing text needs the font database, which needs a GUI application; it runs on the
// offscreen platform.
QGuiApplication& guiApplication()
{
    static int argc = 1;
    static char name[] = "loadanddraw";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// What the program's start registers (app/startup.cpp), in its order.
struct Setup {
    QGuiApplication& app = guiApplication();
    StandardFormats formats;
    QTemporaryDir dir;
};

Setup& setup()
{
    static Setup s;
    if (!s.dir.isValid())
        std::abort();
    return s;
}

// Sets the CRC of every whole chunk after the 8-byte signature to the one of its type and data.
void makePngCrcsRight(QByteArray& file)
{
    constexpr qsizetype SignatureBytes = 8;
    constexpr qsizetype ChunkFrameBytes = 12; // length, type, CRC
    auto* bytes = reinterpret_cast<uchar*>(file.data());
    qsizetype pos = SignatureBytes;
    while (file.size() - pos >= ChunkFrameBytes) {
        const qint64 length = qFromBigEndian<quint32>(bytes + pos);
        if (length > file.size() - pos - ChunkFrameBytes)
            break;
        const uLong crc = crc32(crc32(0, nullptr, 0), bytes + pos + 4, uInt(4 + length));
        qToBigEndian(quint32(crc), bytes + pos + 8 + length);
        pos += ChunkFrameBytes + length;
    }
}

QByteArray fileContent(const QString& extension, QByteArrayView input)
{
    if (extension != QLatin1String(PngExtension))
        return input.toByteArray();
    if (input.empty())
        return {};
    QByteArray file = input.sliced(1).toByteArray();
    if (!(uchar(input.front()) & PngKeepCrcsBit))
        makePngCrcsRight(file);
    return file;
}

void writeFile(const QString& fileName, const QByteArray& content)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        std::abort();
}

// Drawn into a cleared cache of the view's size, as the view's first paint does.
bool drawAsBackground(TGraphic& graphic)
{
    if (graphic.empty() || graphic.width() > MaxDrawnSide || graphic.height() > MaxDrawnSide)
        return false;
    graphic.setTransparent(true);
    DestinationRect::Settings settings;
    settings.proportional = true;
    settings.center = true;
    settings.stretch = graphic.width() >= ScreenWidth && graphic.height() >= ScreenHeight;
    const QRect dest = DestinationRect::compute(graphic.width(), graphic.height(), ScreenWidth, ScreenHeight, settings);
    QImage canvas(ScreenWidth, ScreenHeight, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    graphic.draw(painter, dest);
    return true;
}

} // namespace

Outcome run(const QString& extension, QByteArrayView input)
{
    Setup& s = setup();
    const QString fileName = s.dir.filePath(QStringLiteral("input.") + extension);
    writeFile(fileName, fileContent(extension, input));
    Outcome outcome;
    TPicture picture;
    try {
        picture.loadFromFile(fileName);
        outcome.loaded = true;
        outcome.width = picture.width();
        outcome.height = picture.height();
        outcome.drawn = drawAsBackground(*picture.graphic());
    } catch (const Exception& e) {
        outcome.failureClass = QString::fromLatin1(e.className());
        outcome.failure = QString::fromStdString(e.message());
    }
    return outcome;
}

} // namespace LoadAndDraw

// fontconfig keeps what it reads about each font for the rest of the process; the leak checker
// would take the first text drawn in each font for a leak.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// The allocation bound of loadanddraw.h, read by AddressSanitizer at the start; ASAN_OPTIONS
// adds to these and overrides them.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=64:allocator_may_return_null=1";
}
