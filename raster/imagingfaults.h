#pragma once

#include "base/failuretable.h"

#include <initializer_list>

// The pictures' failure family, shared by the formats: each cause with its class, its message as
// stored and the command-line programs' text.
#define VISTREL_IMAGING_FAULTS(X)                                                                  \
    X(UnknownExtension, EInvalidGraphic, "Unbekannte Bilddateierweiterung (.%s)",                  \
      "not a picture format this program reads (.%s)")                                             \
    X(InvalidBitmap, EInvalidGraphic, "Bitmap ist ungültig", "invalid bitmap")                     \
    X(InvalidIcon, EInvalidGraphic, "Ungültiges Symbol", "invalid icon")                           \
    X(InvalidMetafile, EInvalidGraphic, "Metadatei ist ungültig", "invalid metafile")              \
    X(NoMetafilePlayer, EInvalidGraphic, "The metafile player cannot be loaded (%s)",              \
      "metafiles cannot be read here: the metafile player cannot be loaded (%s)")                  \
    X(TooLarge, EImageTooLarge,                                                                    \
      "The image is %d x %d pixels, larger than the converter renders (at most %d pixels, %d on a side)", \
      "the image is %d x %d pixels, larger than this program renders (at most %d pixels, %d on a side)")

// A picture whose own size is fine (a metafile's frame) but which is to be made into pixels
// beyond ImageLimits.
VISTREL_EXCEPTION(EImageTooLarge, Exception);

enum class ImagingFault {
    VISTREL_IMAGING_FAULTS(VISTREL_FAILURE_CAUSE)
};

extern const FailureFamily ImagingFaults;

// Raises the failure class of fault with its message, placeholders filled from args in turn.
[[noreturn]] void raiseFault(ImagingFault fault, std::initializer_list<FailureArgument> args = {});
