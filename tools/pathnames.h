#pragma once

#include <string>
#include <string_view>

// File names as the converter spells them in its jobs and in what it says of them: UTF-8 text,
// the parts as the user gave them and "/" between the parts it adds, on every system. Nothing
// here asks the file system.
namespace PathNames {

// The last part of path: what follows its last "/" (empty when path ends in "/").
std::string_view fileName(std::string_view path);

// The folder part of path: what stands before its last "/"; "/" for a name in the root, "."
// for a name without a "/".
std::string folderOf(std::string_view path);

// A file name without its last extension: "hero.v1" for "hero.v1.png", "" for ".png", "notes"
// for "notes".
std::string_view withoutExtension(std::string_view name);

// The last extension of path's file name in lower case (lowerCase()), without the dot: "png"
// for "dir.v2/A.PNG"; empty when the file name has no dot.
std::string extension(std::string_view path);

// text with its ASCII capitals made small letters, as extensions are compared; other characters
// stay as they are.
std::string lowerCase(std::string_view text);

// name inside folder: "out/a.xyz" for "out" and "a.xyz". One "/" that ends folder is dropped
// (not the root's), and none added after a folder that still ends in one.
std::string join(std::string_view folder, std::string_view name);

// path with repeated "/" made one, "." parts left out and ".." parts taking the part before them
// away (one at the root stays the root; in a relative path, one with nothing before it stays),
// and no "/" at the end but the root's; "." for a relative path that comes to nothing.
std::string clean(std::string_view path);

} // namespace PathNames
