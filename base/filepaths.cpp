#include "base/filepaths.h"

namespace FilePaths {

std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path fromUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string fullPath(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::path full = std::filesystem::absolute(path, ignored).lexically_normal();
    if (!full.has_filename() && full.has_relative_path())
        full = full.parent_path();
    return utf8(full.make_preferred());
}

} // namespace FilePaths
