#pragma once

#include "kinds/bitmap.h"

#include <QImage>

#include <memory>

// Images for the drawing benchmarks: gradients with noise, so that no scaling or blending can
// take a shortcut over runs of equal pixels.
inline QImage noisyImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 4711;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = qRgb(x * 255 / width, y * 255 / height, int(state >> 24));
        }
    }
    return image;
}

// A noisy bitmap whose bottom-left pixel, the colour it leaves out when drawn transparent,
// occurs nowhere else.
inline std::unique_ptr<TBitmap> keyedBitmap(int width, int height)
{
    QImage image = noisyImage(width, height);
    image.setPixel(0, height - 1, qRgb(255, 0, 255));
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->setImage(image);
    return bitmap;
}

inline std::unique_ptr<TBitmap> bitmapOf(const QImage& image)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->setImage(image);
    return bitmap;
}
