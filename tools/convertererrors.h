#pragma once

#include "platform/exceptions.h"
#include "platform/failuretable.h"

#include <initializer_list>

// The converter's own failure family: what it refuses to write, with its message.
#define VISTREL_CONVERTER_FAULTS(X)                                                                    \
    X(TooManyColors, ETooManyColors,                                                                   \
      "The image has more than 256 colours, and an XYZ file holds 256; convert with --quantize to "    \
      "reduce them")                                                                                   \
    X(TooManyColorsWithAlpha, ETooManyColorsWithAlpha,                                                 \
      "The image has more than 255 colours besides its transparent parts, and an XYZ file holds 256 "   \
      "with index 0 for them; convert with --quantize to reduce them")                                 \
    X(QuantizeFailed, EQuantizeFailed, "The colours of the image could not be reduced to 256")

VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_CLASS)

enum class ConverterFault {
    VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_CAUSE)
};

// Raises the failure class of fault with its message, its placeholders filled with numbers in
// order.
[[noreturn]] void raiseFault(ConverterFault fault, std::initializer_list<qint64> numbers = {});
