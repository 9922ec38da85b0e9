#pragma once

#include <QSize>
#include <QSizePolicy>
#include <QWidget>

/// Boxes that hold text keep their least size and grow to what their layout needs at the text
/// scale: a fixed size cuts the text at the larger steps.
namespace GrowWithText {

/// At least `least` both ways, as large as the content needs.
inline void size(QWidget *box, QSize least)
{
    box->setMinimumSize(least);
    box->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

/// At least `least` high, as high as the content needs; the width is the layout's.
inline void height(QWidget *box, int least)
{
    box->setMinimumHeight(least);
    box->setMaximumHeight(QWIDGETSIZE_MAX);
    box->setSizePolicy(box->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

/// At least `leastHeight` high and as large as `box`'s own layout needs, for a widget whose size
/// hint knows nothing of the children its layout holds (a QPushButton used as a frame): the least
/// size follows the layout whenever the layout asks for room again (a new text scale).
void sizeOfLayout(QWidget *box, int leastHeight);

} // namespace GrowWithText
