/*
 * Runs a quiz in which the player types the word that fits a translation and a one-letter hint,
 * with the score shown on the surrounding page. _initializeGame() resets the counters and loads
 * the first question. An accepted answer is judged, counted and left on screen for a pause, then a
 * timer moves the index on, until the words run out and the completion dialog follows. The view
 * rebuilds its widgets from its state members in _render(), so that state must be set before the
 * call. Counts reach the page through a callback that fills the observables behind the stats
 * chips.
 */
#include "modules/word_games/pages/word_chain_game_page.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_style.h"
#include "modules/word_games/word_games_controller.h"
#include "widgets/loading_animation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using ChainWidget = WordChainGamePage::_WordChainGameWidget;

QWidget *chainSection(IconName icon, const QString &text, const QColor &colour, bool dark)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new GameUi::IconView(icon, 18, colour));
    row->addWidget(GameUi::label(text, 14, QFont::DemiBold, DesignTokens::secondaryText(dark)));
    row->addStretch(1);
    return box;
}

} // namespace

ChainWidget::_WordChainGameWidget(
    const fw::ObservableList<GameWord> &words, bool isDarkMode, StatsCallback onStatsUpdate)
    : SmallGameView(words, isDarkMode), onStatsUpdate(std::move(onStatsUpdate))
{
    setObjectName(QStringLiteral("wordChainGame"));
    m_content = GameUi::scrollingColumn(this);
    // No question exists yet, so this shows the loading animation until _initializeGame() loads
    // one.
    _render(QString());
}

ChainWidget::~_WordChainGameWidget() = default;

bool ChainWidget::isRightAnswer(const QString &typed, const QString &answer)
{
    // Typing " Дом " matches "дом", since outer spaces and case are dropped; a space inside the
    // word still counts as a difference.
    return typed.trimmed().toLower() == answer.toLower();
}

void ChainWidget::_initializeGame()
{
    beginGame();
    _currentQuestionIndex = 0;
    _answeredCount = 0;
    _correctCount = 0;
    _updateStats();
    _loadNextQuestion();
}

void ChainWidget::_loadNextQuestion()
{
    // An empty word list ends here at once. After the last word the answered question stays on
    // screen behind the dialog, and _isAnswered keeps it from being submitted again.
    if (_currentQuestionIndex >= wordCount()) {
        _showCompletionDialog();
        return;
    }
    const GameWord &word = wordAt(_currentQuestionIndex);
    const bool ownFirstLetter = m_random.nextInt(2) == 1;
    _ChainQuestion question{ word, QString(), word.word };
    // The first question has no word before it, so it takes its own first letter whatever was
    // drawn. With the words "дом" and "кот", the second question hints either "к" or "м"; the
    // answer is "кот" in both cases.
    if (ownFirstLetter || _currentQuestionIndex == 0) {
        question.hint = QStringLiteral("首字母: ") + word.word.left(1);
    } else {
        const QString previous = wordAt(_currentQuestionIndex - 1).word;
        question.hint = QStringLiteral("前一个单词尾字母: ") + previous.right(1);
    }
    _currentQuestion = question;
    // Both flags are cleared before _render(), because the builders read them to choose colours,
    // the enabled state and the result line.
    _isAnswered = false;
    _isCorrect.reset();
    _render(QString());
}

void ChainWidget::_submitAnswer()
{
    // Enter and the button both end up here. The _isAnswered check stops a second submit during
    // the pause, which would count the question twice and start a second timer that skips a word.
    if (!_currentQuestion || _isAnswered || !_answerController)
        return;
    const QString typed = _answerController->text();
    // A blank input is ignored rather than counted as wrong, and the question stays open.
    if (typed.trimmed().isEmpty())
        return;
    const bool right = isRightAnswer(typed, _currentQuestion->answer);
    _isAnswered = true;
    _isCorrect = right;
    if (right)
        ++_correctCount;
    ++_answeredCount;
    _updateStats();
    // The input is replaced by this render, so the typed text is handed over to remain visible
    // beside the result.
    _render(typed);
    // The view can be destroyed during the pause; the QPointer is then null and the callback does
    // nothing.
    QPointer<_WordChainGameWidget> self(this);
    after(answerPauseMs, [self] {
        if (!self)
            return;
        ++self->_currentQuestionIndex;
        self->_loadNextQuestion();
    });
}

