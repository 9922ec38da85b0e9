/*
 * Runs the shared life of a small game: the page builds the app bar and swaps between a game view
 * and an empty state as the hub's word list changes, and the view supplies timing, pauses and the
 * completion dialog. A key goes from the page first to a waiting step, then to the game's own
 * handler. Leaving runs through one exit question, which stops the view's clock until it is
 * answered. Dialogs are coroutines that hold their page or view by QPointer and check it again
 * after each wait.
 */
#include "modules/word_games/pages/small_game_frame.h"

#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/back_guard.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_style.h"
#include "modules/word_games/word_games_controller.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace SmallGameFormat {

QString elapsedForDialog(qint64 ms)
{
    // Negative input counts as zero and milliseconds are cut off: 125999 gives 125 seconds, shown
    // as "2分5秒".
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60);
}

QString clock(qint64 ms)
{
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    // Two is a minimum width, so 7503 seconds shows as "125:03" and 7 seconds as "00:07".
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int accuracy(int right, int answered)
{
    if (answered <= 0)
        return 0;
    // Widened to 64 bits before multiplying, so a large `right` cannot overflow; 2 of 3 gives 200
    // / 3 = 66.
    return int(qint64(right) * 100 / answered);
}

} // namespace SmallGameFormat

namespace GameKeys {

int optionIndex(const QKeyEvent *event, int count)
{
    // Shift is not in the mask, so a capital letter still picks its option.
    if (!event || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return -1;
    const int key = event->key();
    int index = -1;
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        index = key - Qt::Key_1;
    else if (key >= Qt::Key_A && key <= Qt::Key_I)
        index = key - Qt::Key_A;
    // With four options, D gives 3 and is taken, while E gives 4 and turns into -1.
    return index < count ? index : -1;
}

} // namespace GameKeys

QCoro::Task<bool> confirmGameExit(bool dark)
{
    const QList<GameUi::DialogButton> buttons{ { QStringLiteral("cancel"), QStringLiteral("取消"),
                                                   DesignTokens::primary() },
        { QStringLiteral("exit"), QStringLiteral("确认退出"), WordGamesStyle::red() } };
    const QStringList lines{ QStringLiteral("确定要退出游戏吗？当前进度将会丢失。") };
    QCoro::Task<std::optional<QString>> shown
        = GameUi::showDialog(QStringLiteral("确认退出"), lines, buttons, true, dark);
    const std::optional<QString> choice = co_await std::move(shown);
    // A dialog closed without a choice gives an empty optional, which counts as staying; the first
    // test keeps it from being dereferenced.
    co_return choice &&*choice == QStringLiteral("exit");
}

// ---- the game view ------------------------------------------------------------------------------

SmallGameView::SmallGameView(const fw::ObservableList<GameWord> &words, bool isDarkMode, QWidget *parent)
    : QWidget(parent), words(words), isDarkMode(isDarkMode)
{
    GameUi::followTheme(this, [this](bool dark) {
        this->isDarkMode = dark;
        _restyle();
    });
}

qint64 SmallGameView::nowMs() const
{
    return fw::Clock::instance().nowMs();
}

void SmallGameView::after(qint64 ms, std::function<void()> fn)
{
    fw::Clock::instance().singleShot(ms, this, std::move(fn));
}

void SmallGameView::pauseThenGoOn(qint64 ms, std::function<void()> step)
{
    m_pendingStep = std::move(step);
    // Each pause takes its own number and its timer compares it later. If a pause got 5 and Enter
    // or a new game has since moved the count to 6, the late timer does nothing.
    const quint64 generation = ++m_stepGeneration;
    after(ms, [this, generation] {
        if (generation == m_stepGeneration)
            goOn();
    });
}

bool SmallGameView::goOn()
{
    if (!m_pendingStep)
        return false;
    // Retires the timer of the step taken here, so it cannot also fire a pause that the step
    // itself starts.
    ++m_stepGeneration;
    // Emptied before the call, because the step may store a new pending step; clearing afterwards
    // would wipe that one.
    const std::function<void()> step = std::exchange(m_pendingStep, {});
    step();
    return true;
}

void SmallGameView::beginGame()
{
    m_pendingStep = {};
    ++m_stepGeneration;
    _startTime = nowMs();
    m_completed = false;
    // A game that begins while the clock is held counts its hold from its own start. With the old
    // moment kept, the release would add time from before the game and push the start into the
    // future.
    if (m_heldAt)
        m_heldAt = _startTime;
}

void SmallGameView::holdClock()
{
    // A repeated hold keeps the first moment, so no standing time is lost.
    if (!m_heldAt)
        m_heldAt = nowMs();
}

void SmallGameView::releaseClock()
{
    if (!m_heldAt)
        return;
    // Started at 1000, held at 5000 and released at 9000, the start becomes 5000: 4000 ms have
    // elapsed, just as when the hold began.
    _startTime += nowMs() - *std::exchange(m_heldAt, std::nullopt);
    _clockShifted();
}

void SmallGameView::showCompletion(qint64 waitMs, QString title, QStringList lines)
{
    if (m_completed)
        return;
    // Set before the wait rather than when the dialog opens, so a second call during `waitMs` is
    // refused too.
    m_completed = true;
    QPointer<SmallGameView> self(this);
    after(waitMs, [self, title, lines] {
        if (self)
            fw::fireAndForget(
                _runCompletion(self, title, lines, self->isDarkMode), QStringLiteral("SmallGameView.completion"));
    });
}

// Static, with its arguments taken by value, so the coroutine's own frame keeps them while the
// dialog is open, even if the view is destroyed.
QCoro::Task<> SmallGameView::_runCompletion(QPointer<SmallGameView> self, QString title, QStringList lines, bool dark)
{
    const QList<GameUi::DialogButton> buttons{ { QStringLiteral("back"), QStringLiteral("返回"),
                                                   DesignTokens::secondaryText(dark) },
        { QStringLiteral("again"), QStringLiteral("再来一局"), DesignTokens::primary() } };
    QCoro::Task<std::optional<QString>> shown = GameUi::showDialog(title, lines, buttons, true, dark);
    const std::optional<QString> choice = co_await std::move(shown);
    if (!self || !choice)
        co_return;
    if (*choice == QStringLiteral("back"))
        self->leavePage();
    else
        self->_initializeGame();
}

void SmallGameView::leavePage()
{
    // The page that holds this view is the one to leave, and only while it is on top.
    QWidget *page = this;
    while (page && !qobject_cast<SmallGamePage *>(page))
        page = page->parentWidget();
    fw::Navigator &nav = fw::Navigator::instance();
    if (page && nav.currentPage() == page)
        nav.back();
}

// ---- the page -----------------------------------------------------------------------------------

SmallGamePage::SmallGamePage(QString title, QWidget *parent)
    : QWidget(parent), controller(fw::Container::instance().tryFind<WordGamesController>()), m_title(std::move(title))
{
}

// Calls the pure virtual `_buildStatsDisplay` and, through `_rebuildBody`, `_createGameView`.
// Neither can reach the subclass from this class's own constructor.
void SmallGamePage::_build()
{
    isDarkMode = DesignTokens::isDark();
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QList<QWidget *> actions;
    auto *chipsBox = new QWidget;
    auto *chipsRow = new QHBoxLayout(chipsBox);
    chipsRow->setContentsMargins(0, 0, 16, 0);
    chipsRow->setSpacing(8);
    for (const StatsChip &chip : _buildStatsDisplay()) {
        auto *box = new GameUi::Card;
        box->setObjectName(QStringLiteral("statsChip"));
        box->setLook(WordGamesStyle::withAlpha(chip.colour, 0.12), Qt::transparent, 0, 10);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(4);
        row->addWidget(new GameUi::IconView(chip.icon, 14, chip.colour));
        QLabel *text = GameUi::label(QString(), 12, QFont::DemiBold, chip.colour);
        text->setObjectName(QStringLiteral("statsChipText"));
        row->addWidget(text);
        chipsRow->addWidget(box);
        m_chips.append(box);
        // Copied because the lambda outlives `chip`, which refers into a list that is gone after
        // the loop.
        const std::function<QString()> read = chip.text;
        auto refresh = [box, text, read] {
            const QString value = read();
            text->setText(value);
            box->setVisible(!value.isEmpty());
        };
        // Fills the chip before any source changes. It comes after `addWidget` has given the box a
        // parent, since showing a parentless widget would open it as a window.
        refresh();
        // The box is the connection's context, so the refresh ends with it.
        for (const fw::ObservableNotifier *source : chip.sources)
            connect(source, &fw::ObservableNotifier::changed, box, refresh);
    }
    actions.append(chipsBox);
    column->addWidget(AppBarFactory::standard(m_title, actions, nullptr, nullptr, [this] { _showExitDialog(); }));
    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(host));

