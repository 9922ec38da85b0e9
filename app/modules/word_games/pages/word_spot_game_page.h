#pragma once

#include "modules/word_games/pages/small_game_frame.h"
#include "modules/word_games/views/element_look_blend.h"

#include <optional>

class QVBoxLayout;

/// "单词找茬": the meaning of each word and four spellings, the word and three misspellings that
/// shift one letter by one code point; the player taps a misspelling. The page shows a clock.
class WordSpotGamePage : public SmallGamePage {
    Q_OBJECT
public:
    struct _SpotQuestion {
        QStringList options;
        QList<int> wrongIndices;
        QString translation;
    };

    class _WordSpotGameWidget : public SmallGameView {
    public:
        static constexpr qint64 answerPauseMs = 1500;
        static constexpr qint64 completionDelayMs = 500;
        static constexpr qint64 tickMs = 1000;
        /// Draws of misspellings for one question at most; a word has at least four different ones
        /// when it has a letter, so the bound is only ever reached by a word without letters.
        static constexpr int maxDraws = 200;

        using StatsCallback = std::function<void(
            int answered, int correct, const fw::Observable<qint64> &currentTime, qint64 startTime)>;
        _WordSpotGameWidget(const fw::ObservableList<GameWord> &words, bool isDarkMode, StatsCallback onStatsUpdate);

        void _initializeGame() override;
        void _startTimeUpdate();
        void _loadNextQuestion();
        /// One misspelling of `word`: one letter shifted one code point up or down (two as well
        /// for a word of one letter); `word` itself when it has no letter.
        QString _generateWrongWord(const QString &word);
        void _selectAnswer(int index);
        /// 1–4 or A–D picks the row of that number or letter.
        bool _handleKey(QKeyEvent *event) override;

        const std::optional<_SpotQuestion> &currentQuestion() const { return _currentQuestion; }
        std::optional<int> selectedIndex() const { return _selectedIndex; }
        bool isAnswered() const { return _isAnswered; }
        int answeredCount() const { return _answeredCount; }
        int correctCount() const { return _correctCount; }
        int currentQuestionIndex() const { return _currentQuestionIndex; }
        /// The option rows in shown order.
        QList<QWidget *> optionRows() const { return m_rows; }
        /// How option row `index` is drawn now (colours and size blend to the answer).
        ElementLook rowLook(int index) const;
        /// The spelling row `index` shows.
        QString rowText(int index) const;

        fw::Observable<qint64> _currentTime{ 0 };

    protected:
        void _clockShifted() override;
        void _restyle() override { _render(false); }

    private:
        void _updateStats();
        void _showCompletionDialog();
        /// Builds the current question; an answered one's rows blend to the answer when
        /// `animated`, else show it at once.
        void _render(bool animated = true);
        void _tick(quint64 generation);

        StatsCallback onStatsUpdate;
        int _currentQuestionIndex = 0;
        std::optional<_SpotQuestion> _currentQuestion;
        int _answeredCount = 0;
        int _correctCount = 0;
        std::optional<int> _selectedIndex;
        bool _isAnswered = false;
        quint64 m_tickerGeneration = 0;
        QVBoxLayout *m_content = nullptr;
        QWidget *m_shown = nullptr;
        QList<QWidget *> m_rows;
    };

    explicit WordSpotGamePage(QWidget *parent = nullptr);

    fw::Observable<int> answeredCount{ 0 };
    fw::Observable<int> correctCount{ 0 };
    fw::Observable<std::optional<qint64>> currentTime;
    fw::Observable<std::optional<qint64>> startTime;

protected:
    QList<StatsChip> _buildStatsDisplay() override;
    SmallGameView *_createGameView(const fw::ObservableList<GameWord> &words, bool dark) override;
};
