#pragma once

#include "base/exceptions.h"
#include "base/failuretable.h"

#include <initializer_list>
#include <string>

// The GIMP plug-in's own failure family: what it refuses to open or export besides the codec's
// failures, with its message as stored (%s a placeholder filled in turn). The messages name the
// menu entries that make an image exportable.
#define VISTREL_GIMP_FAULTS(X)                                                                          \
    X(NoPixels, EGimpNoPixels, "XYZ file without pixels: width or height is 0")                         \
    X(TooManyColors, EGimpTooManyColors,                                                                \
      "The image has more than 256 colours, and an XYZ file holds 256: convert it to indexed first "    \
      "(Image > Mode > Indexed)")                                                                       \
    X(TooManyColorsWithAlpha, EGimpTooManyColorsWithAlpha,                                              \
      "The image has more than 255 colours besides its transparent pixels, and an XYZ file holds 256 "  \
      "with index 0 for them: convert it to indexed first (Image > Mode > Indexed)")                    \
    X(TransparentPixels, EGimpTransparentPixels,                                                        \
      "The image has transparent pixels, and XYZ keeps no alpha: export with transparent pixels at "    \
      "index 0, or remove the alpha channel (Layer > Transparency > Remove Alpha Channel)")             \
    X(BadLevel, EGimpBadLevel, "The compression level must be 0 to 9, not %s")                          \
    X(BadArguments, EGimpBadArguments, "file-xyz-save takes 5 arguments, or 7 with compression and refuse-alpha") \
    X(Unexpected, EGimpUnexpected, "XYZ plug-in: unexpected failure")

VISTREL_GIMP_FAULTS(VISTREL_FAILURE_CLASS_ONE_TEXT)

enum class GimpFault {
    VISTREL_GIMP_FAULTS(VISTREL_FAILURE_CAUSE_ONE_TEXT)
};

// Raises the failure class of fault with its message, placeholders filled from args in turn.
[[noreturn]] void raiseFault(GimpFault fault, std::initializer_list<FailureArgument> args = {});

// The message of fault as stored, for the boundary that reports it without raising.
std::string faultText(GimpFault fault);
