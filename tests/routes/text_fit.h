#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

/// A text the learner sees (or reaches by scrolling): the widget showing it, the box it is drawn in
/// and the part of that box the widgets around it leave (both in `root`'s coordinates).
struct ShownText {
    const QWidget *widget = nullptr;
    QString text;
    QRect box;
    QRect visible;
    /// The scroll area's viewport the text scrolls in, or null.
    const QWidget *scroller = nullptr;
    /// The pixel size of the text's font.
    int pixelSize = 0;
    /// Artwork (an icon a widget paints) rather than text: nothing to read, but no text may run under it.
    bool artwork = false;
};

/// The visible texts under `root`: labels (QLabel), the kit's wrapped, elided texts and what
/// widgets paint (painted icons among them, as artwork).
QList<ShownText> shownTexts(QWidget *root, QStringList *faults = nullptr);

/// What does not fit under `root`, one line each: a label whose text needs more than the label (an
/// elided text counts as fitting at its line limit), a text cut by its widget or a widget around
/// it (a painted text by where it really runs, box or not; a scroll area's edge does not cut:
/// scrolling shows the rest), and two texts drawn on each other (content that scrolls under a text
/// outside its scroll area, a floating button say, is not drawn on it). A short label of one word
/// broken over lines, and a painted text run under an icon its widget paints, count too.
QStringList textFitFaults(QWidget *root);

/// The pixel sizes of the texts under `root`, by widget kind, name and text.
QHash<QString, QList<int>> textSizes(QWidget *root);
/// The texts whose size in `after` is not `before`'s times `ratio` (within a pixel of rounding per
/// step), one line each: a text that keeps a fixed size, or keeps the size it was built at.
QStringList textScaleFaults(
    const QHash<QString, QList<int>> &before, const QHash<QString, QList<int>> &after, qreal ratio);

} // namespace testsupport
