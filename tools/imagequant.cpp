/*
 * Supplies the quantizer with a table of libimagequant's functions, either looked up in a shared
 * library at the first call or taken from the linked one. With VISTREL_IMAGEQUANT_LIBRARY defined,
 * functions() runs load() once and keeps its result, a full table or the reason for its absence.
 */
#include "tools/imagequant.h"

#include "tools/convertererrors.h"

#include <string>

#if defined(VISTREL_IMAGEQUANT_LIBRARY)
#include <dlfcn.h>
#endif

namespace ImageQuant {

namespace {

#if defined(VISTREL_IMAGEQUANT_LIBRARY)

// The functions, or why there are none.
struct Loaded {
    // The table may be used only while failure is empty; after a failed lookup some pointers are
    // null.
    Functions functions{};
    std::string failure;
};

// Function is deduced from the table's member, so the symbol gets the library's declared type; the
// name alone ties the two together.
template <class Function>
bool take(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

Loaded load()
{
    // The handle is never closed, because the pointers taken from it must stay valid for the rest
    // of the run.
    void* library = ::dlopen(VISTREL_IMAGEQUANT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return {{}, ::dlerror()};
    Loaded loaded;
    Functions& f = loaded.functions;
    // The chain stops at the first missing symbol and leaves the later pointers null, so one
    // absence rejects the whole table.
    const bool complete = take(library, "liq_attr_create", f.attrCreate) && take(library, "liq_attr_destroy", f.attrDestroy)
                          && take(library, "liq_set_max_colors", f.setMaxColors)
                          && take(library, "liq_image_create_rgba", f.imageCreateRgba)
                          && take(library, "liq_image_destroy", f.imageDestroy)
                          && take(library, "liq_image_add_fixed_color", f.imageAddFixedColor)
                          && take(library, "liq_image_quantize", f.imageQuantize)
                          && take(library, "liq_result_destroy", f.resultDestroy)
                          && take(library, "liq_set_dithering_level", f.setDitheringLevel)
                          && take(library, "liq_write_remapped_image", f.writeRemappedImage)
                          && take(library, "liq_get_palette", f.getPalette);
    if (!complete)
        loaded.failure = std::string(VISTREL_IMAGEQUANT_LIBRARY) + " lacks a function the converter calls";
    return loaded;
}

#endif

} // namespace

const Functions& functions()
{
#if defined(VISTREL_IMAGEQUANT_LIBRARY)
    // Initialised once even when threads arrive together. A failed load is kept too: later calls
    // raise the same failure without trying again.
    static const Loaded loaded = load();
    if (!loaded.failure.empty())
        raiseFault(ConverterFault::NoQuantizer, {loaded.failure});
    return loaded.functions;
#else
    // Filled by position, so the order must follow the members of Functions.
    static const Functions linked{liq_attr_create,       liq_attr_destroy,          liq_set_max_colors,
                                  liq_image_create_rgba, liq_image_destroy,         liq_image_add_fixed_color,
                                  liq_image_quantize,    liq_result_destroy,        liq_set_dithering_level,
                                  liq_write_remapped_image, liq_get_palette};
    return linked;
#endif
}

} // namespace ImageQuant
