#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The folders a run makes for its outputs. A folder is made, with the missing folders above it,
// when the first output into it is about to be written, and held for each output being written
// into it or below it. When an output fails, the folders this run made for it are removed again,
// deepest first, where they are empty and no other output holds them, so that a failed file
// leaves no empty folder behind; a folder that was there before the run is never removed. Safe
// to use from several threads at once.
class OutputFolders {
public:
    // Makes folder where it is missing and holds it and the folders above it that this run made,
    // for one output, until release(). Raises EFolderNotMade "cannot create the folder %s: %s"
    // (the absolute path of the folder that could not be made, and the system's reason).
    void hold(const std::filesystem::path& folder);
    // Ends one hold of folder. failed: nothing was written into it, so the folders this run made
    // for it go again where they are empty and held by no other output.
    void release(const std::filesystem::path& folder, bool failed);

private:
    // folder and the folders above it, absolute and cleaned (tools/pathnames.h), UTF-8, the
    // deepest first.
    static std::vector<std::string> chain(const std::filesystem::path& folder);

    std::mutex lock_;
    std::unordered_map<std::string, int> made_; // the folders this run made -> the outputs holding each
};
