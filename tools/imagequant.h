#pragma once

#include <libimagequant.h>

// libimagequant's functions as the quantizer calls them. Where the library is a shared one
// (VISTREL_IMAGEQUANT_LIBRARY names it), it is loaded when a picture is first quantized, not when
// the converter starts: it brings OpenMP's runtime, whose start costs a tenth of a small
// conversion, which every job without --quantize would pay. Elsewhere the functions are those
// linked in.
namespace ImageQuant {

struct Functions {
    decltype(&liq_attr_create) attrCreate;
    decltype(&liq_attr_destroy) attrDestroy;
    decltype(&liq_set_max_colors) setMaxColors;
    decltype(&liq_image_create_rgba) imageCreateRgba;
    decltype(&liq_image_destroy) imageDestroy;
    decltype(&liq_image_add_fixed_color) imageAddFixedColor;
    decltype(&liq_image_quantize) imageQuantize;
    decltype(&liq_result_destroy) resultDestroy;
    decltype(&liq_set_dithering_level) setDitheringLevel;
    decltype(&liq_write_remapped_image) writeRemappedImage;
    decltype(&liq_get_palette) getPalette;
};

// The functions, the library loaded at the first call (from any thread) and kept. Raises
// EQuantizeFailed naming the library and the reason when it cannot be loaded.
const Functions& functions();

} // namespace ImageQuant
