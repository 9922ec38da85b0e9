#pragma once

#include "modules/word_games/pages/small_game_frame.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

/// "单词接龙": the meaning of each word and a one-letter hint (its first letter, or from the second
/// question on at random the last letter of the word before); the player types the word.
class WordChainGamePage : public SmallGamePage {
    Q_OBJECT
public:
    struct _ChainQuestion {
        GameWord word;
        QString hint;
        QString answer;
    };

    class _WordChainGameWidget : public SmallGameView {
    public:
        static constexpr qint64 answerPauseMs = 1500;
        static constexpr qint64 completionDelayMs = 500;

        using StatsCallback = std::function<void(int answered, int correct)>;
        _WordChainGameWidget(const fw::ObservableList<GameWord> &words, bool isDarkMode, StatsCallback onStatsUpdate);
        ~_WordChainGameWidget() override;

        void _initializeGame() override;
        void _loadNextQuestion();
        void _submitAnswer();
        /// Whether `typed` answers `answer`: trimmed and lower-cased, nothing else folded.
        static bool isRightAnswer(const QString &typed, const QString &answer);

        const std::optional<_ChainQuestion> &currentQuestion() const { return _currentQuestion; }
        QLineEdit *answerInput() const { return _answerController; }
        QPushButton *submitButton() const { return m_submit; }
        /// The result line under the input after an answer, else "".
        QString resultText() const;
        bool isAnswered() const { return _isAnswered; }
        int answeredCount() const { return _answeredCount; }
        int correctCount() const { return _correctCount; }

    protected:
        /// Built again with what the player typed, the cursor where it was.
        void _restyle() override;

    private:
        void _updateStats();
        void _showCompletionDialog();
        /// Builds the current question with `typed` in its input: the answer stays shown during the
        /// pause, and a new question starts empty.
        void _render(const QString &typed);
        QWidget *_buildQuestionCard();
        QWidget *_buildAnswerInput();
        QWidget *_buildSubmitButton();

        StatsCallback onStatsUpdate;
        int _currentQuestionIndex = 0;
        std::optional<_ChainQuestion> _currentQuestion;
        QLineEdit *_answerController = nullptr;
        int _answeredCount = 0;
        int _correctCount = 0;
        bool _isAnswered = false;
        std::optional<bool> _isCorrect;
        QVBoxLayout *m_content = nullptr;
        QWidget *m_shown = nullptr;
        QPushButton *m_submit = nullptr;
        QLabel *m_result = nullptr;
    };

    explicit WordChainGamePage(QWidget *parent = nullptr);

    fw::Observable<int> answeredCount{ 0 };
    fw::Observable<int> correctCount{ 0 };

protected:
    QList<StatsChip> _buildStatsDisplay() override;
    SmallGameView *_createGameView(const fw::ObservableList<GameWord> &words, bool dark) override;
};
