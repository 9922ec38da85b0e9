#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/font_size_scale.h"

#include <QObject>

#include <QCoroTask>

class SpService;

/// The app-wide text scale (preference "app_font_size_scale", 0.75..1.6, default 1.0). While
/// registered it pushes the scale into DesignScheme; the application font and every AppFont /
/// AppTheme font derive from it, and widgets with sizes of their own re-read them on
/// ThemeWatch::onTextScaleChanged (AppFont::setScaledFont does that for them).
class FontSizeService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qreal minScale = 0.75;
    static constexpr qreal maxScale = 1.6;
    static constexpr qreal defaultScale = 1.0;

    explicit FontSizeService(QObject *parent = nullptr);
    ~FontSizeService() override;

    /// The registered service, or null.
    static FontSizeService *to();
    /// `pixelSize` times the current scale (unchanged without a service).
    static qreal scaled(qreal pixelSize);

    fw::Observable<qreal> currentScale{defaultScale};
    fw::Observable<FontSizeScale> currentFontSizeScale{FontSizeScale::standard};

    /// Clamps, applies, stores and waits for the write.
    QCoro::Task<> setFontSizeValue(qreal value);
    /// Reads the stored scale (a value of the wrong kind counts as absent), repairs it, applies it.
    QCoro::Task<> loadFontSize();

    void onInit() override;

Q_SIGNALS:
    void textScaleChanged(qreal scale);

private:
    SpService *prefs() const;
    void apply(qreal scale);
};
