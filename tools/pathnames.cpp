/*
 * Splits, joins and tidies paths as plain text, with "/" as the only separator. The functions that
 * return a string_view point into the caller's text, which must outlive the result; the others
 * return strings of their own. extension() looks only at what fileName() leaves, so a dot in a
 * folder name does not count.
 */
#include "tools/pathnames.h"

#include <vector>

namespace PathNames {

std::string_view fileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string folderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    // The text before a slash at position 0 is empty, so the root is named outright.
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string_view withoutExtension(std::string_view name)
{
    // Without a dot rfind() gives npos, and substr() then takes the whole name.
    return name.substr(0, name.rfind('.'));
}

std::string extension(std::string_view path)
{
    const std::string_view name = fileName(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return lowerCase(name.substr(dot + 1));
}

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

std::string join(std::string_view folder, std::string_view name)
{
    // An empty folder becomes ".", which also gives back() below a character to read.
    std::string joined(folder.empty() ? "." : folder);
    if (joined.size() > 1 && joined.back() == '/')
        joined.pop_back();
    if (joined.back() != '/')
        joined += '/';
    return joined += name;
}

std::string clean(std::string_view path)
{
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        if (part.empty() || part == ".")
            continue;
        // A ".." removes a named part but not an earlier "..": "a/../../b" becomes "../b". In an
        // absolute path the surplus one is dropped, so "/../b" becomes "/b".
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (part != ".." || !absolute)
            parts.push_back(part);
    }
    std::string cleaned = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        cleaned.append(i == 0 ? "" : "/").append(parts[i]);
    return cleaned.empty() ? "." : cleaned;
}

} // namespace PathNames
