#pragma once

// The system's own texts, in one table: the application title and the open dialog's titles and
// file types. The XYZ codec keeps its failure messages in its own table (xyz/xyzerrors.h).
namespace SystemText {

inline constexpr char ApplicationTitle[] = "Vistrel 2000";

inline constexpr char BackgroundDialogTitle[] = "Choose a background Image";
inline constexpr char PictureDialogTitle[] = "Choose Picture to show";
inline constexpr char OpenDialogFilter[] =
    "RM2k image files (*.png, *.bmp, *.xyz)|*.png;*.bmp;*.xyz|"
    "All supported image files (*.png, *.bmp, *.xyz, *.jp(e)g, *.emf, *.ico)|*.png;*.bmp;*.xyz;*.jpg;*.jpeg;*.emf;*.ico";

} // namespace SystemText
