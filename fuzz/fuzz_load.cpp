// Loads arbitrary bytes as an image file and draws it as the background view first draws it.
// The first byte picks the file's extension (its low seven bits) and whether a PNG file's chunk
// CRCs are made right before the load (high bit clear), so that changed chunk data reaches the
// decoder instead of stopping at the CRC check; the rest is the file's content. The file goes
// through the picture's load from file as a chosen file does (registry, file stream, the kind's
// reader). The view's first drawing then decodes what a kind defers (a JPEG's pixels) and plays
// a metafile's records. Any failure must be one of ours; a crash, a sanitizer report, a hang or
// a runaway allocation is a fault.

#include "destinationrect.h"
#include "exceptions.h"
#include "formatmodules.h"
#include "graphic.h"
#include "picture.h"
#include "xyzmodule.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include <zlib.h>

namespace {

// Indexed by the first byte's low seven bits (modulo the count). make-seeds.py writes its seeds by the same
// order: a new kind goes at the end.
const char* const Extensions[] = {"bmp", "ico", "jpg", "png", "emf", "wmf", "xyz"};

// Larger images are loaded but not drawn: drawing scales the whole image, and the fuzzer is to
// spend its time on the readers. Loading itself stays bounded by ImageLimits.
constexpr int MaxDrawnSide = 4096;

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 240;

// Drawing text needs the font database, which needs a GUI application; it runs on the
// offscreen platform.
QGuiApplication& guiApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_load";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

struct Setup {
    QGuiApplication& app = guiApplication();
    FormatModule jpegFormats = jpegFormatModule();
    FormatModule pngFormats = pngFormatModule();
    FormatModule xyzFormats = xyzFormatModule();
    QTemporaryDir dir;
};

Setup& setup()
{
    static Setup s;
    if (!s.dir.isValid())
        std::abort();
    return s;
}

constexpr std::uint8_t KeepCrcsBit = 0x80;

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

void writeInput(const QString& fileName, const QByteArray& content)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        std::abort();
}

// The background view: 320 x 240, Center, Proportional and Transparent on, Stretch by the load
// handler's rule, drawn into a cleared cache of the view's size.
void drawAsBackground(TGraphic& graphic)
{
    if (graphic.empty() || graphic.width() > MaxDrawnSide || graphic.height() > MaxDrawnSide)
        return;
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
}

} // namespace

// fontconfig keeps what it reads about each font for the rest of the process; the leak checker
// would take the first text drawn in each font for a leak.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Setup& s = setup();
    const QLatin1String extension(Extensions[(data[0] & ~KeepCrcsBit) % std::size(Extensions)]);
    QByteArray content(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (extension == QLatin1String("png") && !(data[0] & KeepCrcsBit))
        makePngCrcsRight(content);
    const QString fileName = s.dir.filePath(QStringLiteral("input.") + extension);
    writeInput(fileName, content);
    TPicture picture;
    try {
        picture.loadFromFile(fileName);
        drawAsBackground(*picture.graphic());
    } catch (const Exception&) {
    }
    return 0;
}
