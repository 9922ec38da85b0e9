#pragma once

#include "design/icon_name.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

/// The building blocks every progressive stage screen shares: the stage card frame, the stage
/// label chip, the word header card and the expandable explanation.
class WordDetailStageWidgets {
public:
    /// A full-width rounded card around `child`, light or dark, with the standard or emphasis shadow.
    static QWidget *buildProgressiveCard(
        QWidget *child, bool isDark, bool emphasis = false, QMargins padding = QMargins(24, 24, 24, 24));
    static QWidget *buildStageLabel(const QString &text);
    /// The word (tappable), its stress and handwriting row and a play button, under "单词学习".
    static QWidget *buildWordHeader(
        bool isDark, std::function<void()> onPlay, std::function<void(const QString &)> onWordTap, const QString &word);
    static QWidget *buildExpandableInfoSection(const QString &text);
    /// A card title row: the icon on a tinted badge, the title, an optional trailing control.
    static QWidget *buildCardTitleRow(IconName icon, bool isDark, const QString &title,
        std::optional<QColor> iconColor = std::nullopt, QWidget *trailing = nullptr);
    /// The handwriting family ("MarckScript", falling back to the bundled handwriting face).
    static QString handwritingFamily();
    /// A round play button with the primary gradient and a white speaker.
    static QWidget *buildPlayButton(int size, std::function<void()> onTap);

    /// `text` with zero-width break chances inside runs longer than `run` characters, so a label
    /// with word wrap can break a very long word instead of running off the card.
    static QString breakable(const QString &text, int run = 16);
    /// Lets every view of `column` take the column's width however wide its content asks to be,
    /// so one long word cannot widen the whole scrolling page.
    static void containWidth(QLayout *column);

    /// The explanation cut: whole up to 100 UTF-16 units, else the first 100 and "...".
    static QString collapsedText(const QString &text);
};
