#pragma once

#include <QByteArrayView>
#include <QString>

// The path a chosen file takes, for arbitrary bytes: the bytes become a file with the given
// extension, the picture loads it through the format registry, and the background view's first
// drawing draws it (320 x 240, Center, Proportional and Transparent on, Stretch by the load
// handler's rule), which also decodes what a kind defers (a JPEG's pixels, a metafile's
// records). Shared by the fuzz targets and the replay of their findings.
//
// Under AddressSanitizer, a program that links this harness has every allocation beyond 64 MiB
// (a 4096 x 4096 image at 32 bits) fail as exhausted memory does: malloc returns null, a
// throwing operator new is reported as out of memory. So a short file that promises a large
// image cannot make an execution slow, and the readers' answer to exhausted memory is fuzzed
// too: it must be one of our failures (ImageLimits::allocate raises EOutOfResources).
namespace LoadAndDraw {

// Images with a side beyond this are loaded but not drawn: drawing scales the whole image, and
// the fuzzer is to spend its time on the readers.
inline constexpr int MaxDrawnSide = 4096;

// A "png" input starts with one control byte ahead of the file: unless its high bit is set,
// every whole chunk's CRC is set right before the load, so that changed chunk data reaches the
// decoder instead of stopping at the CRC check. Every other kind's input is the file itself.
inline constexpr char PngExtension[] = "png";
inline constexpr unsigned char PngKeepCrcsBit = 0x80;

struct Outcome {
    bool loaded = false;
    bool drawn = false;
    int width = 0;
    int height = 0;
    QString failureClass; // className() of the failure that ended the load or the drawing
    QString failure;      // its message
};

// Loads and draws input as a file of that extension (lower case, without the dot). A failure
// of our Exception hierarchy ends in the outcome; anything else (std::bad_alloc, a foreign
// exception) passes through to the caller, and a crash is a crash. Sets up, at the first call,
// an offscreen GUI application (text needs the font database), the formats the program
// registers at its start and a temporary folder for the file.
Outcome run(const QString& extension, QByteArrayView input);

} // namespace LoadAndDraw
