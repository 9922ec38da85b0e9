#pragma once

#include "design/icon_name.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class UnifiedAppBar;

/// The standard app bar of the traditional views: a white icon on a small primary tile as the
/// back button, the title and the actions.
UnifiedAppBar *traditionalAppBar(
    const QString &title, IconName icon, QList<QWidget *> actions, std::function<void()> onBack);
/// The "斩" tile, and the rounded box holding the progress text.
QWidget *traditionalSlashTile(std::function<void()> onTap);
QWidget *traditionalProgressBox(const QString &text);
