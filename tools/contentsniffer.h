#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Tells a picture format by the first bytes of a file, for the converter, which reads what a
// file holds whatever its name says (the window goes by the name alone).
namespace ContentSniffer {

// Bytes of a file's start that are enough to tell every kind below.
inline constexpr qsizetype HeadBytes = 64;

struct Kind {
    QString name;      // as a user knows it: "PNG", "BMP", "XYZ", "JPEG", "ICO", "EMF", "WMF"
    QString extension; // the registry's extension for it
};

// The kind whose signature head starts with, or nothing.
std::optional<Kind> kindOf(const QByteArray& head);

// Whether a file name's extension (without the dot, any case) names kind: "jpeg" and "jpg"
// both name JPEG.
bool extensionNames(const QString& extension, const Kind& kind);

} // namespace ContentSniffer
