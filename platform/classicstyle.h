#pragma once

#include <QProxyStyle>

// The look the window's fixed pixel layout was made for: the native style on Windows, the
// classic Windows style elsewhere, with the check box's label as close to its box as in the
// classic controls (4 pixels), so that the captions fit their designed widths.
class ClassicStyle : public QProxyStyle {
    Q_OBJECT

public:
    ClassicStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};
