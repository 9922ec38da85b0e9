#pragma once

#include "design/icon_name.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

/// Small building blocks of the flashcard screens.
namespace FlashcardUi {
QLabel *label(const QString &text, qreal size, int weight, const QColor &colour);
/// A rounded card with the theme's card colour; tinted and framed in `accent` when it is valid.
QWidget *card(int radius = 16, const QColor &accent = {});
/// A wide button: icon and bold label; `filled` paints it in `colour` with white ink. A disabled
/// one takes no tap and is drawn at half opacity.
QPushButton *actionButton(IconName icon, const QString &text, const QColor &colour, bool filled,
    std::function<void()> onTap, bool enabled = true, int height = 52);
/// A round button of 48 with its label as tooltip; drawn at 0.4 opacity while disabled.
QPushButton *circleButton(
    IconName icon, const QString &tooltip, const QColor &colour, std::function<void()> onTap, bool enabled);
/// A panel button: an icon in a round tint, a bold title, a small subtitle and a forward arrow.
QPushButton *panelButton(IconName icon, const QString &title, const QString &subtitle, const QColor &colour,
    std::function<void()> onTap, bool enabled);
/// An icon and a bold title.
QWidget *heading(IconName icon, const QString &title, const QColor &iconColour);
/// "1.5x"-style speed text: one decimal, a half rounded up.
QString speedText(double speed);
} // namespace FlashcardUi