    fw::setBackGuard(this, [this] { _showExitDialog(); });
    setFocusPolicy(Qt::StrongFocus);
    // Its game view follows by itself; the exit question and a new view take the theme shown.
    GameUi::followTheme(this, [this](bool dark) { isDarkMode = dark; });
    if (controller)
        fw::bindView(this, { controller->gameWords.notifier() }, [this] { _rebuildBody(); });
    // Also covers a page without a controller, which gets the empty state.
    _rebuildBody();
}

QStringList SmallGamePage::chipTexts() const
{
    QStringList texts;
    for (QWidget *chip : m_chips) {
        // `isHidden` reads the chip's own flag; `isVisible` would be false for every chip while
        // the page itself is not shown.
        if (chip->isHidden())
            continue;
        if (auto *text = chip->findChild<QLabel *>(QStringLiteral("statsChipText")))
            texts << text->text();
    }
    return texts;
}

void SmallGamePage::_rebuildBody()
{
    const bool empty = !controller || controller->gameWords.isEmpty();
    // The running game keeps its view while the hub's list still has words.
    if (!empty && m_view)
        return;
    // Deletion waits for the event loop, as the old body may still be handling an event; hiding it
    // keeps it from showing until then.
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    // Cleared by hand, because the QPointer would keep pointing at the old view until its deferred
    // deletion.
    m_view = nullptr;
    if (empty) {
        m_body = _buildEmptyState();
    } else {
        m_view = _createGameView(controller->gameWords, isDarkMode);
        m_body = m_view;
    }
    m_bodyLayout->addWidget(m_body);
    // Started only once the view is in the page's layout, so it already has its parents when the
    // game sets itself up.
    if (m_view)
        m_view->_initializeGame();
}

