#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

// Standard input and output as the converter's "-": the input is read whole into memory before
// anything is decoded, the output written whole once the file is complete, so that a picture
// refused half-way writes nothing.
namespace StandardStreams {

// The name that stands for standard input as INPUT and for standard output as OUTPUT.
inline constexpr char Dash[] = "-";

// Whether name is "-".
bool isDash(const std::filesystem::path& name);

// An input or output as the converter's lines name it (UTF-8): "standard input" or "standard
// output" for "-", any other name as given.
std::string inputName(const std::filesystem::path& input);
std::string outputName(const std::filesystem::path& output);

// Everything standard input holds, read to its end. Raises EOutOfResources beyond
// ImageLimits::MaxFileBytes (its shell text naming the bound) and EReadError "cannot read
// standard input: ..." with the system's reason when reading fails.
std::vector<unsigned char> readInput();

// Writes bytes to standard output whole. Raises EWriteError "cannot write standard output: ..."
// with the system's reason ("no space left on device") when the system refuses.
void writeOutput(std::span<const unsigned char> bytes);

} // namespace StandardStreams
