#include "modules/word_games/pages/word_spot_game_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/clock.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_style.h"
#include "modules/word_games/word_games_controller.h"
#include "widgets/loading_animation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using SpotWidget = WordSpotGamePage::_WordSpotGameWidget;

QWidget *spotSection(IconName icon, const QString &text, qreal px, bool bold, bool dark)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new GameUi::IconView(icon, int(px) + 4, DesignTokens::primary()));
    row->addWidget(GameUi::label(text, px, bold ? QFont::Bold : QFont::DemiBold,
        bold ? DesignTokens::mainText(dark) : DesignTokens::secondaryText(dark)));
    row->addStretch(1);
    return box;
}

} // namespace

SpotWidget::_WordSpotGameWidget(const fw::ObservableList<GameWord> &words, bool isDarkMode, StatsCallback onStatsUpdate)
    : SmallGameView(words, isDarkMode), onStatsUpdate(std::move(onStatsUpdate))
{
    setObjectName(QStringLiteral("wordSpotGame"));
    m_content = GameUi::scrollingColumn(this);
    _render();
}

void SpotWidget::_initializeGame()
{
    _startTime = nowMs();
    _currentQuestionIndex = 0;
    _answeredCount = 0;
    _correctCount = 0;
    _currentTime.set(nowMs());
    _updateStats();
    _loadNextQuestion();
    if (m_tickerGeneration == 0)
        _startTimeUpdate();
}

void SpotWidget::_startTimeUpdate()
{
    const quint64 generation = ++m_tickerGeneration;
    QPointer<_WordSpotGameWidget> self(this);
    after(tickMs, [self, generation] {
        if (self)
            self->_tick(generation);
    });
}

void SpotWidget::_tick(quint64 generation)
{
    if (generation != m_tickerGeneration)
        return;
    _currentTime.set(nowMs());
    QPointer<_WordSpotGameWidget> self(this);
    after(tickMs, [self, generation] {
        if (self)
            self->_tick(generation);
    });
}

QString SpotWidget::_generateWrongWord(const QString &word)
{
    QList<int> letters;
    for (int i = 0; i < word.size(); ++i)
        if (word.at(i).isLetter())
            letters << i;
    if (letters.isEmpty())
        return word;
    const int position = letters.at(m_random.nextInt(int(letters.size())));
    // A lone letter has only two neighbours one step away; two steps give it four.
    static const int steps[] = { 1, -1, 2, -2 };
    const int step = steps[m_random.nextInt(letters.size() == 1 ? 4 : 2)];
    QString wrong = word;
    wrong[position] = QChar(char16_t(word.at(position).unicode() + step));
    return wrong;
}

void SpotWidget::_loadNextQuestion()
{
    while (_currentQuestionIndex < wordCount()) {
        const GameWord &word = wordAt(_currentQuestionIndex);
        const QString w = word.word;
        QStringList wrong;
        for (int draw = 0; draw < maxDraws && wrong.size() < 3; ++draw) {
            const QString candidate = _generateWrongWord(w);
            if (candidate != w && !wrong.contains(candidate))
                wrong << candidate;
        }
        if (wrong.size() < 3) {
            // A word without letters has no misspelling to find.
            ++_currentQuestionIndex;
            continue;
        }
        QStringList options{ w };
        options << wrong;
        shuffleWith(options, m_random);
        _SpotQuestion question{ options, {}, word.translation };
        for (int i = 0; i < options.size(); ++i)
            if (options[i] != w)
                question.wrongIndices << i;
        _currentQuestion = question;
        _selectedIndex.reset();
        _isAnswered = false;
        _render();
        return;
    }
    _showCompletionDialog();
}

void SpotWidget::_selectAnswer(int index)
{
    if (_isAnswered || !_currentQuestion || index < 0 || index >= _currentQuestion->options.size())
        return;
    _selectedIndex = index;
    _isAnswered = true;
    if (_currentQuestion->wrongIndices.contains(index))
        ++_correctCount;
    ++_answeredCount;
    _updateStats();
    _render();
    QPointer<_WordSpotGameWidget> self(this);
    after(answerPauseMs, [self] {
        if (!self)
            return;
        ++self->_currentQuestionIndex;
        self->_loadNextQuestion();
    });
}

void SpotWidget::_updateStats()
{
    if (onStatsUpdate)
        onStatsUpdate(_answeredCount, _correctCount, _currentTime, _startTime);
}

void SpotWidget::_showCompletionDialog()
{
    const QString elapsed = SmallGameFormat::elapsedForDialog(nowMs() - _startTime);
    showCompletion(completionDelayMs, QStringLiteral("🎉 游戏完成！"),
        { QStringLiteral("完成题目: %1").arg(_answeredCount), QStringLiteral("正确数: %1").arg(_correctCount),
            QStringLiteral("准确率: %1%").arg(SmallGameFormat::accuracy(_correctCount, _answeredCount)),
            QStringLiteral("用时: ") + elapsed });
}

