/*
 * Connects Qt's image reading and writing to the XYZ codec. read() and write() wrap readPixels()
 * and writeImage() and turn the codec's exceptions into a false answer through fail(). Reading
 * peeks at the header, checks the size it states and only then lets the codec decode; writing
 * converts the image to indexed or RGB pixels and settles whether its colours fit before the codec
 * writes. Peeking leaves the device's position alone, so canRead(), the Size option and read() can
 * follow one another.
 */
#include "qtplugin/xyzhandler.h"

#include "base/memorystream.h"
#include "base/platformfaults.h"
#include "formats/xyz/xyzcodec.h"
#include "formats/xyz/xyzformat.h"
#include "imaging/qtraster.h"
#include "platform/iodevicestream.h"
#include "raster/imagecolors.h"
#include "raster/imagelimits.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QVariant>

#include <new>

Q_LOGGING_CATEGORY(lcXyzHandler, "vistrel.xyz")

namespace {

constexpr qint64 HeaderBytes = qint64(XYZFormat::HeaderBytes);

// A view, not a copy: the byte array must outlive it. A temporary from peek() lasts until the end
// of the full expression, long enough for the codec call it is passed to.
std::span<const unsigned char> bytesOf(const QByteArray& bytes)
{
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())};
}

QSize sizeOf(ImageSides sides)
{
    return QSize(sides.width, sides.height);
}
constexpr int DefaultZlibLevel = 9;

const char NoPixelsMessage[] = "XYZ file without pixels: width or height is 0";
const char TooManyColorsMessage[] = "XYZ holds at most 256 colours: the image has more";
const char NoImageMessage[] = "No image to write";

// Reads a sequential device to its end, but at most limit bytes and one more: a file that long
// goes on past any chunk the codec fetches for its pixels, which it refuses as a defective length.
QByteArray readBounded(QIODevice& device, qint64 limit)
{
    QByteArray bytes;
    char chunk[65536];
    while (bytes.size() <= limit) {
        // With limit 100000 the reads ask for at most 65536 and then 34465 bytes, so the loop ends
        // at 100001, one byte past the limit.
        const qint64 got = device.read(chunk, std::min<qint64>(sizeof chunk, limit + 1 - bytes.size()));
        // No bytes may only mean that none have arrived yet, so the data counts as ended when
        // waiting up to 30 seconds brings nothing or fails at once.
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
    // Rows are padded to 4 bytes, so 5 pixels take 8. The product needs 64 bits: 65535 x 65535
    // would overflow an int.
    const qint64 bytesPerLine = (qint64(size.width()) + 3) / 4 * 4;
    return bytesPerLine * size.height() <= qint64(limitMiB) * 1024 * 1024;
}

} // namespace

bool XYZHandler::canRead(QIODevice* device)
{
    return device && XyzCodec.matches(bytesOf(device->peek(Codec::SignatureBytes)));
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
    // Adding 50 rounds to the nearest level: 75 gives 725 / 100 = 7, 5 gives 0 and 6 gives 1.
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
    return sizeOf(XyzCodec.headerSize(bytesOf(device()->peek(HeaderBytes))));
}

bool XYZHandler::read(QImage* image)
{
    try {
        return readPixels(image);
    } catch (const Exception& e) {
        return fail(QString::fromStdString(e.shellMessage()));
    } catch (const std::bad_alloc&) {
        return fail(QString::fromStdString(faultShellText(PlatformFault::OutOfResources)));
    }
}

bool XYZHandler::readPixels(QImage* image)
{
    const QSize size = sizeOf(XyzCodec.headerSize(bytesOf(device() ? device()->peek(HeaderBytes) : QByteArray())));
    if (size.isEmpty())
        return fail(QString::fromUtf8(NoPixelsMessage));
    if (!withinQtLimit(size))
        raiseFault(PlatformFault::ImageTooLarge, {size.width(), size.height()});
    ImageLimits::checkPixels(size.width(), size.height());

    // Decoded apart from *image, so a failed decode leaves the caller's image as it was.
    RasterImage decoded;
    if (device()->isSequential()) {
        const QByteArray bytes =
            readBounded(*device(), qint64(XYZFormat::largestFileBytes({size.width(), size.height()})));
        TSpanStream file(bytesOf(bytes));
        decoded = XyzCodec.read(file, CodecForm::Stored);
    } else {
        TIODeviceStream file(*device());
        decoded = XyzCodec.read(file, CodecForm::Stored);
    }
    *image = QtRaster::toQImage(std::move(decoded));
    return true;
}

bool XYZHandler::write(const QImage& image)
{
    try {
        return writeImage(image);
    } catch (const Exception& e) {
        return fail(QString::fromStdString(e.shellMessage()));
    } catch (const std::bad_alloc&) {
        return fail(QString::fromStdString(faultShellText(PlatformFault::OutOfResources)));
    }
}

bool XYZHandler::writeImage(const QImage& image)
{
    if (image.isNull() || !device())
        return fail(QString::fromUtf8(NoImageMessage));
    // One-bit images carry a colour table too, and its two entries fit the palette, so they go to
    // Indexed8 without a count of colours.
    const bool indexed = image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
                         || image.format() == QImage::Format_MonoLSB;
    const QImage converted = image.convertToFormat(indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    const RasterImage written = QtRaster::view(converted);
    // firstSeen() gives nothing once it meets a 257th colour; refusing here means that no byte has
    // reached the device yet.
    if (!indexed && !ImageColors::firstSeen(written, XYZFormat::PaletteEntries))
        return fail(QString::fromUtf8(TooManyColorsMessage));
    TIODeviceStream file(*device());
    XyzCodec.write(file, written, {zlibLevel(quality_)});
    return true;
}

QVariant XYZHandler::option(ImageOption option) const
{
    try {
        // A header the codec refuses makes Size answer with an invalid QVariant; fail() is not
        // called, so a mere query leaves errorString() and the log alone.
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
