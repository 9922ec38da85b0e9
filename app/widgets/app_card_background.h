#pragma once

#include "widgets/rounded_panel.h"

#include <QMargins>

/// The rounded card surface of the check-in screens: radius 20, a faint white border, two
/// shadows, a translucent fill or a three-colour gradient.
class AppCardBackground : public RoundedPanel {
    Q_OBJECT
public:
    AppCardBackground(QWidget *child, bool dark, bool gradient, QMargins margin = QMargins(16, 16, 16, 16),
                      QMargins padding = QMargins(), QWidget *parent = nullptr);

    static Style cardStyle(bool dark, bool gradient);
};
