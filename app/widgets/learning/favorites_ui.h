#pragma once

#include "design/icon_name.h"
#include "framework/async.h"
#include "widgets/brainwash_word_selector_sheet.h"

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

/// Small building blocks shared by the favourites screens.
namespace FavoritesUi {
/// `tinted`: a light grey fill with a regular label, the unselected side of a choice of chips.
enum class ButtonKind { filled, danger, outlined, text, tinted };

QLabel *label(const QString &text, qreal size, int weight, const QColor &colour, QWidget *parent = nullptr);
QPushButton *button(const QString &text, ButtonKind kind, std::function<void()> onClick, QWidget *parent = nullptr);
/// A rounded panel (card) with the theme's card colour and border; `radius` in pixels.
QWidget *panel(int radius, const QColor &fill, const QColor &border, int borderWidth = 1);
/// A centred dialog frame, at most 400 wide: icon, title and a close button over `body`.
QWidget *dialogFrame(
    IconName icon, const QColor &iconColour, const QString &title, QWidget *body, std::function<void()> onClose);
/// One language box of a loop playback's progress: its badge ("俄" or "中") and text; the box being
/// spoken is filled in `colour` with a speaker mark, the other a light tint of it.
QWidget *brainwashTile(const QString &badge, const QString &text, const QColor &colour, bool speaking, bool dark);
/// Closes the modal overlay that holds `content` (a dialog or sheet), when one does.
void closeOverlay(QWidget *content);

/// The frame of a loop playback dialog: `dialog` named `objectName`, `width` wide, on the card
/// colour with a 20 px radius. Returns its column, padded 24 by 20.
QVBoxLayout *brainwashFrame(QWidget *dialog, const QString &objectName, int width);
/// Empties `column` before it is built again; the old views leave the screen at once.
void clearColumn(QVBoxLayout *column);
/// The loop mark and `title` ("brainwashTitle"); under them `progress` and a rule, when given.
void brainwashHead(QVBoxLayout *column, const QString &title, QWidget *progress);
/// What the bottom row of a loop playback dialog offers and does.
struct BrainwashActions {
    bool running = false;
    bool paused = false;
    bool starting = false;
    QIcon playIcon; ///< on "开始" and "继续"; none when null
    QIcon pauseIcon; ///< on "暂停"; none when null
    std::function<void()> close, stop, pause, resume, start;
};
/// "关闭" on the left; on the right "停止" and "暂停" or "继续" while a run plays, else "开始".
QHBoxLayout *brainwashActions(const BrainwashActions &actions);
/// The row for `dialog` over `controller`, which offer the same loop playback calls; the tasks are
/// logged under `tag`.
template <typename Dialog, typename Controller>
BrainwashActions brainwashActionsOf(Dialog *dialog, Controller *controller, bool starting, const QString &tag)
{
    BrainwashActions a;
    a.running = controller->isBrainwashMode();
    a.paused = controller->isBrainwashPaused();
    a.starting = starting;
    QPointer<Dialog> self(dialog);
    QPointer<Controller> c(controller);
    a.close = [self] { closeOverlay(self); };
    a.stop = [self, c] {
        if (c)
            c->stopBrainwash();
        closeOverlay(self);
    };
    a.pause = [c, tag] {
        if (c)
            fw::fireAndForget(c->pauseBrainwash(), tag + QStringLiteral(".pause"));
    };
    a.resume = [c, tag] {
        if (c)
            fw::fireAndForget(c->resumeBrainwash(), tag + QStringLiteral(".resume"));
    };
    a.start = [self, tag] {
        if (self)
            fw::fireAndForget(self->start(), tag + QStringLiteral(".start"));
    };
    return a;
}

/// The word chooser over `items`, then the choice handed to `controller` while it is still there.
template <typename Controller>
QCoro::Task<> chooseBrainwashWords(Controller *controller, QList<BrainwashSelectableItem> items, QString title)
{
    QPointer<Controller> c(controller);
    QCoro::Task<std::optional<QSet<int>>> choosing
        = showBrainwashWordSelectorSheet(c->getBrainwashSelectedIndices(), std::move(items), std::move(title));
    const std::optional<QSet<int>> chosen = co_await std::move(choosing);
    if (chosen && c)
        c->setBrainwashSelectedIndices(*chosen);
}

/// "开始": `setStarting(true)` while `controller` starts a run over the chosen words, then
/// `setStarting(false)` unless `dialog` has gone meanwhile.
template <typename Dialog, typename Controller>
QCoro::Task<> startBrainwashRun(Dialog *dialog, Controller *controller, std::function<void(bool)> setStarting)
{
    QPointer<Dialog> self(dialog);
    QPointer<Controller> c(controller);
    setStarting(true);
    QCoro::Task<> starting = c->startBrainwash(c->getBrainwashSelectedIndices());
    co_await std::move(starting);
    if (self)
        setStarting(false);
}
} // namespace FavoritesUi
