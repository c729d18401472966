#pragma once

#include <QProxyStyle>

// Menu style: 24-pixel small icons, everything else from the application style.
class CustomStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CustomStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
