#pragma once

#include "platform/exceptions.h"
#include "platform/failuretable.h"

// The XYZ codec's failure family, its single source: each cause with its class, derived directly
// from Exception, and the codec's message as stored.
#define VISTREL_XYZ_FAULTS(X)                                                        \
    X(Header, EXYZHeaderError, "Invalid XYZ file: defective file header")            \
    X(Palette, EXYZPaletteError, "Invalid XYZ file: defective color palette")        \
    X(FileSize, EXYZFileSizeError, "Invalid XYZ file: defective file length")        \
    X(Write, EXYZWriteError, "Failed writing XYZ file to hard disk or memory")

VISTREL_XYZ_FAULTS(VISTREL_FAILURE_CLASS)

// The causes for which the codec refuses a file or a write.
enum class XYZFault {
    VISTREL_XYZ_FAULTS(VISTREL_FAILURE_CAUSE)
};

// Raises the failure class of fault with its message.
[[noreturn]] void raiseFault(XYZFault fault);
