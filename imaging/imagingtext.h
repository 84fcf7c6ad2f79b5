#pragma once

// The texts of the picture model and of the image kinds that reach the user, as stored.
namespace ImagingText {

inline constexpr char UnknownExtension[] = "Unbekannte Bilddateierweiterung (.%s)";
inline constexpr char InvalidBitmap[] = "Bitmap ist ungültig";
inline constexpr char InvalidIcon[] = "Ungültiges Symbol";
inline constexpr char InvalidMetafile[] = "Metadatei ist ungültig";
inline constexpr char JpegError[] = "JPEG-Fehler #%d";

} // namespace ImagingText
