#pragma once

#include "platform/failuretable.h"

#include <initializer_list>

// The platform's failure family, its single source: each cause with its class (declared with the
// hierarchy in exceptions.h) and its message as stored, German, with its placeholders.
#define VISTREL_PLATFORM_FAULTS(X)                                                    \
    X(Convert, EConvertError, "'%s' ist kein gültiger Integerwert")                 \
    X(Read, EReadError, "Stream-Lesefehler")                                         \
    X(Write, EWriteError, "Stream-Schreibfehler")                                    \
    X(FOpen, EFOpenError, "Datei %s kann nicht geöffnet werden. %s")                \
    X(FCreate, EFCreateError, "Datei %s kann nicht erstellt werden. %s")            \
    X(OutOfResources, EOutOfResources, "Systemressourcen erschöpft.")               \
    X(Compression, ECompressionError, "Fehler")                                      \
    X(Decompression, EDecompressionError, "Fehler")

enum class PlatformFault {
    VISTREL_PLATFORM_FAULTS(VISTREL_FAILURE_CAUSE)
};

// Raises the failure class of fault with its message, placeholders filled from args in turn.
[[noreturn]] void raiseFault(PlatformFault fault, std::initializer_list<QString> args = {});

// The message of fault as stored, for a caller that reports it without raising.
QString faultText(PlatformFault fault);
