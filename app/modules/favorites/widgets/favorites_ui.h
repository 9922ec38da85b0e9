#pragma once

#include "design/icon_name.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

/// Small building blocks shared by the favourites screens.
namespace FavoritesUi {
enum class ButtonKind { filled, danger, outlined, text };

QLabel *label(const QString &text, qreal size, int weight, const QColor &colour, QWidget *parent = nullptr);
QPushButton *button(const QString &text, ButtonKind kind, std::function<void()> onClick, QWidget *parent = nullptr);
/// A rounded panel (card) with the theme's card colour and border; `radius` in pixels.
QWidget *panel(int radius, const QColor &fill, const QColor &border, int borderWidth = 1);
/// A centred dialog frame, at most 400 wide: icon, title and a close button over `body`.
QWidget *dialogFrame(
    IconName icon, const QColor &iconColour, const QString &title, QWidget *body, std::function<void()> onClose);
/// One language box of a loop playback's progress: its badge ("俄" or "中") and text; the box being
/// spoken is filled in `colour` with a speaker mark, the other a light tint of it.
QWidget *brainwashTile(const QString &badge, const QString &text, const QColor &colour, bool speaking, bool dark);
/// Closes the modal overlay that holds `content` (a dialog or sheet), when one does.
void closeOverlay(QWidget *content);
} // namespace FavoritesUi
