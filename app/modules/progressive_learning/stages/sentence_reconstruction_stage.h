#pragma once

#include "modules/progressive_learning/stages/progressive_stage_screen.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>

class QVariantAnimation;

/// A row of views laid out left to right with wrapping; with `onReorder` each child can be
/// dragged onto another after a 500 ms long press (our own mouse tracking on fw::Clock), which
/// calls `onReorder(dragged, target)`. A short tap still reaches the child. The row is marked so
/// that a chip drag never becomes a page swipe.
class ReorderableWrap : public QWidget {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;
    static constexpr int outlineMs = 200;

    ReorderableWrap(QList<QWidget *> children, std::function<void(int from, int to)> onReorder, int spacing = 6,
        int runSpacing = 6, QWidget *parent = nullptr);

    QList<QWidget *> items() const { return m_children; }
    bool isDragging() const { return m_dragFrom >= 0 && m_dragging; }
    int hoverTarget() const { return m_hover; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int layoutItems(int width, bool apply) const;
    int indexAt(QPoint pos) const;
    void endDrag(QPoint pos);

    QList<QWidget *> m_children;
    std::function<void(int, int)> m_onReorder;
    int m_spacing;
    int m_runSpacing;
    int m_pressed = -1;
    int m_dragFrom = -1;
    bool m_dragging = false;
    int m_hover = -1;
    quint64 m_pressGeneration = 0;
    QPoint m_pressPos;
    QWidget *m_ghost = nullptr;
    QPoint m_grabOffset;
    QVariantAnimation *m_outline = nullptr;
    qreal m_outlineStrength = 0;
};

/// The sentence stage: the translation of the word's example, its words shuffled; the learner
/// taps them into the answer area, may drag chips to reorder, checks, sees the right and wrong
/// places and goes on ("继续" hands the answer to the controller).
class SentenceReconstructionStage : public ProgressiveStageScreen {
    Q_OBJECT
public:
    explicit SentenceReconstructionStage(ProgressiveLearningController &controller, QWidget *parent = nullptr);

    const QStringList &selectedWords() const { return _selectedWords; }
    const QStringList &availableWords() const { return _availableWords; }
    bool isChecked() const { return _isChecked; }
    bool isCorrect() const { return _isCorrect; }

    void _selectWord(const QString &word, const QString &key);
    void _removeWord(int position);
    void _onReorder(int from, int to);
    void _handleButtonPress();
    void _showHintDrawer();
    /// The reorder rule on its own: the dragged word takes the target's position.
    static QStringList reordered(QStringList words, int from, int to);

protected:
    QWidget *buildContent(bool wide) override;

private:
    void _initializeData();
    void _checkAnswer();
    void _playCorrectFeedback();
    QWidget *_buildInstructionCard(bool isDark);
    QWidget *_buildAnswerArea(bool isDark);
    QWidget *_buildWordBank(bool isDark);
    QWidget *_buildCorrectAnswerHint();
    QWidget *_buildBottomButton(bool isDark);
    static QString keyOf(const QString &word, int position)
    {
        return word + QLatin1Char('-') + QString::number(position);
    }

    QStringList _selectedWords;
    QStringList _availableWords;
    QSet<QString> _usedWordKeys;
    QStringList _correctOrder;
    bool _isChecked = false;
    bool _isCorrect = false;
    const void *m_question = nullptr;
    double m_shake = 0;
    QWidget *m_answerArea = nullptr;
};
