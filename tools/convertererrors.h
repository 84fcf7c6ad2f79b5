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
    X(EmptyPng, EEmptyPng, "The image is empty (%d x %d pixels), and a PNG file cannot hold an empty image") \
    X(QuantizeFailed, EQuantizeFailed, "The colours of the image could not be reduced to 256")       \
    X(PngWriteFailed, EPngWriteFailed, "The image could not be encoded as PNG")                        \
    X(TooLarge, EImageTooLarge,                                                                        \
      "The image is %d x %d pixels, larger than the converter renders (at most %d pixels, %d on a side)")

VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_CLASS)

enum class ConverterFault {
    VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_CAUSE)
};

// Raises the failure class of fault with its message, its placeholders filled with numbers in
// order.
[[noreturn]] void raiseFault(ConverterFault fault, std::initializer_list<qint64> numbers = {});
