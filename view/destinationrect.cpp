/*
 * Works out the drawn size first and the offset second, so centering sees the final size; without
 * scaling the image keeps its own size.
 */
#include "view/destinationrect.h"

#include "view/extendedprecision.h"

namespace DestinationRect {

using ExtendedPrecision::truncDiv;
using ExtendedPrecision::truncMul;

QRect compute(int imageWidth, int imageHeight, int viewWidth, int viewHeight, Settings settings)
{
    qint64 w = imageWidth;
    qint64 h = imageHeight;
    const int cw = viewWidth;
    const int ch = viewHeight;
    if (settings.stretch || (settings.proportional && (w > cw || h > ch))) {
        if (settings.proportional && w > 0 && h > 0) {
            const double ratio = double(w) / double(h);
            if (w > h) {
                w = cw;
                h = truncDiv(cw, ratio);
                // Fitting the width can leave the height too large, and then the height decides:
                // 400 x 200 in a 100 x 30 view has ratio 2 and height 50, so it becomes 60 x 30.
                if (h > ch) {
                    h = ch;
                    w = truncMul(ch, ratio);
                }
            } else {
                h = ch;
                w = truncMul(ch, ratio);
                if (w > cw) {
                    w = cw;
                    h = truncDiv(cw, ratio);
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    qint64 left = 0;
    qint64 top = 0;
    if (settings.center) {
        // Negative for an unscaled image wider than the view, which then overhangs both sides.
        left = (cw - w) / 2;
        top = (ch - h) / 2;
    }
    return QRect(int(left), int(top), int(w), int(h));
}

} // namespace DestinationRect
