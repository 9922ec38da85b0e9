#pragma once

#include "design/icons.h"

#include <QString>

/// The icon of a milestone's icon name; a trophy for any other.
inline IconName milestoneIcon(const QString &iconName)
{
    if (iconName == QLatin1String("local_fire_department"))
        return Icons::local_fire_department;
    if (iconName == QLatin1String("library_books"))
        return Icons::library_books;
    if (iconName == QLatin1String("star"))
        return Icons::star;
    return Icons::emoji_events;
}
