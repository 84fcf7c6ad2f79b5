#pragma once

#include "raster/argb.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Maps RGB colours (alpha ignored) to the index of the nearest entry of a palette of up to 256
// entries: least squared distance over red, green and blue, the first of equally near entries.
// Answers come from a small cache of recent colours, so that an image of few colours costs one
// look-up per pixel rather than one search. Not thread-safe; one mapper per thread.
class PaletteMapper {
public:
    // palette: at most 256 entries are used; an empty palette maps every colour to 0.
    explicit PaletteMapper(std::span<const Argb::Color> palette);

    // The index for one colour.
    std::uint8_t index(Argb::Color color)
    {
        const std::uint32_t rgb = color & Argb::RgbMask;
        Slot& slot = cache_[(rgb * 2654435761u) >> (32 - CacheBits)];
        if (slot.rgb != rgb) {
            slot.rgb = rgb;
            slot.index = nearest(palette_, rgb);
        }
        return slot.index;
    }

    // The indices of count colours.
    void map(const Argb::Color* colors, std::uint8_t* indices, std::size_t count);

    // The nearest of the first 256 entries of palette by a full search; 0 for an empty palette.
    static std::uint8_t nearest(std::span<const Argb::Color> palette, Argb::Color color);

private:
    static constexpr int CacheBits = 12;
    struct Slot {
        std::uint32_t rgb = 0xFFFFFFFF; // no RGB value: the alpha byte is never set
        std::uint8_t index = 0;
    };

    std::vector<Argb::Color> palette_;
    std::array<Slot, 1 << CacheBits> cache_{};
};
