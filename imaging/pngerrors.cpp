#include "pngerrors.h"

#include "pngtext.h"

#include <QString>

#include <iterator>

void raisePngFault(PngFault fault)
{
    switch (fault) {
    case PngFault::InvalidFileHeader:
        throw EPNGInvalidFileHeader(PngText::InvalidFileHeader);
    case PngFault::UnexpectedEnd:
        throw EPNGUnexpectedEnd(PngText::UnexpectedEnd);
    case PngFault::IHDRNotFirst:
        throw EPNGIHDRNotFirst(PngText::IHDRNotFirst);
    case PngFault::UnknownCriticalChunk:
        throw EPNGUnknownCriticalChunk(PngText::UnknownCriticalChunk);
    case PngFault::InvalidCRC:
        throw EPNGInvalidCRC(PngText::InvalidCRC);
    case PngFault::InvalidIHDR:
        throw EPNGInvalidIHDR(PngText::InvalidIHDR);
    case PngFault::SizeExceeds:
        throw EPNGSizeExceeds(PngText::SizeExceeds);
    case PngFault::UnknownCompression:
        throw EPNGUnknownCompression(PngText::UnknownCompression);
    case PngFault::UnknownInterlace:
        throw EPNGUnknownInterlace(PngText::UnknownInterlace);
    case PngFault::MissingMultipleIDAT:
        throw EPNGMissingMultipleIDAT(PngText::MissingMultipleIDAT);
    case PngFault::InvalidPalette:
        throw EPNGInvalidPalette(PngText::InvalidPalette);
    case PngFault::NoImageData:
    case PngFault::None: // not a failure; callers never pass it
        break;
    }
    Q_ASSERT(fault == PngFault::NoImageData);
    throw EPNGNoImageData(PngText::NoImageData);
}

void raisePngZlibError(int zlibCode)
{
    constexpr int DataErrorCode = 3;
    const int index = zlibCode < 0 && -zlibCode < int(std::size(PngText::ZlibDescriptions))
                          ? -zlibCode
                          : DataErrorCode;
    throw EPNGZLIBError(QString::fromLatin1(PngText::ZlibError)
                        + QString::fromLatin1(PngText::ZlibDescriptions[index]));
}
