#pragma once

#include <QColor>
#include <QString>

class QLabel;

/// A word-wrapping label with its own pixel size (times the text scale, following a live change),
/// weight and text colour (the palette's, so it follows a later theme change only when set again).
QLabel *styledLabel(const QString &text, int px, bool bold, const QColor &colour);
