#pragma once

#include "raster/argb.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class PendingReplacements;
struct Codec;

// The conversion of one picture file into an XYZ or PNG file; "-" as the input is standard input,
// as the output standard output (tools/standardstreams.h).
namespace Conversion {

enum class Target { XYZ, PNG };

// Which colour of an XYZ output goes to palette index 0, the one the game leaves out.
struct Transparent {
    enum class Mode {
        None,   // the palette as the input has it, or its colours in the order they first occur
        Color,  // color's first palette entry swaps places with entry 0, the indices following
        Auto,   // likewise for the colour of the bottom-left pixel
        Alpha,  // pixels whose alpha is below one half take index 0, of keyColor or a free colour
    };
    Mode mode = Mode::None;
    Argb::Color color = 0;                 // with Color, opaque
    std::optional<Argb::Color> keyColor;   // with Alpha, opaque
};

struct Settings {
    Target target = Target::XYZ;
    int level = 9;         // of an XYZ output: 0 to 12, or the codec's smallestLevel (--zopfli)
    bool quantize = false; // reduce more than 256 colours instead of refusing
    float dither = 1.0f;   // of --quantize, 0 to 1
    Transparent transparent;
    // Of a PNG output of an indexed picture: palette entry 0 fully transparent (the game leaves
    // index 0 out); otherwise the palette keeps the alpha the input gives it.
    bool index0Transparent = false;
    // The codec of standard input when its bytes show none (--from); nullptr: such bytes fail.
    const Codec* from = nullptr;
    // Told what the user should know about a file that is converted all the same (the input as
    // the lines name it, the message; UTF-8); may be called from several threads at once.
    // Nothing is told without it.
    std::function<void(const std::string& input, const std::string& message)> warn;
    // Where an output that replaces a file waits for the batch's one flush (tools/
    // pendingreplacements.h); without one, each such output is flushed on its own.
    PendingReplacements* replacements = nullptr;
};

// The target an output file name (UTF-8) asks for by its extension (any case), or nothing.
std::optional<Target> targetOf(std::string_view fileName);

// Reads input through the codec table by what it holds (CodecTable::readFile: every format the
// window reads, chosen by the bytes before the name; indexed pictures as their palette and
// indices; standard input read whole, then CodecTable::readStream with settings.from, raising
// EUnknownContent when neither tells its format) and writes output with the table's codec of
// its format, replacing an existing file only when the new one is complete (OutputFile), or to
// standard output whole once it is complete.
//  - XYZ: an indexed input (XYZ, palette PNG, BMP of 8 bits or fewer) keeps its palette order
//    and every pixel's index, the palette padded with black to 256 entries; other images give
//    their own colours in the order they first occur, and more than 256 of them raise
//    ETooManyColors unless settings.quantize asks for reduction. Then settings.transparent
//    puts its colour at index 0; with Mode::Alpha more than 255 other colours raise
//    ETooManyColorsWithAlpha unless settings.quantize.
//  - PNG: an indexed input becomes an indexed PNG with its palette and indices (entry 0 fully
//    transparent with settings.index0Transparent, which a picture of colours is warned about);
//    anything else RGB where the codec reports no transparency, RGBA with its own transparency
//    otherwise (a bitmap's alpha channel included). An empty image (a side of 0) raises
//    EEmptyPng, naming its size.
//  - An empty image keeps its size as XYZ: the header gives it, the palette follows, no pixel.
// Raises the reader's failure with its own message, or the writer's (a refused write of the
// output names the output and the system's reason). Safe to call from several threads at once
// for different files.
void convert(const std::filesystem::path& input, const std::filesystem::path& output, const Settings& settings);

} // namespace Conversion
