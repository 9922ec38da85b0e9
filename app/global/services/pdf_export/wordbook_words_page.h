#pragma once

#include "base/bean/reroror_word_dto.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>

/// One page of a wordbook export: up to six words on a white 595 × 842 sheet with logo
/// watermarks. Entries are numbered on from `firstIndex` + 1; a block that runs past the bottom
/// margin is cut off there.
class WordbookPdfWordsPage : public QWidget {
    Q_OBJECT
public:
    WordbookPdfWordsPage(int firstIndex, QList<RerororWordDto> words, QWidget *parent = nullptr);

    /// One line of a word's block.
    struct Line {
        QString text;
        QFont font;
        QColor colour;
        /// Space above the line.
        qreal gapBefore = 0;
    };
    /// The lines of the word at `position` on this page.
    static QList<Line> blockFor(int number, const RerororWordDto &word);

    /// Every text line of the page in drawing order.
    QStringList textLines() const;
    int firstIndex() const { return m_firstIndex; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintWatermarks(QPainter &p) const;

    int m_firstIndex;
    QList<QList<Line>> m_blocks;
};