void ChainWidget::_updateStats()
{
    if (onStatsUpdate)
        onStatsUpdate(_answeredCount, _correctCount);
}

void ChainWidget::_showCompletionDialog()
{
    // The time is read before the dialog's own 500 ms delay, so that delay is not part of it,
    // while the pause after the last answer is.
    const QString elapsed = SmallGameFormat::elapsedForDialog(nowMs() - _startTime);
    showCompletion(completionDelayMs, QStringLiteral("🎉 游戏完成！"),
        { QStringLiteral("完成题目: %1").arg(_answeredCount), QStringLiteral("正确数: %1").arg(_correctCount),
            QStringLiteral("准确率: %1%").arg(SmallGameFormat::accuracy(_correctCount, _answeredCount)),
            QStringLiteral("用时: ") + elapsed });
}

QString ChainWidget::resultText() const
{
    // m_result exists only while an answered question is shown.
    return m_result ? m_result->text() : QString();
}

void ChainWidget::_render(const QString &typed)
{
    // _render() can run inside a signal of the old page's own input or button, so that page is
    // deleted later instead of at once. Leaving the layout does not hide a widget, hence the
    // explicit hide().
    if (m_shown) {
        m_content->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
    }
    // These point into the page being discarded. Clearing them keeps them from dangling when the
    // loading branch returns without building new ones.
    _answerController = nullptr;
    m_submit = nullptr;
    m_result = nullptr;
    auto *page = new QWidget;
    m_shown = page;
    m_content->addWidget(page);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!_currentQuestion) {
        col->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::medium), 0, Qt::AlignCenter);
        return;
    }
    col->addWidget(_buildQuestionCard());
    col->addSpacing(32);
    col->addWidget(_buildAnswerInput());
    col->addSpacing(24);
    col->addWidget(_buildSubmitButton());
    col->addStretch(1);
    // _buildAnswerInput() has set the pointer by now, so this must come after the builders.
    _answerController->setText(typed);
    if (!_isAnswered)
        _answerController->setFocus();
}

void ChainWidget::_restyle()
{
    if (!_answerController) {
        _render(QString());
        return;
    }
    // Text and cursor are read first, since _render() replaces the line edit. Its setText() puts
    // the cursor at the end, so the old position is set again afterwards.
    const QString typed = _answerController->text();
    const int cursor = _answerController->cursorPosition();
    _render(typed);
    _answerController->setCursorPosition(cursor);
}

QWidget *ChainWidget::_buildQuestionCard()
{
    const QColor text = DesignTokens::mainText(isDarkMode);
    const QColor primary = DesignTokens::primary();
    auto *card = new GameUi::Card;
    card->setLook(DesignTokens::cardColor(isDarkMode), DesignTokens::getThemeBorderColor(isDarkMode), 1, 16);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 16, 20, 20);
    col->setSpacing(10);
    col->addWidget(chainSection(Icons::info_outline, QStringLiteral("提示"), primary, isDarkMode));
    auto *hintBox = new GameUi::Card;
    hintBox->setLook(WordGamesStyle::withAlpha(primary, 0.1), Qt::transparent, 0, 12);
    auto *hintCol = new QVBoxLayout(hintBox);
    hintCol->setContentsMargins(12, 10, 12, 10);
    QLabel *hint = GameUi::label(_currentQuestion->hint, 22, QFont::Bold, primary);
    hint->setObjectName(QStringLiteral("chainHint"));
    hint->setAlignment(Qt::AlignCenter);
    hintCol->addWidget(hint);
    col->addWidget(hintBox);
    col->addWidget(chainSection(Icons::translate, QStringLiteral("中文意思"), primary, isDarkMode));
    QLabel *meaning = GameUi::label(_currentQuestion->word.translation, 24, QFont::Bold, text);
    meaning->setObjectName(QStringLiteral("chainMeaning"));
    meaning->setAlignment(Qt::AlignCenter);
    meaning->setWordWrap(true);
    col->addWidget(meaning);
    return card;
}

