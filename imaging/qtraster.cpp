/*
 * Carries pictures between RasterImage and QImage by handing over, copying or borrowing their
 * pixels. toQImage() gives the allocation to Qt together with the function that frees it,
 * fromQImage() copies row by row, and view() borrows where it can and otherwise falls back to
 * fromQImage(). Three pixel layouts are shared by both sides; other Qt formats are converted
 * first.
 */
#include "imaging/qtraster.h"

#include "base/hugepages.h"
#include "base/platformfaults.h"
#include "raster/imagelimits.h"

#include <algorithm>
#include <cstring>

namespace QtRaster {

namespace {

void freeAllocation(void* allocation)
{
    HugePages::Free()(static_cast<unsigned char*>(allocation));
}

// Expects one of the three shared formats, since any other would come out as Argb32.
PixelLayout layoutOf(QImage::Format format)
{
    return format == QImage::Format_Indexed8 ? PixelLayout::Indexed8
           : format == QImage::Format_RGB32  ? PixelLayout::Rgb32
                                             : PixelLayout::Argb32;
}

} // namespace

QImage::Format formatOf(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Indexed8: return QImage::Format_Indexed8;
    case PixelLayout::Rgb32: return QImage::Format_RGB32;
    case PixelLayout::Argb32: return QImage::Format_ARGB32;
    }
    return QImage::Format_ARGB32;
}

QImage toQImage(RasterImage&& image)
{
    if (!image.hasPixels())
        return {};
    // Borrowed pixels belong to someone else and must not be freed by the QImage, so they are
    // copied into an own allocation first.
    if (image.borrowed())
        image = image.copy();
    const int width = image.width();
    const int height = image.height();
    const std::ptrdiff_t stride = image.stride();
    const PixelLayout layout = image.layout();
    QList<QRgb> table;
    if (layout == PixelLayout::Indexed8) {
        table = QList<QRgb>(image.palette.begin(), image.palette.end());
        // Pixels may use indices beyond the palette. With 16 entries and a highest index of 20,
        // the table grows to 21; an index is one byte, so padding stops at 256 at the latest.
        if (table.size() < 256) {
            int highest = -1;
            for (int y = 0; y < height; ++y)
                highest = std::max<int>(highest, *std::max_element(image.row(y), image.row(y) + width));
            while (table.size() <= highest)
                table.append(qRgb(0, 0, 0));
        }
    }
    // From here the allocation has no owner until the QImage takes it; the pixel scan above has to
    // come first.
    const RasterImage::Released released = image.release();
    QImage qimage(released.pixels, width, height, stride, formatOf(layout), freeAllocation, released.allocation);
    // A null QImage has not taken the allocation and will not run the cleanup function, so it is
    // freed here before raising.
    if (qimage.isNull()) {
        freeAllocation(released.allocation);
        raiseFault(PlatformFault::OutOfResources);
    }
    if (layout == PixelLayout::Indexed8)
        qimage.setColorTable(table);
    return qimage;
}

RasterImage fromQImage(const QImage& source)
{
    if (source.isNull())
        return RasterImage(source.width(), source.height());
    const QImage::Format format = source.format();
    const bool kept = format == QImage::Format_Indexed8 || format == QImage::Format_RGB32
                      || format == QImage::Format_ARGB32;
    // Format_RGB888 becomes Format_RGB32, for example, and Format_ARGB32_Premultiplied becomes
    // Format_ARGB32 with its colours no longer multiplied by alpha.
    const QImage image = kept ? source
                              : source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                                : QImage::Format_RGB32);
    RasterImage copy = ImageLimits::allocate(image.width(), image.height(), layoutOf(image.format()));
    // Only the pixel bytes of a row are copied, because the two images may pad their rows
    // differently: an Indexed8 row 5 pixels wide copies 5 bytes, whatever the strides.
    const std::size_t rowBytes = std::size_t(image.width()) * std::size_t(copy.bytesPerPixel());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(copy.row(y), image.constScanLine(y), rowBytes);
    if (image.format() == QImage::Format_Indexed8) {
        const QList<QRgb> table = image.colorTable();
        copy.palette.assign(table.begin(), table.end());
    }
    copy.transparency = image.format() == QImage::Format_ARGB32 ? Transparency::Alpha : Transparency::None;
    return copy;
}

RasterImage view(const QImage& image)
{
    const QImage::Format format = image.format();
    const bool kept = format == QImage::Format_Indexed8 || format == QImage::Format_RGB32
                      || format == QImage::Format_ARGB32;
    // A QImage built over foreign memory can have rows of any length, so the alignment is tested
    // as well as the format.
    if (image.isNull() || !kept || image.bytesPerLine() % 4 != 0)
        return fromQImage(image);
    // constBits() reads the shared pixels without making Qt detach a copy.
    RasterImage borrowed = RasterImageAllocation::borrow(image.constBits(), image.width(), image.height(),
                                                         image.bytesPerLine(), layoutOf(format));
    if (format == QImage::Format_Indexed8) {
        const QList<QRgb> table = image.colorTable();
        borrowed.palette.assign(table.begin(), table.end());
    }
    borrowed.transparency = format == QImage::Format_ARGB32 ? Transparency::Alpha : Transparency::None;
    return borrowed;
}

QImage allocate(std::int64_t width, std::int64_t height, QImage::Format format)
{
    // Comes before the narrowing to int below, which could otherwise cut a large 64-bit side down
    // to a small one.
    ImageLimits::checkPixels(width, height);
    QImage image(int(width), int(height), format);
    if (image.isNull())
        raiseFault(PlatformFault::OutOfResources);
    // The image is new and unshared, so bits() does not copy it.
    HugePages::advise(image.bits(), std::size_t(image.sizeInBytes()));
    return image;
}

} // namespace QtRaster
