#pragma once

#include "raster/codec.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class TStream;

// The one table of the standard codecs, in the order of the picture format registry. Everything
// that chooses a format is derived from it: the registry's entries (the window's
// kinds/standardformats.h), the choice by content of the programs that read whatever a file holds
// (the converter, the thumbnailer), the adapters' format. Adding a format is its folder under
// formats/ and one entry here.
namespace CodecTable {

// An entry of the picture format registry: the extension as registered and its description,
// both as stored (UTF-8).
struct RegistryName {
    const char* extension;
    const char* description;
};

struct Entry {
    const Codec& codec;
    std::span<const RegistryName> names;
    // Whether the entries are the registry's own, there from its first use to the program's end.
    bool builtIn;
};

std::span<const Entry> entries();

// The codec whose signature a file's first bytes (Codec::SignatureBytes of them, fewer for a
// shorter file) show, or nullptr.
const Codec* byContent(std::span<const unsigned char> head);
// The codec the registry chooses for a file name's extension (without the dot, any case), or
// nullptr.
const Codec* byExtension(std::string_view extension);
// The codec of that name ("XYZ"), or nullptr.
const Codec* byName(std::string_view name);

// The extension of a file name as the registry reads it: what follows the last ".", unless a
// path separator ("/", "\" or ":") comes after it; empty when there is none.
std::string extensionOf(std::string_view fileName);

// The codec readFile() reads a file with, from its first bytes and its name; nullptr where they
// name none or the file cannot be opened.
const Codec* codecForFile(const std::filesystem::path& fileName);

// Reads a file by what it holds: with the codec its first bytes show, else with the one its
// name's extension names, as the window would. Raises EInvalidGraphic "Unbekannte
// Bilddateierweiterung (.%s)" for a name whose extension names no codec when the bytes show
// none (or the file cannot be opened), EFOpenError when the file cannot be opened, or what the
// codec raises. When the bytes show another format than the name says, renamed is told that
// codec before the file is read. Opens the file once. Safe to call from several threads.
RasterImage readFile(const std::filesystem::path& fileName, CodecForm form,
                     const std::function<void(const Codec&)>& renamed = {});

// Reads what a stream holds from its position to its end (bytes that have no name: standard
// input read into memory) by what it holds: with the codec its first bytes show, else with
// fallback. Nothing when the bytes show no codec and there is no fallback; otherwise what the
// codec reads or raises. When the bytes show another codec than a fallback given, renamed is
// told that codec before the stream is read.
std::optional<RasterImage> readStream(TStream& stream, const Codec* fallback, CodecForm form,
                                      const std::function<void(const Codec&)>& renamed = {});

// Undoes what reading made ready beyond the core (the metafile player's Qt), once the program
// reads no more.
void finishReading();

// Calls finishReading() when it ends: one in main() of a program that reads through the table,
// so that what the player made is undone before the program's own end.
class Reading {
public:
    Reading() = default;
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    ~Reading() { finishReading(); }
};

} // namespace CodecTable
