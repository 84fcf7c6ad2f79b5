#pragma once

// The graphics unit's texts that reach the user, as stored.
namespace ImagingText {

inline constexpr char UnknownExtension[] = "Unbekannte Bilddateierweiterung (.%s)";
inline constexpr char InvalidBitmap[] = "Bitmap ist ungültig";
inline constexpr char InvalidIcon[] = "Ungültiges Symbol";
inline constexpr char InvalidMetafile[] = "Metadatei ist ungültig";
inline constexpr char JpegError[] = "JPEG-Fehler #%d";

// Descriptions of the registered formats.
inline constexpr char WmfDescription[] = "Metadateien";
inline constexpr char EmfDescription[] = "Erweiterte Metadateien";
inline constexpr char IcoDescription[] = "Symbole";
inline constexpr char BmpDescription[] = "Bitmaps";
inline constexpr char JpegDescription[] = "JPEG-Grafikdatei";
inline constexpr char PngDescription[] = "Portable Network Graphics";

} // namespace ImagingText
