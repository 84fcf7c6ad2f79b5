/*
 * Wraps a platform-dependent base style and overrides a single metric, the check box label
 * spacing.
 */
#include "platform/classicstyle.h"

#include <QStyleFactory>

namespace {

QStyle* underlyingStyle()
{
#if defined(Q_OS_WIN)
    // Given a null style, QProxyStyle falls back to the native one.
    return nullptr;
#else
    return QStyleFactory::create(QStringLiteral("Windows"));
#endif
}

} // namespace

ClassicStyle::ClassicStyle() : QProxyStyle(underlyingStyle())
{
}

int ClassicStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_CheckBoxLabelSpacing)
        return 4;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