QWidget *SmallGamePage::_buildEmptyState()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("smallGameEmptyState"));
    auto *col = new QVBoxLayout(box);
    col->setAlignment(Qt::AlignCenter);
    col->addWidget(
        GameUi::label(QStringLiteral("暂无单词数据"), 16, QFont::Normal, DesignTokens::secondaryText(isDarkMode)), 0,
        Qt::AlignCenter);
    return box;
}

void SmallGamePage::_showExitDialog()
{
    if (m_askingExit)
        return;
    // Stays set until the answer arrives, so pressing back repeatedly opens one dialog, and
    // `keyPressEvent` keeps keys from the game meanwhile.
    m_askingExit = true;
    fw::fireAndForget(_runExitDialog(QPointer<SmallGamePage>(this), isDarkMode), QStringLiteral("SmallGamePage.exit"));
}

QCoro::Task<> SmallGamePage::_runExitDialog(QPointer<SmallGamePage> self, bool dark)
{
    // `self` is still valid here: a QCoro task runs at once up to its first suspension, so this
    // happens inside `_showExitDialog`.
    if (self->m_view)
        self->m_view->holdClock();
    QCoro::Task<bool> asking = confirmGameExit(dark);
    const bool leave = co_await std::move(asking);
    if (!self)
        co_return;
    self->m_askingExit = false;
    // The word list may have replaced the view during the question; releasing a view that was not
    // held changes nothing.
    if (self->m_view)
        self->m_view->releaseClock();
    fw::Navigator &nav = fw::Navigator::instance();
    // Another page may have come on top by now, and `back` would then close that one.
    if (leave && nav.currentPage() == self.data())
        nav.back();
}

void SmallGamePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Takes the focus at each showing, so the keys work without a click first.
    setFocus();
}

void SmallGamePage::keyPressEvent(QKeyEvent *event)
{
    if (m_askingExit || !m_view) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter takes the waiting step first and reaches the game's handler only when none waits.
    if ((enter && m_view->goOn()) || m_view->_handleKey(event))
        return;
    QWidget::keyPressEvent(event);
}
