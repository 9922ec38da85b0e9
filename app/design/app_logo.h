#pragma once

#include <QRectF>
#include <QString>

class QImage;
class QPainter;

/// The app's logo. It is drawn once, as app_logo.svg in the resources, which `paint` repeats shape
/// by shape; every place that shows the logo paints it at its own size: the splash, the agreement
/// page, sign-in and registration, the about page, the home app bar and the home side bar. The raster copies that
/// other code reads by file name (app_logo_4x.jpg, mask_head.png, the posters' logo.png) are made
/// from the same drawing by scripts/render-logo-images.
class AppLogo {
public:
    static inline const QString svgAsset = QStringLiteral(":/lib/assets/images/app_logo.svg");

    /// Paints the logo filling `box`, its corners rounded to `radius` (0: square). Vector all the
    /// way, so it is sharp at 24 px and at 160 px, scaled or not. GUI thread only.
    static void paint(QPainter &painter, const QRectF &box, qreal radius);

    /// The logo as a `side` × `side` image with corners rounded to `radius`, transparent outside.
    static QImage image(int side, qreal radius);

};
