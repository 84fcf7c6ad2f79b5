#pragma once

// libjpeg behind C-style functions. Each function that calls setjmp keeps its state in plain
// structs and holds no object with a destructor, so the longjmp of libjpeg's error exit crosses
// only C frames; the callers own all memory and get libjpeg's message code back (msg_code of
// its error manager, the numbers of jerror.h), 0 meaning success.
namespace JpegCodec {

struct Header {
    int width = 0;
    int height = 0;
};

// Progressive files of more scans than this are refused, so that a file of countless tiny scans
// cannot keep the decoder busy without end.
inline constexpr int MaxScans = 500;

// Reads the header of the JPEG data (up to the first scan) into header.
int readHeader(const unsigned char* data, unsigned long size, Header* header);

// Decodes the JPEG data into pixels: width x height pixels in the layout of
// QImage::Format_RGB32 (native 32-bit words 0xffRRGGBB), rows bytesPerLine apart; width and
// height must be those readHeader gave. Grayscale, YCbCr and RGB files are converted by
// libjpeg; CMYK and YCCK files are taken as Adobe writes them (inverted) and multiplied out to
// RGB. A premature end of the data is an error (JWRN_JPEG_EOF), not a grey-filled rest.
int decode(const unsigned char* data, unsigned long size, unsigned char* pixels, long bytesPerLine, int width,
           int height);

} // namespace JpegCodec
