#pragma once

#include "base/exceptions.h"
#include "base/failuretable.h"

#include <initializer_list>
#include <string>

// The gdk-pixbuf loader's own failure family: what it refuses besides the codec's failures, with
// its message as stored (%s a placeholder filled in turn).
#define VISTREL_PIXBUF_FAULTS(X)                                                                   \
    X(NoPixels, EPixbufNoPixels, "XYZ file without pixels: width or height is 0")                  \
    X(SizeZero, EPixbufSizeZero, "Loading stopped: the requested size has a width or height of 0") \
    X(TooManyColors, EPixbufTooManyColors,                                                         \
      "XYZ holds at most 256 colours: the image has more; reduce its colours first")               \
    X(BadLevel, EPixbufBadLevel, "XYZ compression must be a whole number from 0 to 9, not \"%s\"") \
    X(BadOption, EPixbufBadOption, "XYZ images take no option \"%s\"; the one option is compression") \
    X(Unexpected, EPixbufUnexpected, "XYZ loader: unexpected failure")

VISTREL_PIXBUF_FAULTS(VISTREL_FAILURE_CLASS_ONE_TEXT)

enum class PixbufFault {
    VISTREL_PIXBUF_FAULTS(VISTREL_FAILURE_CAUSE_ONE_TEXT)
};

// Raises the failure class of fault with its message, placeholders filled from args in turn.
[[noreturn]] void raiseFault(PixbufFault fault, std::initializer_list<FailureArgument> args = {});

// The message of fault as stored, for the module's boundary that reports it without raising.
std::string faultText(PixbufFault fault);
