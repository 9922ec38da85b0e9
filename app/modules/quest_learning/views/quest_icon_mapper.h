#pragma once

#include "design/icon_name.h"

#include <QHash>
#include <QString>

class QPainter;
class QRectF;
class QColor;

/// Turns a level's icon code into an icon of the app's icon layer; a code without a row shows
/// help_outline.
class QuestIconMapper {
public:
    static IconName getIcon(int codePoint);
    /// The icon's name for `codePoint` ("help_outline" for a code without a row).
    static QString iconName(int codePoint);
    static void paint(QPainter &painter, int codePoint, const QRectF &box, const QColor &colour);
    static int rowCount() { return int(_iconMap().size()); }

private:
    static const QHash<int, const char *> &_iconMap();
};
