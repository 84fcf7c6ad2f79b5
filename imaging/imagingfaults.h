#pragma once

#include "platform/failuretable.h"

#include <initializer_list>

// The picture model's failure family, shared by the image kinds: each cause with its class, its
// message as stored and the command-line programs' text.
#define VISTREL_IMAGING_FAULTS(X)                                                                  \
    X(UnknownExtension, EInvalidGraphic, "Unbekannte Bilddateierweiterung (.%s)",                  \
      "not a picture format this program reads (.%s)")                                             \
    X(InvalidBitmap, EInvalidGraphic, "Bitmap ist ungültig", "invalid bitmap")                     \
    X(InvalidIcon, EInvalidGraphic, "Ungültiges Symbol", "invalid icon")                           \
    X(InvalidMetafile, EInvalidGraphic, "Metadatei ist ungültig", "invalid metafile")              \
    X(TooLarge, EImageTooLarge,                                                                    \
      "The image is %d x %d pixels, larger than the converter renders (at most %d pixels, %d on a side)", \
      "the image is %d x %d pixels, larger than this program renders (at most %d pixels, %d on a side)")

// A picture whose own size is fine (a metafile's frame) but which is to be made into pixels
// beyond ImageLimits.
VISTREL_EXCEPTION(EImageTooLarge, Exception);

enum class ImagingFault {
    VISTREL_IMAGING_FAULTS(VISTREL_FAILURE_CAUSE)
};

// Raises the failure class of fault with its message, placeholders filled from args in turn.
[[noreturn]] void raiseFault(ImagingFault fault, std::initializer_list<FailureArgument> args = {});
