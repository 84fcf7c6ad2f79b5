/*
 * Builds the module afresh on each call, with a single extension entry.
 */
#include "xyzmodule.h"

#include "xyzimage.h"

namespace {

constexpr char XYZDescription[] = "ASCII XYZ image format";

} // namespace

FormatModule xyzFormatModule()
{
    return FormatModule(TXYZImage::staticClass(), {{"XYZ", XYZDescription}});
}
