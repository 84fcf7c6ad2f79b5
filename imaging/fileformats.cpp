/*
 * Maps file extensions to graphic classes in one shared list, and cuts the extension out of a file
 * name. Extensions are lowered both when added and when sought, so case does not matter.
 */
#include "imaging/fileformats.h"

#include "imaging/graphic.h"

#include <algorithm>

void TFileFormatsList::add(const QString& extension, const QString& description, const TGraphicClass& graphicClass)
{
    // Only the address is stored, so graphicClass must outlive its entry.
    entries_.push_back({&graphicClass, extension.toLower(), description});
}

void TFileFormatsList::remove(const TGraphicClass& graphicClass)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.graphicClass->inheritsFrom(graphicClass); });
}

const TGraphicClass* TFileFormatsList::find(const QString& extension) const
{
    const QString wanted = extension.toLower();
    // Searched from the back: the latest class added for an extension wins, and removing it brings
    // the earlier one back.
    const auto hit = std::find_if(entries_.rbegin(), entries_.rend(),
                                  [&](const Entry& e) { return e.extension == wanted; });
    return hit == entries_.rend() ? nullptr : hit->graphicClass;
}

TFileFormatsList& fileFormats()
{
    static TFileFormatsList list;
    return list;
}

QString fileNameExtension(const QString& fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName[i];
        if (c == u'.')
            return fileName.mid(i + 1);
        // A separator ends the search, so "a.b/c" has no extension.
        if (c == u'/' || c == u'\\' || c == u':')
            break;
    }
    return {};
}
