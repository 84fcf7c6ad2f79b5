#include "formats/png/pngdecoder.h"

#include "formats/png/pngbytesource.h"
#include "raster/imagelimits.h"

#include <zlib.h>

#include <bit>
#include <cstdlib>
#include <span>

namespace PngDecoder {

namespace {

// Compressed bytes libpng may still read once the last row is decoded: it inflates on to the
// end of the zlib stream (the last block's end code and the Adler-32, a few bytes). Anything
// beyond is excess data, which libpng would inflate to its end however long that takes; the
// pixels are complete by then, so the read stops there and the image stands.
constexpr std::size_t MaxBytesReadAfterImage = 64 * 1024;

Session& sessionOf(png_structp png)
{
    return *static_cast<Session*>(png_get_io_ptr(png));
}

// The callbacks below run inside libpng and may be left by longjmp: nothing with a destructor.
void onError(png_structp png, png_const_charp)
{
    static_cast<Session*>(png_get_error_ptr(png))->failedChunk = png_get_io_chunk_type(png);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{
    // Warnings cover what libpng skips and carries on from; the chunk check has refused
    // everything of that kind that would change the pixels.
}

png_voidp allocate(png_structp png, png_alloc_size_t size)
{
    void* memory = std::malloc(size);
    if (!memory)
        static_cast<Session*>(png_get_mem_ptr(png))->allocationFailed = true;
    return memory;
}

void deallocate(png_structp, png_voidp memory)
{
    std::free(memory);
}

void readData(png_structp png, png_bytep out, std::size_t count)
{
    Session& session = sessionOf(png);
    if (session.rowsExpected != 0 && session.rowsDecoded == session.rowsExpected) {
        session.bytesReadAfterImage += count;
        if (session.bytesReadAfterImage > MaxBytesReadAfterImage) {
            session.stoppedAfterImage = true;
            png_error(png, "excess image data");
        }
    }
    // The byte source has returned, and owns nothing on this frame, before png_error leaves it.
    if (!session.source->read(out, count))
        png_error(png, "read past the end of the file");
}

// A user transform that changes nothing: it runs once for every row that carries pixels,
// after the row's data has been inflated and before it is stored, which is how readData knows
// that the image is complete.
void countRow(png_structp png, png_row_infop, png_bytep)
{
    ++sessionOf(png).rowsDecoded;
}

void setUp(Session& session, Output output)
{
    png_structp png = session.png;
    png_infop info = session.info;
    png_set_read_fn(png, &session, readData);
    // The chunk check has compared every CRC already; with this setting libpng evaluates
    // neither the CRCs nor the zlib stream's Adler-32.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    // Only IHDR, PLTE, tRNS, IDAT and IEND make the pixels: every other chunk is skipped
    // unread, so no colour-space or text chunk can fail or alter the image.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // libpng refuses any chunk above 8 MB by default, even one it skips; the whole file is
    // bounded already.
    png_set_chunk_malloc_max(png, png_alloc_size_t(ImageLimits::MaxFileBytes));
    // Inflate with the full 32 KiB window whatever the zlib header declares, as zlib itself
    // does: files whose header understates the window are common.
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);

    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (output == Output::PaletteIndices) {
        if (bitDepth < 8)
            png_set_packing(png);
    } else {
        if (bitDepth == 16)
            png_set_scale_16(png);
        if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
            if (bitDepth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        const bool keyColor = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        if (keyColor)
            png_set_tRNS_to_alpha(png);
        const bool alpha = keyColor || (colorType & PNG_COLOR_MASK_ALPHA) != 0;
        // Argb::Color is a native 32-bit 0xAARRGGBB.
        if constexpr (std::endian::native == std::endian::little) {
            if (!alpha)
                png_set_filler(png, 0xff, PNG_FILLER_AFTER);
            png_set_bgr(png);
        } else {
            if (alpha)
                png_set_swap_alpha(png);
            else
                png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
        }
    }
    session.passes = png_set_interlace_handling(png);
    png_set_read_user_transform_fn(png, countRow);
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (session.passes == 1) {
        session.rowsExpected = height;
    } else {
        for (int pass = 0; pass < 7; ++pass) {
            if (PNG_PASS_COLS(width, pass) != 0)
                session.rowsExpected += PNG_PASS_ROWS(height, pass);
        }
    }
    const std::size_t expectedRowBytes = output == Output::PaletteIndices ? width : std::size_t(width) * 4;
    if (png_get_rowbytes(png, info) != expectedRowBytes)
        png_error(png, "unexpected row size");
}

void readRows(Session& session, std::uint8_t* const* rows, std::uint32_t height)
{
    for (int pass = 0; pass < session.passes; ++pass) {
        for (std::uint32_t y = 0; y < height; ++y)
            png_read_row(session.png, rows[y], nullptr);
    }
}

} // namespace

bool readHeader(Session& session, PngByteSource& source, Output output)
{
    session.source = &source;
    session.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &session, onError, onWarning,
                                           &session, allocate, deallocate);
    if (!session.png) {
        session.allocationFailed = true;
        return false;
    }
    session.info = png_create_info_struct(session.png);
    if (!session.info) {
        session.allocationFailed = true;
        return false;
    }
    if (setjmp(png_jmpbuf(session.png))) {
        session.failedInImageData = session.failedChunk == PngChunks::IDAT;
        return false;
    }
    setUp(session, output);
    return true;
}

bool readPixels(Session& session, std::uint8_t* const* rows, std::uint32_t height)
{
    if (setjmp(png_jmpbuf(session.png))) {
        session.failedInImageData = true;
        return session.stoppedAfterImage;
    }
    readRows(session, rows, height);
    // Every row the image promises has been through countRow, or the end of the image would
    // not be recognised in readData.
    session.failedInImageData = session.rowsDecoded != session.rowsExpected;
    return !session.failedInImageData;
}

void release(Session& session)
{
    if (session.png)
        png_destroy_read_struct(&session.png, session.info ? &session.info : nullptr, nullptr);
    session.png = nullptr;
    session.info = nullptr;
}

InflateVerdict inflateImageData(TStream& stream, std::int64_t fileStart, const std::vector<PngChunks::Span>& imageData,
                                std::uint64_t maxBytes)
{
    z_stream z{};
    InflateVerdict verdict;
    verdict.code = inflateInit(&z);
    if (verdict.code != Z_OK)
        return verdict;

    PngByteSource source(stream);
    unsigned char scratch[16384];
    std::size_t next = 0;
    std::uint32_t spanLeft = 0;
    for (;;) {
        if (z.avail_in == 0 && (spanLeft > 0 || next < imageData.size())) {
            if (spanLeft == 0) {
                const PngChunks::Span& span = imageData[next++];
                source.seek(fileStart + std::int64_t(span.offset), span.length);
                spanLeft = span.length;
            }
            const std::span<const std::uint8_t> piece = source.next(spanLeft);
            if (piece.empty()) {
                verdict.code = Z_BUF_ERROR;
                break;
            }
            spanLeft -= std::uint32_t(piece.size());
            // zlib only reads its input; next_in is not const unless ZLIB_CONST is defined.
            z.next_in = const_cast<Bytef*>(piece.data());
            z.avail_in = uInt(piece.size());
            continue;
        }
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        verdict.code = inflate(&z, Z_NO_FLUSH);
        verdict.bytes = z.total_out;
        if (verdict.code == Z_BUF_ERROR && z.avail_in == 0 && (spanLeft > 0 || next < imageData.size()))
            continue;
        if (verdict.code != Z_OK)
            break;
        if (verdict.bytes > maxBytes)
            break;
    }
    inflateEnd(&z);
    return verdict;
}

} // namespace PngDecoder
