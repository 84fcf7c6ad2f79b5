#pragma once

#include "exceptions.h"

// The failures of the PNG reader: one class per cause, all derived from EPNGError, each raised
// with the reader's message for its cause (PngText).
VISTREL_EXCEPTION(EPNGError, Exception);
VISTREL_EXCEPTION(EPNGInvalidFileHeader, EPNGError);
VISTREL_EXCEPTION(EPNGUnexpectedEnd, EPNGError);
VISTREL_EXCEPTION(EPNGIHDRNotFirst, EPNGError);
VISTREL_EXCEPTION(EPNGUnknownCriticalChunk, EPNGError);
VISTREL_EXCEPTION(EPNGInvalidCRC, EPNGError);
VISTREL_EXCEPTION(EPNGInvalidIHDR, EPNGError);
VISTREL_EXCEPTION(EPNGSizeExceeds, EPNGError);
VISTREL_EXCEPTION(EPNGUnknownCompression, EPNGError);
VISTREL_EXCEPTION(EPNGUnknownInterlace, EPNGError);
VISTREL_EXCEPTION(EPNGMissingMultipleIDAT, EPNGError);
VISTREL_EXCEPTION(EPNGZLIBError, EPNGError);
VISTREL_EXCEPTION(EPNGInvalidPalette, EPNGError);
VISTREL_EXCEPTION(EPNGNoImageData, EPNGError);

// The causes for which a PNG file is refused, apart from invalid compressed data, which
// carries zlib's code (raisePngZlibError).
enum class PngFault {
    None,
    InvalidFileHeader,
    UnexpectedEnd,
    IHDRNotFirst,
    UnknownCriticalChunk,
    InvalidCRC,
    InvalidIHDR,
    SizeExceeds,
    UnknownCompression,
    UnknownInterlace,
    MissingMultipleIDAT,
    InvalidPalette,
    NoImageData,
};

// Raises the failure class of fault with its message; fault is not None.
[[noreturn]] void raisePngFault(PngFault fault);

// Raises EPNGZLIBError with zlib's text for zlibCode, a zlib return code from Z_ERRNO (-1) to
// Z_VERSION_ERROR (-6); any other code is reported as a data error.
[[noreturn]] void raisePngZlibError(int zlibCode);
