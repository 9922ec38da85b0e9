#pragma once

#include <QColor>
#include <QString>

/// The theme colour of a wordbook category text (trimmed and lower-cased first); the rules are
/// tried in a fixed order, so "基础俄语" is not taken for the plain "俄语" colour. The empty text
/// has a colour too.
QColor mapThemeColor(const QString &category);
