#include "qtplugin/xyzhandler.h"

#include "formats/codectable.h"
#include "imaging/imagelimits.h"
#include "pixels/imagecolors.h"
#include "platform/iodevicestream.h"
#include "platform/memorystream.h"
#include "platform/platformfaults.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QVariant>

#include <new>

Q_LOGGING_CATEGORY(lcXyzHandler, "vistrel.xyz")

namespace {

constexpr int HeaderBytes = 8;
constexpr int PaletteEntries = 256;

// The codec this handler adapts.
const Codec& xyz()
{
    static const Codec& codec = *CodecTable::byName(u"XYZ");
    return codec;
}
constexpr int DefaultZlibLevel = 9;
// Beyond twice its body, a file's compressed data would have to be made of stored blocks of
// under 5 bytes; the codec itself lets surplus bytes within its last fetched chunk pass.
constexpr qint64 ChunkBytes = 65536;

const char NoPixelsMessage[] = "XYZ file without pixels: width or height is 0";
const char TooManyColorsMessage[] = "XYZ holds at most 256 colours: the image has more";
const char NoImageMessage[] = "No image to write";

// The most bytes of a sequential device taken as a file of this size: header, zlib header and
// Adler-32, twice the body and one chunk.
qint64 largestFileBytes(QSize size)
{
    const qint64 body = 3 * PaletteEntries + qint64(size.width()) * size.height();
    return HeaderBytes + 6 + 2 * body + ChunkBytes;
}

// Reads a sequential device to its end, but at most limit bytes and one more: a file that long
// goes on past any chunk the codec fetches for its pixels, which it refuses as a defective length.
QByteArray readBounded(QIODevice& device, qint64 limit)
{
    QByteArray bytes;
    char chunk[65536];
    while (bytes.size() <= limit) {
        const qint64 got = device.read(chunk, std::min<qint64>(sizeof chunk, limit + 1 - bytes.size()));
        if (got <= 0 && !device.waitForReadyRead(30000))
            break;
        if (got > 0)
            bytes.append(chunk, got);
    }
    return bytes;
}

// Whether an image of width x height pixels at one byte each stays within Qt's allocation limit.
bool withinQtLimit(QSize size)
{
    const int limitMiB = QImageReader::allocationLimit();
    if (limitMiB <= 0)
        return true;
    const qint64 bytesPerLine = (qint64(size.width()) + 3) / 4 * 4;
    return bytesPerLine * size.height() <= qint64(limitMiB) * 1024 * 1024;
}

} // namespace

bool XYZHandler::canRead(QIODevice* device)
{
    return device && xyz().matches(device->peek(Codec::SignatureBytes));
}

bool XYZHandler::canRead() const
{
    if (!canRead(device()))
        return false;
    const_cast<XYZHandler*>(this)->setFormat("xyz");
    return true;
}

int XYZHandler::zlibLevel(int quality)
{
    if (quality < 0 || quality > 100)
        return DefaultZlibLevel;
    return (quality * 9 + 50) / 100;
}

bool XYZHandler::fail(const QString& message)
{
    error_ = message;
    qCWarning(lcXyzHandler).noquote() << message;
    return false;
}

QSize XYZHandler::peekSize() const
{
    if (!device())
        return {};
    return xyz().headerSize(device()->peek(HeaderBytes));
}

bool XYZHandler::read(QImage* image)
{
    try {
        return readPixels(image);
    } catch (const Exception& e) {
        return fail(e.shellMessage());
    } catch (const std::bad_alloc&) {
        return fail(faultShellText(PlatformFault::OutOfResources));
    }
}

bool XYZHandler::readPixels(QImage* image)
{
    const QSize size = xyz().headerSize(device() ? device()->peek(HeaderBytes) : QByteArray());
    if (size.isEmpty())
        return fail(QString::fromUtf8(NoPixelsMessage));
    if (!withinQtLimit(size))
        raiseFault(PlatformFault::ImageTooLarge, {QString::number(size.width()), QString::number(size.height())});
    ImageLimits::checkPixels(size.width(), size.height());

    CodecImage decoded;
    if (device()->isSequential()) {
        TMemoryStream file(readBounded(*device(), largestFileBytes(size)));
        decoded = xyz().read(file, CodecForm::Stored);
    } else {
        TIODeviceStream file(*device());
        decoded = xyz().read(file, CodecForm::Stored);
    }
    *image = std::move(decoded.pixels);
    return true;
}

bool XYZHandler::write(const QImage& image)
{
    try {
        return writeImage(image);
    } catch (const Exception& e) {
        return fail(e.shellMessage());
    } catch (const std::bad_alloc&) {
        return fail(faultShellText(PlatformFault::OutOfResources));
    }
}

bool XYZHandler::writeImage(const QImage& image)
{
    if (image.isNull() || !device())
        return fail(QString::fromUtf8(NoImageMessage));
    CodecImage written;
    written.size = image.size();
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB) {
        written.pixels = image.convertToFormat(QImage::Format_Indexed8);
    } else {
        written.pixels = image.convertToFormat(QImage::Format_RGB32);
        if (!ImageColors::firstSeen(written.pixels, PaletteEntries))
            return fail(QString::fromUtf8(TooManyColorsMessage));
    }
    TIODeviceStream file(*device());
    xyz().write(file, written, {zlibLevel(quality_)});
    return true;
}

QVariant XYZHandler::option(ImageOption option) const
{
    try {
        if (option == Size)
            return peekSize();
        if (option == ImageFormat)
            return QImage::Format_Indexed8;
        if (option == Quality)
            return quality_;
    } catch (const Exception&) {
    }
    return {};
}

void XYZHandler::setOption(ImageOption option, const QVariant& value)
{
    if (option == Quality)
        quality_ = value.toInt();
}

bool XYZHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ImageFormat || option == Quality;
}
