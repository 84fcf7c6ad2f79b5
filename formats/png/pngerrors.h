#pragma once

#include "base/failuretable.h"

#include <initializer_list>

// The PNG reader's failure family, its single source: each cause with its class, derived from
// EPNGError, the reader's message as stored (English, with its spelling, the quotation marks
// and the CR LF as part of the text) and the command-line programs' text. ZLIBError's texts end
// in zlib's words for its code (PngZlibDescriptions), which fill their placeholder.
#define VISTREL_PNG_FAULTS(X)                                                                      \
    X(InvalidFileHeader, EPNGInvalidFileHeader,                                                    \
      "The file being readed is not a valid \"Portable Network Graphics\" image because it contains " \
      "an invalid header. This file may be corruped, try obtaining it again.",                     \
      "not a PNG file (no PNG signature)")                                                         \
    X(UnexpectedEnd, EPNGUnexpectedEnd,                                                            \
      "This \"Portable Network Graphics\" image is invalid because the decoder found an unexpected " \
      "end of the file.",                                                                          \
      "invalid PNG file: unexpected end of file")                                                  \
    X(IHDRNotFirst, EPNGIHDRNotFirst,                                                              \
      "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n"      \
      "(IHDR chunk is not the first)",                                                             \
      "invalid PNG file: the IHDR chunk is not the first")                                         \
    X(UnknownCriticalChunk, EPNGUnknownCriticalChunk,                                              \
      "This \"Portable Network Graphics\" image contains an unknown critical part which could not " \
      "be decoded.",                                                                               \
      "unsupported PNG file: an unknown critical chunk")                                           \
    X(InvalidCRC, EPNGInvalidCRC,                                                                  \
      "This \"Portable Network Graphics\" image is not valid because it contains invalid pieces of " \
      "data (crc error)",                                                                          \
      "invalid PNG file: a damaged chunk (CRC error)")                                             \
    X(InvalidIHDR, EPNGInvalidIHDR,                                                                \
      "The \"Portable Network Graphics\" image could not be loaded because one of its main piece of " \
      "data (ihdr) might be corrupted",                                                            \
      "invalid PNG file: a damaged IHDR chunk")                                                    \
    X(SizeExceeds, EPNGSizeExceeds,                                                                \
      "This \"Portable Network Graphics\" image is not supported because either it's width or "    \
      "height exceeds the maximum size, which is 65535 pixels length.",                            \
      "unsupported PNG file: a side of more than 65535 pixels")                                    \
    X(UnknownCompression, EPNGUnknownCompression,                                                  \
      "This \"Portable Network Graphics\" image is encoded with an unknown compression scheme which " \
      "could not be decoded.",                                                                     \
      "unsupported PNG file: an unknown compression method")                                       \
    X(UnknownInterlace, EPNGUnknownInterlace,                                                      \
      "This \"Portable Network Graphics\" image uses an unknown interlace scheme which could not be " \
      "decoded.",                                                                                  \
      "unsupported PNG file: an unknown interlace method")                                         \
    X(MissingMultipleIDAT, EPNGMissingMultipleIDAT,                                                \
      "This \"Portable Network Graphics\" image is invalid because it has missing image parts.",   \
      "invalid PNG file: image data missing")                                                      \
    X(ZLIBError, EPNGZLIBError,                                                                    \
      "Could not decompress the image because it contains invalid compressed data.\r\n Description: %s", \
      "invalid PNG file: damaged compressed image data (zlib: %s)")                                \
    X(InvalidPalette, EPNGInvalidPalette, "The \"Portable Network Graphics\" image contains an invalid palette.", \
      "invalid PNG file: a damaged palette")                                                       \
    X(NoImageData, EPNGNoImageData, "This \"Portable Network Graphics\" image contains no data.",  \
      "invalid PNG file: no image data")

VISTREL_EXCEPTION(EPNGError, Exception);
#define VISTREL_PNG_FAULT_CLASS(Cause, Class, Message, Shell) VISTREL_EXCEPTION(Class, EPNGError);
VISTREL_PNG_FAULTS(VISTREL_PNG_FAULT_CLASS)
#undef VISTREL_PNG_FAULT_CLASS

// The causes for which a PNG file is refused.
enum class PngFault {
    VISTREL_PNG_FAULTS(VISTREL_FAILURE_CAUSE)
};

extern const FailureFamily PngFaults;

// Raises the failure class of fault with its message.
[[noreturn]] void raiseFault(PngFault fault);

// The PNG writer's failures, each class derived directly from Exception.
#define VISTREL_PNG_WRITE_FAULTS(X)                                                                \
    X(EmptyImage, EEmptyPng, "The image is empty (%d x %d pixels), and a PNG file cannot hold an empty image", \
      "the image is empty (%d x %d pixels), and a PNG file cannot hold an empty image")            \
    X(EncodeFailed, EPngWriteFailed, "The image could not be encoded as PNG",                      \
      "the image could not be encoded as PNG")

VISTREL_PNG_WRITE_FAULTS(VISTREL_FAILURE_CLASS)

enum class PngWriteFault {
    VISTREL_PNG_WRITE_FAULTS(VISTREL_FAILURE_CAUSE)
};

extern const FailureFamily PngWriteFaults;

// Raises the failure class of fault with its message, placeholders filled from args in turn.
[[noreturn]] void raiseFault(PngWriteFault fault, std::initializer_list<FailureArgument> args = {});

// Raises EPNGZLIBError with zlib's words for zlibCode, a zlib return code from Z_ERRNO (-1) to
// Z_VERSION_ERROR (-6); any other code is reported as a data error.
[[noreturn]] void raisePngZlibError(int zlibCode);

// zlib's words for its error codes, indexed by the negated code (Z_ERRNO -1 to Z_VERSION_ERROR -6).
inline constexpr const char* PngZlibDescriptions[] = {
    "",
    "file error (-1)",
    "stream error (-2)",
    "data error (-3)",
    "insufficient memory (-4)",
    "buffer error (-5)",
    "incompatible version (-6)",
};