void SpotWidget::_render()
{
    if (m_shown) {
        m_content->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_rows.clear();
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
    const QColor text = DesignTokens::mainText(isDarkMode);
    auto *card = new GameUi::Card;
    card->setLook(DesignTokens::cardColor(isDarkMode), DesignTokens::getThemeBorderColor(isDarkMode), 1, 16);
    auto *cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(20, 16, 20, 20);
    cardCol->setSpacing(10);
    cardCol->addWidget(spotSection(Icons::search, QStringLiteral("找出错误的单词"), 20, true, isDarkMode));
    cardCol->addWidget(spotSection(Icons::translate, QStringLiteral("中文意思"), 14, false, isDarkMode));
    QLabel *meaning = GameUi::label(_currentQuestion->translation, 24, QFont::Bold, text);
    meaning->setObjectName(QStringLiteral("spotMeaning"));
    meaning->setAlignment(Qt::AlignCenter);
    meaning->setWordWrap(true);
    cardCol->addWidget(meaning);
    col->addWidget(card);
    col->addSpacing(32);

    for (int i = 0; i < _currentQuestion->options.size(); ++i) {
        const bool wrong = _currentQuestion->wrongIndices.contains(i);
        QColor fill = DesignTokens::cardColor(isDarkMode);
        QColor border = DesignTokens::getThemeBorderColor(isDarkMode);
        QColor rowText = text;
        if (_isAnswered) {
            const QColor mark = wrong ? WordGamesStyle::red() : WordGamesStyle::green();
            fill = WordGamesStyle::withAlpha(mark, 0.15);
            border = mark;
            rowText = mark;
        }
        auto *row = new GameUi::Card;
        row->setObjectName(QStringLiteral("spotOption"));
        row->setCursor(Qt::PointingHandCursor);
        row->setLook(fill, border, _isAnswered && _selectedIndex == i ? 3 : 1.5, 14);
        row->onTap = [this, i] { _selectAnswer(i); };
        auto *r = new QHBoxLayout(row);
        r->setContentsMargins(12, 10, 16, 10);
        r->setSpacing(14);
        auto *badge = new GameUi::Card;
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setFixedSize(48, 48);
        auto *badgeLayout = new QVBoxLayout(badge);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        if (_isAnswered) {
            const QColor mark = wrong ? WordGamesStyle::red() : WordGamesStyle::green();
            badge->setLook(mark, Qt::transparent, 0, 24);
            badgeLayout->addWidget(
                new GameUi::IconView(wrong ? Icons::close : Icons::check, 26, WordGamesStyle::white()), 0,
                Qt::AlignCenter);
        } else {
            badge->setLook(WordGamesStyle::withAlpha(DesignTokens::primary(), 0.12), Qt::transparent, 0, 24);
            QLabel *letter = GameUi::label(QString(QChar(u'A' + i)), 18, QFont::Bold, DesignTokens::primary());
            letter->setAlignment(Qt::AlignCenter);
            badgeLayout->addWidget(letter);
        }
        r->addWidget(badge);
        QLabel *option = GameUi::label(_currentQuestion->options[i], 22, QFont::Bold, rowText);
        option->setObjectName(QStringLiteral("spotOptionText"));
        r->addWidget(option, 1);
        col->addWidget(row);
        col->addSpacing(16);
        m_rows.append(row);
    }
    col->addStretch(1);
}

// ---- the page -----------------------------------------------------------------------------------

WordSpotGamePage::WordSpotGamePage(QWidget *parent) : SmallGamePage(QStringLiteral("单词找茬"), parent)
{
    setObjectName(QStringLiteral("WordSpotGamePage"));
    _build();
}

QList<StatsChip> WordSpotGamePage::_buildStatsDisplay()
{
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
        { Icons::timer, WordGamesStyle::wordSpot(),
            [this] {
                if (!currentTime() || !startTime())
                    return QString();
                return SmallGameFormat::clock(fw::Clock::instance().nowMs() - *startTime());
            },
            { currentTime.notifier(), startTime.notifier() } },
    };
}

SmallGameView *WordSpotGamePage::_createGameView(const fw::ObservableList<GameWord> &words, bool dark)
{
    auto *view = new _WordSpotGameWidget(
        words, dark, [this](int answered, int correct, const fw::Observable<qint64> &time, qint64 start) {
            answeredCount.set(answered);
            correctCount.set(correct);
            startTime.set(start);
            currentTime.set(time());
        });
    // The clock chip follows the view's ticker.
    connect(view->_currentTime.notifier(), &fw::ObservableNotifier::changed, this,
        [this, view] { currentTime.set(view->_currentTime()); });
    return view;
}
