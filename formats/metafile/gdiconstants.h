#pragma once

#include <QtGlobal>

// The numbers of the system's graphics interface that metafile records carry, named as the
// interface names them (PS_DASH is PsDash): the same values in WMF and EMF records, so both
// players and the canvas they draw on read them from here. The record numbers of each kind stay
// with its player.
namespace Gdi {

// Stock objects: selected by index with StockObjectFlag set instead of an object table index.
inline constexpr quint32 StockObjectFlag = 0x80000000;
inline constexpr quint32 WhiteBrush = 0;
inline constexpr quint32 LtGrayBrush = 1;
inline constexpr quint32 GrayBrush = 2;
inline constexpr quint32 DkGrayBrush = 3;
inline constexpr quint32 BlackBrush = 4;
inline constexpr quint32 NullBrush = 5;
inline constexpr quint32 WhitePen = 6;
inline constexpr quint32 BlackPen = 7;
inline constexpr quint32 NullPen = 8;
inline constexpr quint32 OemFixedFont = 10;
inline constexpr quint32 AnsiFixedFont = 11;
inline constexpr quint32 AnsiVarFont = 12;
inline constexpr quint32 SystemFont = 13;
inline constexpr quint32 DeviceDefaultFont = 14;
inline constexpr quint32 DefaultPalette = 15;
inline constexpr quint32 SystemFixedFont = 16;
inline constexpr quint32 DefaultGuiFont = 17;

// Pen styles: the style in the low four bits; a geometric pen's end caps and joins above them.
inline constexpr int PsSolid = 0;
inline constexpr int PsDash = 1;
inline constexpr int PsDot = 2;
inline constexpr int PsDashDot = 3;
inline constexpr int PsDashDotDot = 4;
inline constexpr int PsNull = 5;
inline constexpr int PsInsideFrame = 6;
inline constexpr int PsUserStyle = 7;
inline constexpr int PsAlternate = 8;
inline constexpr quint32 PsStyleMask = 0x0000000F;
inline constexpr quint32 PsEndcapSquare = 0x00000100;
inline constexpr quint32 PsEndcapFlat = 0x00000200;
inline constexpr quint32 PsEndcapMask = 0x00000F00;
inline constexpr quint32 PsJoinBevel = 0x00001000;
inline constexpr quint32 PsJoinMiter = 0x00002000;
inline constexpr quint32 PsJoinMask = 0x0000F000;
inline constexpr quint32 PsGeometric = 0x00010000;

// Brush styles, and the hatches of a hatched brush.
inline constexpr quint32 BsSolid = 0;
inline constexpr quint32 BsNull = 1;
inline constexpr quint32 BsHatched = 2;
inline constexpr int HsHorizontal = 0;
inline constexpr int HsVertical = 1;
inline constexpr int HsFDiagonal = 2;
inline constexpr int HsBDiagonal = 3;
inline constexpr int HsCross = 4;
inline constexpr int HsDiagCross = 5;

// Background modes, polygon fill modes and arc directions.
inline constexpr quint32 Transparent = 1;
inline constexpr quint32 Opaque = 2;
inline constexpr quint32 Alternate = 1;
inline constexpr quint32 Winding = 2;
inline constexpr quint32 AdCounterClockwise = 1;
inline constexpr quint32 AdClockwise = 2;

// Mapping modes.
inline constexpr int MmText = 1;
inline constexpr int MmLoMetric = 2;
inline constexpr int MmHiMetric = 3;
inline constexpr int MmLoEnglish = 4;
inline constexpr int MmHiEnglish = 5;
inline constexpr int MmTwips = 6;
inline constexpr int MmIsotropic = 7;
inline constexpr int MmAnisotropic = 8;

// How ModifyWorldTransform combines its transform with the world transform.
inline constexpr quint32 MwtIdentity = 1;
inline constexpr quint32 MwtLeftMultiply = 2;
inline constexpr quint32 MwtRightMultiply = 3;
inline constexpr quint32 MwtSet = 4;

// The mixes of pens and brushes with the destination (ROP2), R2Black to R2White.
inline constexpr int R2Black = 1;
inline constexpr int R2Nop = 11;
inline constexpr int R2CopyPen = 13;
inline constexpr int R2White = 16;

// Raster operations of the blits (ternary ROPs).
inline constexpr quint32 RopSrcCopy = 0x00CC0020;
inline constexpr quint32 RopSrcPaint = 0x00EE0086;
inline constexpr quint32 RopSrcAnd = 0x008800C6;
inline constexpr quint32 RopPatCopy = 0x00F00021;
inline constexpr quint32 RopBlackness = 0x00000042;
inline constexpr quint32 RopWhiteness = 0x00FF0062;

// The colours of a bitmap in a record: RGB values (the other usage, palette indices, is not drawn).
inline constexpr quint32 DibRgbColors = 0;

// AlphaBlend: the one blend operation, and the flag of a source with its own alpha.
inline constexpr quint32 AcSrcOver = 0;
inline constexpr quint32 AcSrcAlpha = 1;

// GradientFill modes.
inline constexpr quint32 GradientFillRectH = 0;
inline constexpr quint32 GradientFillRectV = 1;
inline constexpr quint32 GradientFillTriangle = 2;

// How a region combines with the clipping region.
inline constexpr int RgnAnd = 1;
inline constexpr int RgnOr = 2;
inline constexpr int RgnXor = 3;
inline constexpr int RgnDiff = 4;
inline constexpr int RgnCopy = 5;

// Text alignment flags: the current position updated by the text and taken as its reference;
// horizontal (left 0, right, centre) and vertical (top 0, bottom, baseline) placement.
inline constexpr int TaUpdateCp = 1;
inline constexpr int TaRight = 2;
inline constexpr int TaCenter = 6;
inline constexpr int TaBottom = 8;
inline constexpr int TaBaseline = 24;

// ExtTextOut options; the last two only in the small text record of an EMF (no rectangle
// recorded, characters of 8 bits).
inline constexpr int EtoOpaque = 0x0002;
inline constexpr int EtoClipped = 0x0004;
inline constexpr int EtoGlyphIndex = 0x0010;
inline constexpr quint32 EtoNoRect = 0x0100;
inline constexpr quint32 EtoSmallChars = 0x0200;

} // namespace Gdi
