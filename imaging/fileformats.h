#pragma once

#include <QString>

#include <vector>

class TGraphicClass;

// The picture format registry: an ordered list of (image class, extension, description).
// Extensions are stored lower case without the dot; a look-up searches from the last entry
// back, so a later registration of an extension wins.
class TFileFormatsList {
public:
    struct Entry {
        const TGraphicClass* graphicClass;
        QString extension;
        QString description;
    };

    void add(const QString& extension, const QString& description, const TGraphicClass& graphicClass);
    // Removes every entry whose class is graphicClass or derived from it.
    void remove(const TGraphicClass& graphicClass);
    // The class for an extension (without the dot, any case), or nullptr.
    const TGraphicClass* find(const QString& extension) const;

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// The one process-wide registry. It starts empty: the formats the program reads, the built-in
// wmf, emf, ico and bmp first, are registered by StandardFormats (formats/standardformats.h).
TFileFormatsList& fileFormats();

// The extension of a file name as the registry reads it: what follows the last ".", unless a
// path separator ("/", "\" or ":") comes after it; empty when there is none.
QString fileNameExtension(const QString& fileName);
