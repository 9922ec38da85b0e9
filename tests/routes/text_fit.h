#pragma once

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
};

/// The visible texts under `root`: labels (QLabel) and the kit's wrapped, elided texts.
QList<ShownText> shownTexts(QWidget *root, QStringList *faults = nullptr);

/// What does not fit under `root`, one line each: a text whose needed size exceeds its widget (an
/// elided text counts as fitting at its line limit), a text cut by a widget around it (a scroll
/// area's edge does not cut: scrolling shows the rest), and two texts drawn on each other (content
/// that scrolls under a text outside its scroll area, a floating button say, is not drawn on it).
QStringList textFitFaults(QWidget *root);

} // namespace testsupport
