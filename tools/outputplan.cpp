#include "tools/outputplan.h"

#include "base/filepaths.h"
#include "tools/pathnames.h"

#include <algorithm>
#include <unordered_set>

namespace OutputPlan {

namespace {

namespace fs = std::filesystem;

// The name a file is known by for comparing paths: the resolved path of an existing file; of
// one still to be written, the resolved path of the part that exists with the rest after it.
std::string identity(const fs::path& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return FilePaths::utf8(error ? absolute.lexically_normal() : resolved);
}

// The resolved path of a folder, or an empty one where it cannot be resolved.
std::string resolvedFolder(const fs::path& folder)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(folder, error);
    return error ? std::string() : FilePaths::utf8(resolved);
}

// Adds the pictures in folder and below it to found, as paths relative to the folder walked
// first (relative: folder's own). Links to folders are not followed, and the folder whose
// resolved path is skipped is left out with everything below it. A folder that cannot be read
// adds nothing.
void walk(const fs::path& folder, const std::string& relative, const std::string& skipped,
          const std::function<bool(const fs::path&)>& isPicture, std::vector<std::string>& found)
{
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = FilePaths::utf8(entry->path().filename());
        const std::string path = relative.empty() ? name : relative + '/' + name;
        std::error_code ignored;
        if (entry->is_directory(ignored)) {
            if (!entry->is_symlink(ignored) && (skipped.empty() || resolvedFolder(entry->path()) != skipped))
                walk(entry->path(), path, skipped, isPicture, found);
        } else if (entry->is_regular_file(ignored) && isPicture(entry->path())) {
            found.push_back(path);
        }
    }
}

// The pictures below folder, as paths relative to it, sorted; a folder below it whose resolved
// path is skipped is left out.
std::vector<std::string> picturesBelow(const std::string& folder, const std::string& skipped,
                                       const std::function<bool(const fs::path&)>& isPicture)
{
    std::vector<std::string> found;
    walk(FilePaths::fromUtf8(folder), {}, skipped, isPicture, found);
    std::ranges::sort(found);
    return found;
}

// The output's name for an input at relative: its folders, its name without its last
// extension, then extension.
std::string outputName(std::string_view relative, const std::string& extension)
{
    const std::string name = std::string(PathNames::withoutExtension(PathNames::fileName(relative))) + '.' + extension;
    const std::string folder = PathNames::folderOf(relative);
    return folder == "." ? name : folder + '/' + name;
}

std::vector<std::string> outputIdentities(const std::vector<Job>& jobs)
{
    std::vector<std::string> identities;
    identities.reserve(jobs.size());
    for (const Job& job : jobs)
        identities.push_back(identity(job.output));
    return identities;
}

// outputReplacingInput() with the identities of the jobs' outputs, in the jobs' order.
std::string outputReplacingInput(const std::vector<Job>& jobs, const std::vector<std::string>& outputs)
{
    std::unordered_set<std::string> inputs;
    for (const Job& job : jobs)
        inputs.insert(identity(job.input));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (inputs.contains(outputs[i]))
            return "the output \"" + FilePaths::utf8(jobs[i].output) + "\" would replace an input";
    }
    return {};
}

} // namespace

std::string outputReplacingInput(const std::vector<Job>& jobs)
{
    return outputReplacingInput(jobs, outputIdentities(jobs));
}

Plan make(const Request& request)
{
    Plan plan;
    std::error_code ignored;
    const fs::file_status folder = fs::status(FilePaths::fromUtf8(request.folder), ignored);
    if (fs::exists(folder) && !fs::is_directory(folder)) {
        plan.error = '"' + request.folder + "\" is a file, not a folder to write into";
        return plan;
    }
    // The outputs of earlier runs into a folder inside a tree are not pictures of the tree.
    const std::string skipped = fs::is_directory(folder) ? resolvedFolder(FilePaths::fromUtf8(request.folder)) : "";
    for (const std::string& input : request.inputs) {
        const fs::path path = FilePaths::fromUtf8(input);
        const fs::file_status status = fs::status(path, ignored);
        if (request.recursive && !fs::exists(status) && !fs::is_symlink(fs::symlink_status(path, ignored))) {
            plan.error = '"' + input + "\" does not exist";
            return plan;
        }
        if (!fs::is_directory(status)) {
            const std::string output = outputName(PathNames::fileName(input), request.extension);
            plan.jobs.push_back({path, FilePaths::fromUtf8(PathNames::join(request.folder, output))});
            continue;
        }
        if (!request.recursive) {
            plan.error = '"' + input + "\" is a folder; -r converts the pictures in it and below";
            return plan;
        }
        // The tree itself as the output folder is walked: its outputs are planned beside its
        // pictures, and one that would replace a picture is refused below.
        const std::string skippedHere = skipped == resolvedFolder(path) ? std::string() : skipped;
        for (const std::string& relative : picturesBelow(input, skippedHere, request.isPicture)) {
            const std::string output = outputName(relative, request.extension);
            plan.jobs.push_back({FilePaths::fromUtf8(PathNames::join(input, relative)),
                                 FilePaths::fromUtf8(PathNames::join(request.folder, output))});
        }
    }
    const std::vector<std::string> outputs = outputIdentities(plan.jobs);
    std::unordered_set<std::string> written;
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        if (!written.insert(outputs[i]).second) {
            plan.error = "two inputs would both be written to \"" + FilePaths::utf8(plan.jobs[i].output) + '"';
            return plan;
        }
    }
    plan.error = outputReplacingInput(plan.jobs, outputs);
    return plan;
}

} // namespace OutputPlan
