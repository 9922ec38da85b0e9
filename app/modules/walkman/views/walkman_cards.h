#pragma once

#include "widgets/rounded_panel.h"

#include <QPointer>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class WalkmanController;

/// The current word: the hint chip, the word, its pronunciation, translation and example. Fades
/// out, keeping its place, while the settings hide word details; empty without a current word.
class WordInfo : public RoundedPanel {
    Q_OBJECT
public:
    WordInfo(bool large, std::function<void()> onTap, QWidget *parent = nullptr);

    QString shownWord() const;
    bool hasExample() const;
    bool hasPronunciation() const;
    qreal targetOpacity() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _rebuild();

    QPointer<WalkmanController> m_controller;
    bool m_large;
    bool m_dark;
    std::function<void()> m_onTap;
    QVBoxLayout *m_column = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QLabel *m_word = nullptr;
    QLabel *m_pronunciation = nullptr;
    QWidget *m_example = nullptr;
};

/// The play position ("3 / 20" with a bar) and, with more than one repetition, the repetition.
class WalkmanProgress : public RoundedPanel {
    Q_OBJECT
public:
    explicit WalkmanProgress(bool large, QWidget *parent = nullptr);

    QString positionText() const;
    /// The bar's share, 0 to 1.
    qreal barValue() const { return m_value; }
    /// The repetition text, empty while the row is hidden.
    QString repeatText() const;

private:
    void _refresh();

    QPointer<WalkmanController> m_controller;
    bool m_large;
    bool m_dark;
    qreal m_value = 0;
    QLabel *m_position = nullptr;
    QWidget *m_bar = nullptr;
    QWidget *m_repeatRow = nullptr;
    QLabel *m_repeat = nullptr;
};
