#pragma once

#include <cstdint>

// Colours as the pictures hold them: one 32-bit value 0xAARRGGBB (alpha, red, green, blue, 8 bits
// each, alpha not premultiplied), the layout of Qt's QRgb and of 32-bit Windows bitmaps in
// memory.
namespace Argb {

using Color = std::uint32_t;

inline constexpr Color RgbMask = 0x00FFFFFF;
inline constexpr Color AlphaMask = 0xFF000000;

constexpr Color rgba(int red, int green, int blue, int alpha)
{
    return Color(alpha & 0xFF) << 24 | Color(red & 0xFF) << 16 | Color(green & 0xFF) << 8 | Color(blue & 0xFF);
}
constexpr Color rgb(int red, int green, int blue)
{
    return rgba(red, green, blue, 0xFF);
}

constexpr int alpha(Color color) { return int(color >> 24); }
constexpr int red(Color color) { return int(color >> 16 & 0xFF); }
constexpr int green(Color color) { return int(color >> 8 & 0xFF); }
constexpr int blue(Color color) { return int(color & 0xFF); }

constexpr Color opaque(Color color) { return color | AlphaMask; }

} // namespace Argb
