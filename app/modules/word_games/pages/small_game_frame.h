#pragma once

#include "design/icon_name.h"
#include "framework/observable.h"
#include "modules/word_games/models/game_models.h"
#include "widgets/effects/effect_random.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QKeyEvent;
class QVBoxLayout;
class WordGamesController;

/// The figures texts of the small games.
namespace SmallGameFormat {
/// "2分5秒": whole minutes (not capped at 59) and the seconds left over, without leading zeros.
QString elapsedForDialog(qint64 ms);
/// "00:07", "12:45", "125:03": minutes padded to two digits, seconds to two.
QString clock(qint64 ms);
/// 0 with nothing answered, else right ÷ answered × 100 cut toward zero.
int accuracy(int right, int answered);
} // namespace SmallGameFormat

/// The keys the games share.
namespace GameKeys {
/// The option a key picks: 1–9 or A–I (Latin, either case) for the first `count` options; -1 for
/// any other key or one with Ctrl, Alt or Meta.
int optionIndex(const QKeyEvent *event, int count);
} // namespace GameKeys

/// The exit confirmation every word game asks before it is left: true for "确认退出"; "取消" or a
/// tap outside gives false. The game in progress is lost when it is left.
QCoro::Task<bool> confirmGameExit(bool dark);

/// The game view inside a small game's page: it plays on the hub's `gameWords` (read by index,
/// never changed) and reports its figures to the page. Delayed steps are bound to the view, so
/// nothing of a game runs after its page has closed.
class SmallGameView : public QWidget {
    Q_OBJECT
public:
    SmallGameView(const fw::ObservableList<GameWord> &words, bool isDarkMode, QWidget *parent = nullptr);

    /// Starts the game, or starts it again on the same words.
    virtual void _initializeGame() = 0;

    /// The draws of this game (shuffles, misspellings, hints); tests fix the seed.
    void setRandom(EffectRandom random) { m_random = random; }

    /// The game's clock stands while its page asks whether to leave; `releaseClock` moves the
    /// start on by the time it stood.
    void holdClock();
    void releaseClock();
    bool clockHeld() const { return m_heldAt.has_value(); }

    /// Takes the step a pause after an answer waits for now; false when none waits.
    bool goOn();

    /// A key pressed on the page; true when the game took it.
    virtual bool _handleKey(QKeyEvent *event)
    {
        Q_UNUSED(event);
        return false;
    }

protected:
    int wordCount() const { return int(words.size()); }
    const GameWord &wordAt(int index) const { return words.value().at(index); }
    qint64 nowMs() const;
    /// Marks the start of a game: `_startTime` is now, and the game may complete once more.
    void beginGame();
    /// `fn` after `ms` through the app's clock, unless this view is gone by then.
    void after(qint64 ms, std::function<void()> fn);
    /// The step a game takes by itself after the pause that follows an answer (the next word):
    /// after `ms`, or at once when the player presses Enter meanwhile (`goOn`). A new game drops it.
    void pauseThenGoOn(qint64 ms, std::function<void()> step);
    /// The completion dialog after `waitMs`, unless the view is gone by then: "返回" leaves the
    /// page, "再来一局" restarts on the same words, a tap outside leaves the finished game. A game
    /// completes once: a second call before the next `beginGame` does nothing.
    void showCompletion(qint64 waitMs, QString title, QStringList lines);
    void leavePage();

    /// The start moved on after the clock stood (the page's figures follow).
    virtual void _clockShifted() { }
    /// After a theme switch (`isDarkMode` is the new brightness by then): the game as it stands,
    /// drawn in the new theme's colours at once.
    virtual void _restyle() = 0;

    const fw::ObservableList<GameWord> &words;
    /// The theme's brightness, followed across switches.
    bool isDarkMode;
    EffectRandom m_random;
    qint64 _startTime = 0; ///< ms since the epoch

private:
    bool m_completed = false;
    std::optional<qint64> m_heldAt;
    std::function<void()> m_pendingStep;
    quint64 m_stepGeneration = 0;
    static QCoro::Task<> _runCompletion(QPointer<SmallGameView> self, QString title, QStringList lines, bool dark);
};

/// One chip of a small game's app bar.
struct StatsChip {
    IconName icon;
    QColor colour;
    std::function<QString()> text; ///< "" hides the chip
    QList<const fw::ObservableNotifier *> sources;
};

/// The page of a small game: the app bar with its live chips, and the game view on the hub's
/// words, or "暂无单词数据". Leaving it (the back control, Esc, Alt+Left, mouse back) asks first,
/// and the game's clock stands meanwhile. Keys go to the game.
class SmallGamePage : public QWidget {
    Q_OBJECT
public:
    explicit SmallGamePage(QString title, QWidget *parent = nullptr);

    QWidget *gameView() const { return m_view; }
    /// The chips' texts as they show now, left to right (hidden chips left out).
    QStringList chipTexts() const;
    /// The exit confirmation: "确认退出" leaves, "取消" or a tap outside stays.
    void _showExitDialog();

protected:
    /// Builds the page; subclasses call it at the end of their constructor.
    void _build();
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    virtual QList<StatsChip> _buildStatsDisplay() = 0;
    virtual SmallGameView *_createGameView(const fw::ObservableList<GameWord> &words, bool dark) = 0;

    QPointer<WordGamesController> controller;
    bool isDarkMode = false;

private:
    void _rebuildBody();
    QWidget *_buildEmptyState();
    static QCoro::Task<> _runExitDialog(QPointer<SmallGamePage> self, bool dark);

    QString m_title;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_body;
    QPointer<SmallGameView> m_view;
    QList<QWidget *> m_chips;
    bool m_askingExit = false;
};
