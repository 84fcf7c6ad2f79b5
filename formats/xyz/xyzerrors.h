#pragma once

#include "base/failuretable.h"

#include <initializer_list>

// The XYZ codec's failure family, its single source: each cause with its class, derived directly
// from Exception, the codec's message as stored and the command-line programs' text. SideTooLong
// (width and height, one of them beyond 65535) is a refused write like any other where the
// window shows it.
#define VISTREL_XYZ_FAULTS(X)                                                                      \
    X(Header, EXYZHeaderError, "Invalid XYZ file: defective file header",                          \
      "invalid XYZ file: damaged or missing header")                                               \
    X(Palette, EXYZPaletteError, "Invalid XYZ file: defective color palette",                      \
      "invalid XYZ file: the palette is cut short")                                                \
    X(FileSize, EXYZFileSizeError, "Invalid XYZ file: defective file length",                      \
      "invalid XYZ file: its length does not match the picture (cut short, or data after it)")     \
    X(Write, EXYZWriteError, "Failed writing XYZ file to hard disk or memory",                     \
      "the XYZ file could not be written")                                                         \
    X(SideTooLong, EXYZWriteError, "Failed writing XYZ file to hard disk or memory",               \
      "the image is too large for an XYZ file (%d x %d; at most 65535 on a side)")

// The classes, declared once each: Write and SideTooLong share theirs.
VISTREL_EXCEPTION(EXYZHeaderError, Exception);
VISTREL_EXCEPTION(EXYZPaletteError, Exception);
VISTREL_EXCEPTION(EXYZFileSizeError, Exception);
VISTREL_EXCEPTION(EXYZWriteError, Exception);

// The causes for which the codec refuses a file or a write.
enum class XYZFault {
    VISTREL_XYZ_FAULTS(VISTREL_FAILURE_CAUSE)
};

extern const FailureFamily XYZFaults;

// Raises the failure class of fault with its texts, placeholders filled from args in turn.
[[noreturn]] void raiseFault(XYZFault fault, std::initializer_list<FailureArgument> args = {});
