#pragma once

#include <QProxyStyle>

/// The app's scroll bars: a thin rounded handle in the palette's muted text colour on a clear
/// track, no arrow buttons, in light and dark alike. Everything else is the base style's.
class SlimScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int extent = 8;

    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    /// Installs the style on the application once (keeps the platform's base style).
    static void install();
};
