#pragma once

#include <QAbstractButton>
#include <QString>

/// One answer option of the listening and four-choice screens: the letter badge, the text and,
/// once answered, the result icon, drawn by its state. It reacts only while unanswered.
class StageOptionButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class State { unanswered, chosenRight, chosenWrong, right, other };

    /// The state of option `index` with `selected` chosen (-1: none) and `correct` right.
    static State stateFor(int index, int selected, int correct);
    static QString letterFor(int index) { return QString(QChar(65 + index)); }

    StageOptionButton(int index, QString text, State state, bool isDark, QWidget *parent = nullptr);

    State state() const { return m_state; }
    QString letter() const { return letterFor(m_index); }
    QString optionText() const { return m_text; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRect textRect(int width) const;

    int m_index;
    QString m_text;
    State m_state;
    bool m_dark;
};
