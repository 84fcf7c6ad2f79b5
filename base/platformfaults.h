#pragma once

#include "base/failuretable.h"

#include <initializer_list>
#include <string>

// The platform's failure family, its single source: each cause with its class (declared with the
// hierarchy in exceptions.h), its message as stored, German, with its placeholders, and the
// command-line programs' English text. Causes that the window tells apart by nothing but their
// place share a stored message (a refused write of a file and of any stream are both
// "Stream-Schreibfehler"); the shell texts name the cause, with arguments the stored message
// leaves unused.
//  - FRead, FWrite: a file or standard stream refused by the system (the file as named, the
//    system's reason: SystemError::reason, writeReason).
//  - FOpen, FCreate: the file's full path as the window shows it (the shell: the name as given),
//    the system's reason.
//  - ImageTooLarge: width and height beyond ImageLimits; FileTooLarge: the bound on a file read
//    whole, in bytes.
//  - Compression, Decompression, Inflate: zlib's own words for its failure.
#define VISTREL_PLATFORM_FAULTS(X)                                                                 \
    X(Convert, EConvertError, "'%s' ist kein gültiger Integerwert", "'%s' is not a valid integer") \
    X(Read, EReadError, "Stream-Lesefehler", "unexpected end of file")                             \
    X(FRead, EReadError, "Stream-Lesefehler", "cannot read %s: %s")                                \
    X(Write, EWriteError, "Stream-Schreibfehler", "the data could not all be written")             \
    X(FWrite, EWriteError, "Stream-Schreibfehler", "cannot write %s: %s")                          \
    X(FOpen, EFOpenError, "Datei %s kann nicht geöffnet werden. %s", "cannot open %s: %s")         \
    X(FCreate, EFCreateError, "Datei %s kann nicht erstellt werden. %s", "cannot create %s: %s")   \
    X(OutOfResources, EOutOfResources, "Systemressourcen erschöpft.", "not enough memory")         \
    X(ImageTooLarge, EOutOfResources, "Systemressourcen erschöpft.", "the image is too large (%d x %d)") \
    X(FileTooLarge, EOutOfResources, "Systemressourcen erschöpft.",                                \
      "the file is larger than %d bytes, the most this program reads")                             \
    X(Compression, ECompressionError, "Fehler", "the data could not be compressed (zlib: %s)")     \
    X(Inflate, ECompressionError, "Fehler", "damaged compressed data (zlib: %s)")                  \
    X(Decompression, EDecompressionError, "Fehler", "the data could not be decompressed (zlib: %s)")

enum class PlatformFault {
    VISTREL_PLATFORM_FAULTS(VISTREL_FAILURE_CAUSE)
};

extern const FailureFamily PlatformFaults;

// Raises the failure class of fault with its texts, placeholders filled from args in turn.
[[noreturn]] void raiseFault(PlatformFault fault, std::initializer_list<FailureArgument> args = {});

// The message of fault as stored, for a caller that reports it without raising.
std::string faultText(PlatformFault fault);
// The shell's text of fault, likewise.
std::string faultShellText(PlatformFault fault);
