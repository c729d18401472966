/*
 * Answers PM_SmallIconSize with a fixed 24 and leaves other metrics to the proxied style.
 */
#include "customstyle.h"

CustomStyle::CustomStyle() = default;

int CustomStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == QStyle::PM_SmallIconSize)
        return 24;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
