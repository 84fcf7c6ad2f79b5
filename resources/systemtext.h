#pragma once

// The system's own texts, in one table: the application title, the open dialog's titles and
// file types, and the messages of the XYZ codec's failures.
namespace SystemText {

inline constexpr char ApplicationTitle[] = "Vistrel 2000";

inline constexpr char BackgroundDialogTitle[] = "Choose a background Image";
inline constexpr char PictureDialogTitle[] = "Choose Picture to show";
inline constexpr char OpenDialogFilter[] =
    "RM2k image files (*.png, *.bmp, *.xyz)|*.png;*.bmp;*.xyz|"
    "All supported image files (*.png, *.bmp, *.xyz, *.jp(e)g, *.emf, *.ico)|*.png;*.bmp;*.xyz;*.jpg;*.jpeg;*.emf;*.ico";

inline constexpr char XYZHeaderError[] = "Invalid XYZ file: defective file header";
inline constexpr char XYZPaletteError[] = "Invalid XYZ file: defective color palette";
inline constexpr char XYZFileSizeError[] = "Invalid XYZ file: defective file length";
inline constexpr char XYZWriteError[] = "Failed writing XYZ file to hard disk or memory";

} // namespace SystemText
