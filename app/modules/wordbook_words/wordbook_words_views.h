#pragma once

#include "base/bean/reroror_word_dto.h"

#include <QWidget>

#include <functional>

class QLabel;

/// "初级", "中级" or "高级" for easy/medium/hard (or the Chinese labels) in any letter case;
/// anything else unchanged.
QString wordbookDifficultyText(const QString &difficulty);

/// One word of the word list: the word (opens the lookup sheet), its play button, translation,
/// chips, example box and tags; a tap elsewhere starts the quick review on this word.
class WordItemCard : public QWidget {
    Q_OBJECT
public:
    WordItemCard(RerororWordDto word, bool isPlaying, std::function<void()> onPlay, std::function<void()> onWordTap,
        std::function<void()> onExamplePlay, std::function<void()> onTap, QWidget *parent = nullptr);

    const RerororWordDto &word() const { return m_word; }
    bool isPlaying() const { return m_isPlaying; }
    bool hasExampleBox() const { return m_exampleBox != nullptr; }
    void tap();
    void tapPlay();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    RerororWordDto m_word;
    bool m_isPlaying;
    std::function<void()> m_onPlay;
    std::function<void()> m_onTap;
    QWidget *m_exampleBox = nullptr;
};

/// The book's header: icon tile, title, word count and difficulty chip.
class WordbookInfoHeader : public QWidget {
    Q_OBJECT
public:
    explicit WordbookInfoHeader(WordbookInfoDto wordbookInfo, QWidget *parent = nullptr);
    QString difficultyLabel() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_difficulty;
};

/// A small chip; `fill` true draws white text on the colour.
QWidget *wordbookChip(const QString &text, const QColor &colour, bool fill, qreal size = 12);
/// A label in the app font.
QLabel *wordbookLabel(const QString &text, qreal size, int weight, const QColor &colour);
