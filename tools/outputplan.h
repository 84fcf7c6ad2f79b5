#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Where each input of a run with -o FOLDER is written: a file given by name goes straight into
// the folder; with recursion, a folder given contributes every picture in its tree, each written
// under the output folder at its path relative to the folder given (sub/a.png becomes
// FOLDER/sub/a.xyz), so files of one name in different subfolders stay apart. An output folder
// that lies inside a tree (not the tree's own folder) is left out of the walk with everything in
// it, so that the outputs of earlier runs are not converted again; links to folders are not
// followed. Nothing is written or created here; the plan only reads which names are files and
// folders, so the outputs of this run are never among its inputs. Names are UTF-8 as given and
// joined with "/" (tools/pathnames.h).
namespace OutputPlan {

struct Job {
    std::filesystem::path input;
    std::filesystem::path output;
};

struct Request {
    std::vector<std::string> inputs; // files, and folders when recursive
    std::string folder;              // the output folder, as given
    std::string extension;           // of the outputs, lower case, without the dot
    bool recursive = false;
    // Whether a file found in a folder is a picture to convert (by its name).
    std::function<bool(const std::filesystem::path& fileName)> isPicture;
};

// The jobs in a stable order: the inputs in the order given, each folder's pictures sorted by
// their relative path (by its bytes). Answers the reason, as a usage error, when the output
// folder names a file, a folder is given without recursion, an input given with recursion does
// not exist, two inputs would be written to the same output, or an output would replace an
// input. Without recursion an input that does not exist is planned like any file: its
// conversion fails on its own, as cp goes on past a missing source.
struct Plan {
    std::vector<Job> jobs;
    std::string error;
};
Plan make(const Request& request);

// The reason, as a usage error, when one of the outputs is one of the inputs (the same file,
// whatever the path's spelling); empty otherwise.
std::string outputReplacingInput(const std::vector<Job>& jobs);

} // namespace OutputPlan
