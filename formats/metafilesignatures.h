#pragma once

#include <span>

// The signatures of Windows metafiles, by which the codec table knows them before their player is
// loaded, and by which the player tells the kinds apart.
namespace MetafileSignatures {

// A placeable WMF's key (D7 CD C6 9A), or a plain WMF's header: type 1 or 2, 9 header words,
// version 0x0100 or 0x0300.
bool wmf(std::span<const unsigned char> head);
// An EMF header record (type 1) with the signature " EMF" at offset 40.
bool emf(std::span<const unsigned char> head);

} // namespace MetafileSignatures
