#pragma once

// The PNG reader's texts that reach the user, as stored: English, with their spelling, the
// quotation marks and the CR LF as part of the text.
namespace PngText {

inline constexpr char InvalidFileHeader[] =
    "The file being readed is not a valid \"Portable Network Graphics\" image because it contains "
    "an invalid header. This file may be corruped, try obtaining it again.";
inline constexpr char UnexpectedEnd[] =
    "This \"Portable Network Graphics\" image is invalid because the decoder found an unexpected "
    "end of the file.";
inline constexpr char IHDRNotFirst[] =
    "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n"
    "(IHDR chunk is not the first)";
inline constexpr char UnknownCriticalChunk[] =
    "This \"Portable Network Graphics\" image contains an unknown critical part which could not "
    "be decoded.";
inline constexpr char InvalidCRC[] =
    "This \"Portable Network Graphics\" image is not valid because it contains invalid pieces of "
    "data (crc error)";
inline constexpr char InvalidIHDR[] =
    "The \"Portable Network Graphics\" image could not be loaded because one of its main piece of "
    "data (ihdr) might be corrupted";
inline constexpr char SizeExceeds[] =
    "This \"Portable Network Graphics\" image is not supported because either it's width or "
    "height exceeds the maximum size, which is 65535 pixels length.";
inline constexpr char UnknownCompression[] =
    "This \"Portable Network Graphics\" image is encoded with an unknown compression scheme which "
    "could not be decoded.";
inline constexpr char UnknownInterlace[] =
    "This \"Portable Network Graphics\" image uses an unknown interlace scheme which could not be "
    "decoded.";
inline constexpr char MissingMultipleIDAT[] =
    "This \"Portable Network Graphics\" image is invalid because it has missing image parts.";
inline constexpr char InvalidPalette[] =
    "The \"Portable Network Graphics\" image contains an invalid palette.";
inline constexpr char NoImageData[] =
    "This \"Portable Network Graphics\" image contains no data.";

// Followed by one of ZlibDescriptions.
inline constexpr char ZlibError[] =
    "Could not decompress the image because it contains invalid compressed data.\r\n Description: ";

// zlib's words for its error codes, indexed by the negated code (Z_ERRNO -1 to Z_VERSION_ERROR -6).
inline constexpr const char* ZlibDescriptions[] = {
    "",
    "file error (-1)",
    "stream error (-2)",
    "data error (-3)",
    "insufficient memory (-4)",
    "buffer error (-5)",
    "incompatible version (-6)",
};

} // namespace PngText
