#pragma once

#include "design/icon_name.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

class QVariantAnimation;

/// One answer option of the listening and four-choice screens: the letter badge, the text and,
/// once answered, the result icon, drawn by its state. It reacts only while unanswered. A state
/// change blends the old look into the new one over `transitionMs`.
class StageOptionButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class State { unanswered, chosenRight, chosenWrong, right, other };
    static constexpr int transitionMs = 200;

    /// The state of option `index` with `selected` chosen (-1: none) and `correct` right.
    static State stateFor(int index, int selected, int correct);
    static QString letterFor(int index) { return QString(QChar(65 + index)); }

    StageOptionButton(int index, QString text, State state, bool isDark, QWidget *parent = nullptr);

    State state() const { return m_state; }
    /// Moves to `state`, blending from the current look.
    void setState(State state);
    /// Whether the blend into the current state still runs.
    bool isTransitioning() const;
    QString letter() const { return letterFor(m_index); }
    QString optionText() const { return m_text; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct Look {
        QColor background;
        QColor border;
        QColor text;
        QColor badge;
        QColor letter;
        qreal borderWidth = 1.5;
        IconName icon;
        QColor iconColour;
        bool glow = false;
    };
    Look lookOf(State state) const;
    QRect textRect(int width) const;
    void applyState();

    int m_index;
    QString m_text;
    State m_state;
    State m_from;
    bool m_dark;
    qreal m_progress = 1;
    QVariantAnimation *m_transition = nullptr;
};
