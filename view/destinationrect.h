#pragma once

#include <QRect>

// Where an image view draws its image, in the view's own coordinates.
namespace DestinationRect {

struct Settings {
    bool stretch = false;
    bool proportional = false;
    bool center = false;
};

// imageWidth x imageHeight drawn into a view of viewWidth x viewHeight. With Stretch, or with
// Proportional and an image larger than the view, the image is scaled to the view; Proportional
// keeps its ratio (a double), each product or quotient formed in extended precision (64-bit
// significand, by ExtendedPrecision) and truncated toward zero. Center moves the result by the
// halved difference.
QRect compute(int imageWidth, int imageHeight, int viewWidth, int viewHeight, Settings settings);

} // namespace DestinationRect
