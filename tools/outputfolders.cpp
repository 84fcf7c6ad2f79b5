/*
 * Makes output folders on demand and counts, for each one made, the outputs now using it. hold()
 * and release() walk the same chain of paths and share the counts under one lock, so making,
 * counting and removing do not interleave between threads. Each hold() that returns needs one
 * release() of the same folder.
 */
#include "tools/outputfolders.h"

#include "base/filepaths.h"
#include "base/systemerror.h"
#include "tools/convertererrors.h"
#include "tools/pathnames.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string> OutputFolders::chain(const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::string path = PathNames::clean(FilePaths::utf8(std::filesystem::absolute(folder, ignored)));
    std::vector<std::string> folders;
    for (;;) {
        // "/out/a" gives "/out/a", "/out", "/"; the walk ends at the path that is its own parent.
        folders.push_back(path);
        std::string parent = PathNames::folderOf(path);
        if (parent == path)
            return folders;
        path = std::move(parent);
    }
}

void OutputFolders::hold(const std::filesystem::path& folder)
{
    const std::lock_guard<std::mutex> guard(lock_);
    const std::vector<std::string> folders = chain(folder);
    // Made from the first missing one down; the ones above that are there already.
    std::size_t missing = 0;
    std::error_code ignored;
    while (missing < folders.size() && !std::filesystem::is_directory(FilePaths::fromUtf8(folders[missing]), ignored))
        ++missing;
    // With only "/out" present, "/out/a/b" has missing = 2, so index 1 ("/out/a") is made before
    // index 0.
    for (std::size_t i = missing; i-- > 0;) {
        if (::mkdir(FilePaths::fromUtf8(folders[i]).c_str(), 0777) != 0 && errno != EEXIST) {
            // Saved at once, because the rmdir calls below may change errno.
            const int reason = errno;
            // The part made so far was made for this output alone.
            for (std::size_t j = i + 1; j < missing; ++j) {
                const auto made = made_.find(folders[j]);
                // A count of zero means no output holds the folder. This call has counted nothing
                // yet, so when it raises there is no hold to release.
                if (made != made_.end() && made->second == 0) {
                    ::rmdir(FilePaths::fromUtf8(folders[j]).c_str());
                    made_.erase(made);
                }
            }
            raiseFault(ConverterFault::FolderNotMade, {folders[i], SystemError::writeReason(reason)});
        }
        // Entered with zero; the loop below adds this output's own hold.
        made_[folders[i]] = 0;
    }
    for (const std::string& path : folders) {
        // Folders not in made_ were there before and stay uncounted, so release() passes over
        // them.
        const auto found = made_.find(path);
        if (found != made_.end())
            ++found->second;
    }
}

void OutputFolders::release(const std::filesystem::path& folder, bool failed)
{
    const std::lock_guard<std::mutex> guard(lock_);
    // Deepest first, so that a parent can be empty by the time its turn comes.
    for (const std::string& path : chain(folder)) {
        const auto found = made_.find(path);
        if (found == made_.end())
            continue;
        // Of two outputs in one folder, the first to fail lowers the count from 2 to 1 and the
        // folder stays.
        --found->second;
        // rmdir removes an empty folder only: one that holds an output written stays.
        if (failed && found->second == 0 && ::rmdir(FilePaths::fromUtf8(path).c_str()) == 0)
            made_.erase(found);
    }
}