QWidget *ChainWidget::_buildAnswerInput()
{
    QColor accent = DesignTokens::primary();
    // The accent colours the frame, the section icon and the result line: primary while open,
    // green or red once answered.
    if (_isAnswered)
        accent = _isCorrect.value_or(false) ? WordGamesStyle::green() : WordGamesStyle::red();
    auto *card = new GameUi::Card;
    card->setLook(DesignTokens::cardColor(isDarkMode), accent, 1.5, 16);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 16, 20, 20);
    col->setSpacing(10);
    col->addWidget(chainSection(Icons::edit, QStringLiteral("请输入俄语单词"), accent, isDarkMode));
    _answerController = new QLineEdit;
    _answerController->setObjectName(QStringLiteral("chainAnswer"));
    _answerController->setPlaceholderText(QStringLiteral("输入单词..."));
    _answerController->setFont(AppFont::font(22));
    // After an answer the text stays readable but can no longer be edited or sent with Enter.
    _answerController->setEnabled(!_isAnswered);
    _answerController->setStyleSheet(
        QStringLiteral("QLineEdit { border: 2px solid %1; border-radius: 10px; padding: 6px 10px; "
                       "color: %2; background: transparent; }")
            .arg(accent.name(), DesignTokens::mainText(isDarkMode).name()));
    connect(_answerController, &QLineEdit::returnPressed, this, [this] { _submitAnswer(); });
    col->addWidget(_answerController);
    if (_isAnswered) {
        const bool right = _isCorrect.value_or(false);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new GameUi::IconView(right ? Icons::check_circle : Icons::cancel, 20, accent));
        m_result = GameUi::label((right ? QStringLiteral("正确！答案是: ") : QStringLiteral("错误，正确答案是: "))
                + _currentQuestion->answer,
            15, QFont::DemiBold, accent);
        m_result->setObjectName(QStringLiteral("chainResult"));
        row->addWidget(m_result, 1);
        col->addLayout(row);
    }
    return card;
}

QWidget *ChainWidget::_buildSubmitButton()
{
    // The button never moves the game on; during the pause it is disabled and only announces the
    // next question, which the timer loads.
    m_submit = new QPushButton(_isAnswered ? QStringLiteral("下一题...") : QStringLiteral("提交答案"));
    m_submit->setObjectName(QStringLiteral("chainSubmit"));
    m_submit->setEnabled(!_isAnswered);
    m_submit->setMinimumHeight(48);
    m_submit->setFont(AppFont::font(16, QFont::Bold));
    m_submit->setCursor(Qt::PointingHandCursor);
    // The markers are filled by number, not by where they stand: %1 is the background, %2 the
    // disabled background and %3 the text colour.
    m_submit->setStyleSheet(
        QStringLiteral("QPushButton { color: %3; background: %1; border: none; border-radius: 12px; }"
                       "QPushButton:disabled { background: %2; }")
            .arg(DesignTokens::primary().name(), WordGamesStyle::grey().name(), WordGamesStyle::white().name()));
    connect(m_submit, &QPushButton::clicked, this, [this] { _submitAnswer(); });
    return m_submit;
}

// ---- the page -----------------------------------------------------------------------------------

WordChainGamePage::WordChainGamePage(QWidget *parent) : SmallGamePage(QStringLiteral("单词接龙"), parent)
{
    setObjectName(QStringLiteral("WordChainGamePage"));
    // Called from this constructor because virtual calls reach this class's overrides only once
    // the base constructor has finished.
    _build();
}

QList<StatsChip> WordChainGamePage::_buildStatsDisplay()
{
    // The lambdas outlive this call, so they hold the controller weakly and show a total of 0 if
    // it is gone. The notifiers listed with a chip are those of the counts its text is made from.
    QPointer<WordGamesController> c = controller;
    return {
        { Icons::check_circle_outline, DesignTokens::primary(),
            [this, c] { return QStringLiteral("%1/%2").arg(answeredCount()).arg(c ? c->gameWords.size() : 0); },
            { answeredCount.notifier() } },
        { Icons::star, WordGamesStyle::amber(), [this] { return QString::number(correctCount()); },
            { correctCount.notifier() } },
        { Icons::trending_up, WordGamesStyle::green(),
            [this] { return QStringLiteral("%1%").arg(SmallGameFormat::accuracy(correctCount(), answeredCount())); },
            { correctCount.notifier(), answeredCount.notifier() } },
    };
}

SmallGameView *WordChainGamePage::_createGameView(const fw::ObservableList<GameWord> &words, bool dark)
{
    // The view knows nothing of the page; this callback copies its counts into the observables
    // that the chips read.
    return new _WordChainGameWidget(words, dark, [this](int answered, int correct) {
        answeredCount.set(answered);
        correctCount.set(correct);
    });
}
