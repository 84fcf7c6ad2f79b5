#pragma once

#include <filesystem>
#include <memory>

class FileReplacement;
class PendingReplacements;
class TStream;

// An output file of the converter: a FileReplacement whose temporary file is known to the
// interruption watch (tools/interruption.h) for as long as it exists, so that a run stopped by
// a signal leaves no temporary file behind. Raises what FileReplacement raises.
class OutputFile {
public:
    explicit OutputFile(const std::filesystem::path& fileName);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    TStream& stream();
    // Renames the written file over its target (FileReplacement::commit()); one that replaces a
    // file waits in pending instead, where there is one, for the batch's one flush.
    void commit(PendingReplacements* pending = nullptr);

private:
    std::unique_ptr<FileReplacement> file_;
    std::filesystem::path temporary_;
    std::filesystem::path target_;
};
