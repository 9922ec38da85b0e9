#pragma once

#include "design/icon_name.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class ListeningTrainingController;
class QLineEdit;
class QVBoxLayout;

/// The views of the dictation page besides the letter tiles. None holds training state: each
/// reads the controller it is given and rebuilds when the fields it shows change.

/// The head row of an answer card: its icon in a tinted square and its title, then a stretch, so
/// what is added to its row lines up at the right.
namespace ListeningCards {
QWidget *cardHeader(IconName icon, const QString &title, bool isDark);
}

/// The strip under the app bar: book, running accuracy, counter and a thin progress bar.
class CompactProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int preferredHeight = 40;
    CompactProgressBar(ListeningTrainingController *controller, bool isDark, QWidget *parent = nullptr);
    QString titleText() const;
    QString accuracyText() const;
    QString counterText() const;
    double barValue() const { return m_value; }

private:
    void _rebuild();
    QPointer<ListeningTrainingController> m_controller;
    bool m_dark;
    QVBoxLayout *m_column = nullptr;
    QString m_title, m_accuracy, m_counter;
    double m_value = 0;
};

/// The question: a big play button ("听音拼写"), the meaning ("意思拼写"), or the word's details.
class QuestionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentFadeMs = 300;
    static constexpr qreal contentFromScale = 0.98;
    /// The details' panel opens and closes over this long.
    static constexpr int detailsPanelMs = 300;

    QuestionCard(ListeningTrainingController *controller, bool isDark, QWidget *parent = nullptr);
    /// "audio", "meaning" or "details".
    QString contentKey() const { return m_key; }
    /// The content on show; null without a question.
    QWidget *content() const { return m_content; }

private:
    void _rebuild();
    void _fillContent(QVBoxLayout *column);
    QPointer<ListeningTrainingController> m_controller;
    bool m_dark;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QString m_key;
};

/// "拼写输入": the answer field, its clear button and the success row.
class AnswerInputCard : public QWidget {
    Q_OBJECT
public:
    AnswerInputCard(ListeningTrainingController *controller, bool isDark, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QWidget *clearButton() const { return m_clear; }
    bool showsSuccess() const;

protected:
    /// Enter in the field submits the answer and goes no further: the page's Enter, which goes
    /// on to the next question, is a key of its own.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _sync();
    QPointer<ListeningTrainingController> m_controller;
    bool m_dark;
    QLineEdit *m_field = nullptr;
    QWidget *m_clear = nullptr;
    QWidget *m_success = nullptr;
};

/// "再次重播", "跳过此题" and the main button ("检查答案" or "继续训练").
class ActionButtons : public QWidget {
    Q_OBJECT
public:
    /// The main button's glow moves to its new colour over this long.
    static constexpr int glowChangeMs = 300;

    ActionButtons(ListeningTrainingController *controller, bool isDark, QWidget *parent = nullptr);
    /// The button showing `label`; null when none.
    QWidget *button(const QString &label) const;

private:
    void _rebuild();
    QPointer<ListeningTrainingController> m_controller;
    bool m_dark;
    QVBoxLayout *m_column = nullptr;
    QColor m_glow;
};
