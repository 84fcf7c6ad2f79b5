#pragma once

#include <QString>

#include <filesystem>

// File names between Qt's strings and the core's paths.
namespace QtPaths {

std::filesystem::path toPath(const QString& fileName);
QString fromPath(const std::filesystem::path& path);

} // namespace QtPaths
