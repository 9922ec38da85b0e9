#pragma once

#include "design/icon_name.h"
#include "widgets/rounded_panel.h"

#include <QBoxLayout>
#include <QColor>
#include <QString>
#include <QWidget>

/// The card builders the statistics page's tabs share.
namespace StatisticsCards {
/// A translucent rounded card with a thin light border; `padding` inside, a vertical layout.
RoundedPanel *buildGlassCard(bool dark, int padding = 16, int spacing = 12);
/// A card with an icon, a title and a body of `content` rows.
RoundedPanel *buildSectionCard(bool dark, IconName icon, const QString &title, const QColor &accent);
/// A small coloured figure tile: the value large, the label below.
QWidget *buildMetricTile(bool dark, const QString &value, const QString &label, const QColor &accent);
} // namespace StatisticsCards

/// Fades a widget in once (300 ms on the kit's animation clock).
class FadeInAnimation {
public:
    static void start(QWidget *widget, int durationMs = 300);
};
