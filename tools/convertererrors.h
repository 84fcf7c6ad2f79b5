#pragma once

#include "base/exceptions.h"
#include "base/failuretable.h"

#include <initializer_list>

// The converter's own failure family: what it refuses to write or cannot do, with its message as
// kept and the text it prints. The window never shows these.
//  - FolderNotMade: the folder's absolute path and the system's reason (SystemError::writeReason).
#define VISTREL_CONVERTER_FAULTS(X)                                                                \
    X(TooManyColors, ETooManyColors,                                                               \
      "The image has more than 256 colours, and an XYZ file holds 256; convert with --quantize to " \
      "reduce them",                                                                               \
      "the image has more than 256 colours, and an XYZ file holds 256; convert with --quantize to " \
      "reduce them")                                                                               \
    X(TooManyColorsWithAlpha, ETooManyColorsWithAlpha,                                             \
      "The image has more than 255 colours besides its transparent parts, and an XYZ file holds 256 " \
      "with index 0 for them; convert with --quantize to reduce them",                             \
      "the image has more than 255 colours besides its transparent parts, and an XYZ file holds 256 " \
      "with index 0 for them; convert with --quantize to reduce them")                             \
    X(QuantizeFailed, EQuantizeFailed, "The colours of the image could not be reduced to 256",     \
      "the colours of the image could not be reduced to 256")                                      \
    X(NoQuantizer, ENoQuantizer, "The colours of the image could not be reduced: %s",           \
      "the colours of the image could not be reduced: %s")                                         \
    X(FolderNotMade, EFolderNotMade, "The folder %s could not be created: %s",                     \
      "cannot create the folder %s: %s")                                                           \
    X(UnknownContent, EUnknownContent, "The data is of no picture format known by its content",    \
      "the data shows no picture format this program reads; name its format with --from FORMAT")

VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_CLASS)

enum class ConverterFault {
    VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_CAUSE)
};

// Raises the failure class of fault with its texts, placeholders filled from args in turn.
[[noreturn]] void raiseFault(ConverterFault fault, std::initializer_list<FailureArgument> args = {});
