#pragma once

#include "modules/text_check/models/text_check_models.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
#include <QPushButton>
class QVBoxLayout;
class ProgressSpinner;
class TextCheckController;

// The views of the text check. Each reads its controller's state when it is built and keeps
// none of its own, so the books reader's sheet can show the result cards for its own instance.

/// Title, the multi-line field bound to `textController`, the word counter and "清空".
class TextCheckInputCard : public QWidget {
    Q_OBJECT
public:
    explicit TextCheckInputCard(TextCheckController &controller, QWidget *parent = nullptr);
    QPlainTextEdit *field() const { return m_field; }
    QLabel *counter() const { return m_counter; }
    QWidget *clearButton() const { return m_clear; }

private:
    void _sync();

    QPointer<TextCheckController> m_controller;
    QPlainTextEdit *m_field = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_clear = nullptr;
};

/// The full-width check button: "开始语法分析", or a spinner and "正在智能分析..." while checking.
class TextCheckActionButtons : public QWidget {
    Q_OBJECT
public:
    explicit TextCheckActionButtons(TextCheckController &controller, QWidget *parent = nullptr);
    QPushButton *button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _sync();
    void _placeSpinner();

    QPointer<TextCheckController> m_controller;
    QPushButton *m_button = nullptr;
    ProgressSpinner *m_spinner = nullptr;
};

/// Overall score with its grade, and the grammar and spelling scores with their bars.
class TextCheckScoreCard : public QWidget {
    Q_OBJECT
public:
    explicit TextCheckScoreCard(const TextCheckController &controller, QWidget *parent = nullptr);
    /// "优秀", "良好", "中等", "及格" or "需要改进" for the unrounded score.
    static QString grade(double score);
};

/// Two tiles: the lengths of the grammar and the spelling list.
class TextCheckErrorStatisticsCard : public QWidget {
    Q_OBJECT
public:
    explicit TextCheckErrorStatisticsCard(const TextCheckController &controller, QWidget *parent = nullptr);
};

/// "总体评价" and the comment; not made when the comment is empty (see `shows`).
class TextCheckOverallCommentCard : public QWidget {
    Q_OBJECT
public:
    explicit TextCheckOverallCommentCard(const TextCheckController &controller, QWidget *parent = nullptr);
    static bool shows(const TextCheckData &data) { return !data.overallComment.isEmpty(); }
};

/// "智能修正": the corrected text as it came, with a copy button.
class TextCheckCorrectedTextCard : public QWidget {
    Q_OBJECT
public:
    explicit TextCheckCorrectedTextCard(const TextCheckController &controller, QWidget *parent = nullptr);
    QWidget *copyButton() const { return m_copy; }

private:
    QWidget *m_copy = nullptr;
};

/// Every error in server order (grammar first), or the all-clear.
class TextCheckErrorListCard : public QWidget {
    Q_OBJECT
public:
    explicit TextCheckErrorListCard(const TextCheckController &controller, QWidget *parent = nullptr);
    /// The chip of an error type: "语法错误", "拼写错误" or "其他".
    static QString typeLabel(const QString &errorType);
};

/// "改进建议": numbered suggestions; not made without any (see `shows`).
class TextCheckSuggestionsCard : public QWidget {
    Q_OBJECT
public:
    explicit TextCheckSuggestionsCard(const TextCheckController &controller, QWidget *parent = nullptr);
    static bool shows(const TextCheckData &data) { return !data.suggestions.isEmpty(); }
};

/// The result cards in their order, rebuilt whenever the result, its visibility or the theme
/// changes; empty while there is nothing to show.
class TextCheckResultCards : public QWidget {
    Q_OBJECT
public:
    explicit TextCheckResultCards(TextCheckController &controller, QWidget *parent = nullptr);
    bool hasResult() const;
    /// The cards shown, top to bottom.
    QList<QWidget *> cards() const;

Q_SIGNALS:
    void rebuilt();

private:
    void _rebuild();

    QPointer<TextCheckController> m_controller;
    QVBoxLayout *m_column = nullptr;
};

/// The wide layout's stand-in for the result: a faint chart icon and "输入文本开始分析".
class TextCheckEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit TextCheckEmptyState(QWidget *parent = nullptr);
};
