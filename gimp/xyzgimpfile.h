#pragma once

#include "raster/rasterimage.h"

#include <filesystem>
#include <vector>

// What the GIMP plug-in makes of an XYZ file and what it writes, in plain C++ over the core XYZ
// codec, with no GIMP call and no Qt: gimpbridge.cpp hands pixels over in the shapes below, so
// that only that file knows GIMP's interface.
namespace XYZGimpFile {

// An opened file as GIMP takes it: an indexed image.
struct Opened {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> colormap; // the file's palette in file order, 256 entries of red, green, blue
    std::vector<unsigned char> indices;  // width x height, rows packed, top to bottom
};

// Reads the XYZ file fileName with the XYZ codec (whatever its name says). Raises what the file
// stream and the codec raise (their messages as the window shows them), and EGimpNoPixels for a
// width or height of 0 (GIMP has no image without pixels).
Opened open(const std::filesystem::path& fileName);

// The pixels of the layer to export, as GIMP hands them out.
struct Layer {
    int width = 0;
    int height = 0;
    bool indexed = false;               // each pixel an index into colormap; otherwise red, green, blue
    bool alpha = false;                 // each pixel followed by its alpha byte
    std::vector<unsigned char> pixels;   // rows packed: 1 or 3 bytes a pixel, and 1 for alpha
    std::vector<unsigned char> colormap; // indexed: its colours, 3 bytes each, at most 256 entries
};

// What becomes of pixels that are not fully opaque. XYZ keeps no alpha; the game leaves out the
// pixels of palette index 0.
enum class Transparency {
    IndexZero, // pixels less than half opaque (alpha below 128) take index 0; the others are
               // written opaque in their colour
    Refuse,    // an image with any pixel not fully opaque is refused
};

struct Settings {
    int zlibLevel = 9; // 0 to 9
    Transparency transparency = Transparency::IndexZero;
};

// The palette and indices written for layer (Indexed8 pixels over the palette, opaque entries):
//  - indexed: its colour map and indices unchanged (the codec pads the map to 256 entries with
//    black); with IndexZero the transparent pixels take index 0 and the map stays as it is;
//  - colours: exact, the colours in the order they first occur (rows top to bottom) from index
//    0, at most 256 of them (EGimpTooManyColors beyond). With IndexZero and transparent pixels
//    present, those take index 0, an opaque colour no pixel uses (magenta where free), and the
//    opaque colours follow from index 1, at most 255 (EGimpTooManyColorsWithAlpha beyond).
// Raises EGimpTransparentPixels under Refuse for a pixel of alpha below 255, EOutOfResources
// for a size beyond ImageLimits.
RasterImage indexedPicture(const Layer& layer, Transparency transparency);

// The XYZ file of layer: indexedPicture() written by the codec at the settings' zlib level.
// Raises what indexedPicture() and the codec raise (EXYZWriteError for a side beyond 65,535).
std::vector<unsigned char> encode(const Layer& layer, const Settings& settings);

// Writes encode() to fileName, replacing an existing file whole or not at all. Raises what
// encode() raises and EFCreateError or EWriteError for the file.
void save(const std::filesystem::path& fileName, const Layer& layer, const Settings& settings);

} // namespace XYZGimpFile
