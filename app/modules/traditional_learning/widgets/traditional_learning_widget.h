#pragma once

#include "base/model/learning_words_response.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

/// The body of the traditional question page: the question card (language tag, speaker,
/// prompt, pronunciation and stress), the lettered options and the bottom bar with "上一个" and
/// the confirm button. It holds no learning state; taps go to the given actions.
class TraditionalLearningWidget : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QString prompt;
        QString language;
        std::optional<QString> pronunciation;
        std::optional<QString> answerWord;
        QList<LearningOption> options;
        std::optional<int> selectedIndex;
        bool canGoBack = false;
        std::function<void(int)> onOptionTap;
        std::function<void()> onPrevious;
        std::function<void()> onPlay;
        std::function<void()> onConfirm;
    };

    explicit TraditionalLearningWidget(Params params, QWidget *parent = nullptr);

    /// Large layout: a tablet or desktop width and a window wider than tall.
    static bool usesLargeLayout(QSize window);
    bool isLarge() const { return m_large; }
    /// "A", "B", ... for the option at `index`.
    static QString optionLetter(int index);
    QString confirmText() const;
    /// The prompt's size for the question card's inner width: 16 below 300, else 20.
    static qreal promptFontSize(int availableWidth) { return availableWidth < 300 ? 16 : 20; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _rebuild();
    QWidget *_buildQuestionSection();
    QWidget *_buildOptionsSection();
    QWidget *_buildBottomButton();

    Params m_params;
    bool m_large = false;
    bool m_built = false;
    QWidget *m_content = nullptr;
    QWidget *m_card = nullptr;
    QLabel *m_prompt = nullptr;
};
