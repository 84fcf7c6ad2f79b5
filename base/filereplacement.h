#pragma once

#include <filesystem>
#include <memory>
#include <span>

class TFileStream;
class TStream;

// Writes a file so that it replaces the old one whole or not at all: the bytes go to a temporary
// file beside the target, and commit() renames it over the target. A file that replaces another
// is flushed to the disk first; a new file is not (it replaces nothing a crash could lose, and
// the rename makes it appear whole or not at all). Until then an existing target is untouched;
// destroyed without a commit, the temporary file is removed. Many replacements can share one
// flush: closeUnflushed() each, flushClosed() once for all, then commit() each. A new file gets
// the old one's permissions, or read-write for the owner and read for everyone else.
//  - Made: EFCreateError "Datei %s kann nicht erstellt werden. %s" (the target's full path and the
//    system's reason) when no temporary file can be made beside the target.
//  - stream(): a TFileStream whose failures name the target as given, not the temporary file.
//  - commit(): EWriteError "Stream-Schreibfehler" when the flush fails, EFCreateError when the
//    rename fails.
// The shell texts of all of these name the target as given and the system's reason
// (SystemError::writeReason): "cannot write out.xyz: no space left on device".
class FileReplacement {
public:
    explicit FileReplacement(std::filesystem::path fileName);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    TStream& stream();
    void commit();
    // Whether the target existed when this was made, so that commit() replaces a file.
    bool replacesFile() const { return replacesFile_; }
    // Closes the temporary file without a flush; the commit() that follows flushes nothing, so
    // the caller flushes first (flushClosed()).
    void closeUnflushed();
    // Flushes the temporary files of replacements closed unflushed to the disk at once: each file
    // system they lie on once where the system can (Linux), else each file. EWriteError as
    // commit()'s flush, naming the target of the first that failed.
    static void flushClosed(std::span<FileReplacement* const> replacements);
    // The temporary file's name, beside the target; after commit() it names nothing.
    const std::filesystem::path& temporaryFileName() const { return temporary_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::unique_ptr<TFileStream> stream_;
    bool replacesFile_ = false;
    bool committed_ = false;
};
