#pragma once

// libjpeg behind C-style functions. Each function that calls setjmp keeps its state in plain
// structs and holds no object with a destructor, so the longjmp of libjpeg's error exit crosses
// only C frames; the callers own all memory and get libjpeg's message code back (msg_code of
// its error manager, the numbers of jerror.h), 0 meaning success.
namespace JpegDecoder {

struct Header {
    int width = 0;
    int height = 0;
};

// The room for libjpeg's words for a failure (JMSG_LENGTH_MAX).
inline constexpr int WordsBytes = 200;

// The work a file may ask of the decoder, refused beyond with libjpeg's invalid-scan-script code
// (JERR_BAD_SCAN_SCRIPT). Each scan passes over every block of the components it codes, however
// few bytes it has, so the work is bounded by the blocks of all scans together: at the pixel
// bound (ImageLimits) a colour photo with every component at full resolution has 3 x 2^21
// blocks, and the usual progressive script codes each component in four to six scans, some
// 2^25 blocks in all; the budget is four times that. The count of scans is bounded as well, for
// small pictures of countless scans.
inline constexpr unsigned long long MaxScanBlocks = 1ull << 27;
inline constexpr int MaxScans = 500;

// Reads the header of the JPEG data (up to the first scan) into header. Data that ends early
// takes libjpeg's own course and gives the code of the error it ends on. Where words is not
// null (WordsBytes of room), a failure puts libjpeg's message for the code there, its
// parameters filled in ("Premature end of JPEG file").
int readHeader(const unsigned char* data, unsigned long size, Header* header, char* words = nullptr);

// Decodes the JPEG data into pixels: width x height pixels in the layout of
// Rgb32 (native 32-bit words 0xffRRGGBB), rows bytesPerLine apart; width and
// height must be those readHeader gave. Grayscale, YCbCr and RGB files are converted by
// libjpeg; CMYK and YCCK files are taken as Adobe writes them (inverted) and multiplied out to
// RGB. Warnings are no failure, with one exception: where part of the picture has no data in
// the file, that is, where libjpeg fills in blocks that a component's base scan (a sequential
// scan, or the first DC scan of a progressive file) does not hold, the result is the code of
// libjpeg's warning about the missing data: JWRN_JPEG_EOF where the data ends, JWRN_HIT_MARKER
// where a scan runs into a marker (a cut file with its end marker put back),
// JWRN_BOGUS_PROGRESSION where AC scans come without a DC scan; JWRN_JPEG_EOF also for a
// component that no scan codes. A progressive file whose later scans are cut or missing gives
// its complete, coarser picture.
// words as for readHeader.
int decode(const unsigned char* data, unsigned long size, unsigned char* pixels, long bytesPerLine, int width,
           int height, char* words = nullptr);

} // namespace JpegDecoder
