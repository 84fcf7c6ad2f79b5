#pragma once

#include <QString>

#include <optional>

// The conversion of one picture file into an XYZ or PNG file.
namespace Conversion {

enum class Target { XYZ, PNG };

struct Settings {
    Target target = Target::XYZ;
    int zlibLevel = 9;     // of an XYZ output, 0 to 9
    bool quantize = false; // reduce more than 256 colours instead of refusing
};

// The target an output file name asks for by its extension (any case), or nothing.
std::optional<Target> targetOf(const QString& fileName);

// Reads input through the picture format registry (every format the window reads) and writes
// output, replacing an existing file only when the new one is complete (OutputFile).
//  - XYZ: the palette of an XYZ input is kept; other images give their own colours, and more
//    than 256 of them raise ETooManyColors unless settings.quantize asks for reduction.
//  - PNG: an XYZ input becomes an indexed PNG with its palette; anything else RGBA with its own
//    transparency. An empty image (a side of 0) raises EEmptyPng, naming its size.
//  - An empty image keeps its size as XYZ: the header gives it, the palette follows, no pixel.
// Raises the reader's failure with its own message, or the writer's. Safe to call from several
// threads at once for different files once the formats are registered.
void convert(const QString& input, const QString& output, const Settings& settings);

} // namespace Conversion
