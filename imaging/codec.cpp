/*
 * Compares an extension with a format's own list, ignoring case: "XYZ" matches "xyz", ".xyz" does
 * not.
 */
#include "imaging/codec.h"

#include <QString>

bool Codec::hasExtension(QStringView extension) const
{
    for (const char* own : extensions) {
        if (extension.compare(QLatin1StringView(own), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
