/*
 * Shows the settings of a favourites playback run and, while one is on, its progress. The run's
 * state lives in the controller and its service; the dialog itself keeps just a flag for a start
 * under way. A change in a watched value leads to _rebuild, which empties the column and creates
 * the widgets afresh, while the sliders write back through the controller. The longer steps,
 * choosing words and starting, are coroutines that pass the work to FavoritesUi helpers.
 */
#include "modules/favorites/widgets/favorite_words_brainwash_dialog.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "modules/favorites/services/favorite_words_brainwash_service.h"
#include "widgets/brainwash_word_selector_sheet.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_palette.h"
#include "widgets/learning/favorites_ui.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

using FavoritesUi::ButtonKind;

} // namespace

FavoriteWordsBrainwashDialog::FavoriteWordsBrainwashDialog(FavoriteWordsController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    m_column = FavoritesUi::brainwashFrame(this, QStringLiteral("favoriteBrainwashDialog"), 368);
    if (m_controller && m_controller->brainwash()) {
        FavoriteWordsBrainwashService &s = *m_controller->brainwash();
        // The list covers the values drawn below: mode, counts, speed, the current word and which
        // language is playing. favoriteWords belongs in it because the totals and the current word
        // are read from that list. A newly displayed value needs its notifier here, or it stays
        // stale until something else causes a rebuild.
        m_watch = fw::bindView(this,
            { s.isBrainwashMode.notifier(), s.isPaused.notifier(), s.repeatCount.notifier(), s.playbackSpeed.notifier(),
                s.selectedCount.notifier(), s.currentWordIndex.notifier(), s.currentRepeatIndex.notifier(),
                s.isPlayingReroror.notifier(), m_controller->favoriteWords.notifier() },
            [this] { _rebuild(); });
    }
    // The first fill is made directly, so the settings also appear when the controller has no
    // brainwash service to watch.
    _rebuild();
}

// Returns at once, creating no dialog, when there is no current window or no controller. Otherwise
// it finishes when the modal layer's task does, and the result of that task is dropped.
QCoro::Task<> FavoriteWordsBrainwashDialog::present(FavoriteWordsController *controller)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !controller)
        co_return;
    QCoro::Task<std::optional<QVariant>> shown
        = window->modalLayer()->present(new FavoriteWordsBrainwashDialog(controller));
    co_await std::move(shown);
}

void FavoriteWordsBrainwashDialog::_rebuild()
{
    // Clearing comes before the controller check, so a dialog that outlives its controller ends up
    // empty instead of keeping controls with nothing behind them.
    FavoritesUi::clearColumn(m_column);
    if (!m_controller)
        return;
    const bool running = m_controller->isBrainwashMode();
    FavoritesUi::brainwashHead(m_column, running ? QStringLiteral("收藏洗脑进行中") : QStringLiteral("收藏单词洗脑"),
        running ? _buildProgress() : nullptr);
    m_column->addWidget(_buildSettings());
    // The actions are built from the present value of m_starting, so a change of that flag shows
    // up only after another rebuild.
    FavoritesUi::BrainwashActions actions = FavoritesUi::brainwashActionsOf(
        this, m_controller.data(), m_starting, QStringLiteral("FavoriteWordsBrainwashDialog"));
    m_column->addLayout(FavoritesUi::brainwashActions(actions));
}

QWidget *FavoriteWordsBrainwashDialog::_buildSettings()
{
    const bool dark = DesignTokens::isDark();
    FavoriteWordsController &c = *m_controller;
    const bool running = c.isBrainwashMode();
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // Adds one line to the column: icon, label, highlighted value and, when `control` is not null,
    // a widget at the right end. The value's object name carries the label, for example
    // "brainwashValue_次数", so each of the three values can be found separately.
    const auto header = [&](IconName icon, const QString &label, const QString &value, QWidget *control) {
        auto *row = new QHBoxLayout;
        row->addWidget(new GlyphIcon(icon, 18, DesignTokens::primary()));
        row->addWidget(FavoritesUi::label(label, 14, QFont::Medium, DesignTokens::mainText(dark)));
        QLabel *v = FavoritesUi::label(value, 14, QFont::DemiBold, DesignTokens::primary());
        v->setObjectName(QStringLiteral("brainwashValue_") + label);
        row->addWidget(v);
        row->addStretch(1);
        if (control)
            row->addWidget(control);
        col->addLayout(row);
    };
    // The click handler is a plain std::function with no receiver object tied to it, so it holds a
    // QPointer and does nothing once the dialog is gone.
    QPointer<FavoriteWordsBrainwashDialog> self(this);
    QPushButton *choose = FavoritesUi::button(QStringLiteral("选择"), ButtonKind::outlined, [self] {
        if (self)
            fw::fireAndForget(self->chooseWords(), QStringLiteral("FavoriteWordsBrainwashDialog.choose"));
    });
    choose->setEnabled(!running);
    choose->setObjectName(QStringLiteral("brainwashChoose"));
    header(Icons::playlist_add_check, QStringLiteral("词条"),
        QStringLiteral("%1/%2").arg(c.brainwashSelectedCount()).arg(c.favoriteWords.size()), choose);
    header(Icons::repeat, QStringLiteral("次数"), QStringLiteral("%1次").arg(c.brainwashRepeatCount()), nullptr);
    auto *repeat = new QSlider(Qt::Horizontal);
    // The range goes first because QSlider clamps values to its current range. The value is set
    // before the connection below, so filling the slider does not write back to the controller
    // during a rebuild.
    repeat->setRange(1, 10);
    repeat->setValue(c.brainwashRepeatCount());
    // Word choice and repetitions are locked during a run; the speed slider further down stays
    // enabled, so speed can be changed while playing.
    repeat->setEnabled(!running);
    QPointer<FavoriteWordsController> guard = m_controller;
    connect(repeat, &QSlider::valueChanged, this, [guard](int v) {
        if (guard)
            guard->setBrainwashRepeatCount(v);
    });
    col->addWidget(repeat);
    header(Icons::speed, QStringLiteral("速度"), QString::number(c.brainwashPlaybackSpeed(), 'f', 1) + u'x', nullptr);
    auto *speed = new QSlider(Qt::Horizontal);
    speed->setRange(5, 20);
    // QSlider holds integers, so speed is kept in tenths: 5 to 20 stands for 0.5x to 2.0x. A speed
    // of 1.2 becomes 12 here and goes back as 12 / 10.0. Rounding keeps a product just under a
    // whole number from dropping a step.
    speed->setValue(int(std::lround(c.brainwashPlaybackSpeed() * 10)));
    connect(speed, &QSlider::valueChanged, this, [guard](int v) {
        if (guard)
            guard->setBrainwashPlaybackSpeed(v / 10.0);
    });
    col->addWidget(speed);
    return box;
}

QWidget *FavoriteWordsBrainwashDialog::_buildProgress()
{
    const bool dark = DesignTokens::isDark();
    FavoriteWordsController &c = *m_controller;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("brainwashProgress"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    const int index = c.brainwashCurrentWordIndex();
    // The index can lie outside the list, for instance when it is negative or the list has shrunk.
    // The waiting text is shown then, and the at() call below is not reached with a bad index.
    if (index < 0 || index >= c.favoriteWords.size()) {
        QLabel *waiting
            = FavoritesUi::label(QStringLiteral("准备中..."), 14, QFont::Normal, DesignTokens::secondaryText(dark));
        waiting->setAlignment(Qt::AlignCenter);
        col->addWidget(waiting);
        return box;
    }
    const FavoriteWordResponse &word = c.favoriteWords.value().at(index);
    const QVariantMap status = c.getBrainwashStatus();
    const int queueIndex = status.value(QStringLiteral("currentIndex"), 0).toInt();
    const int queueLength = status.value(QStringLiteral("totalLength"), 0).toInt();
    const bool wakeLock = status.value(QStringLiteral("isWakelockEnabled"), false).toBool();
    auto *top = new QHBoxLayout;
    // This position counts within the whole favourites list, whereas the bar below follows the
    // playback queue. With index 4 of 20 favourites it reads "5/20", even if the queue holds just
    // a few words.
    QLabel *position = FavoritesUi::label(QStringLiteral("%1/%2").arg(index + 1).arg(c.favoriteWords.size()), 13,
        QFont::DemiBold, DesignTokens::mainText(dark));
    position->setObjectName(QStringLiteral("brainwashPosition"));
    top->addWidget(position);
    top->addStretch(1);
    if (wakeLock)
        top->addWidget(new GlyphIcon(Icons::lock, 14, FavoritesPalette::wakeLockGreen()));
    top->addWidget(FavoritesUi::label(
        QStringLiteral("%1/%2次").arg(c.brainwashCurrentRepeatIndex() + 1).arg(c.brainwashRepeatCount()), 13,
        QFont::Normal, DesignTokens::secondaryText(dark)));
    col->addLayout(top);
    auto *bar = new QProgressBar;
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setRange(0, 1000);
    // The bar runs in thousandths of the queue: queue index 1 of 4 gives 250, and index 0 gives an
    // empty bar. A missing or zero length gives 0 and avoids the division.
    bar->setValue(queueLength < 1 ? 0 : int(1000.0 * queueIndex / queueLength));
    col->addWidget(bar);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // One flag drives both tiles, so exactly one of them is marked as speaking.
    const bool reroror = c.brainwashIsPlayingReroror();
    tiles->addWidget(
        FavoritesUi::brainwashTile(QStringLiteral("俄"), word.wordText, FavoritesPalette::rerororTile(), reroror, dark),
        1);
    tiles->addWidget(FavoritesUi::brainwashTile(
                         QStringLiteral("中"), word.translation, FavoritesPalette::chineseTile(), !reroror, dark),
        1);
    col->addLayout(tiles);
    return box;
}

QCoro::Task<> FavoriteWordsBrainwashDialog::chooseWords()
{
    if (!m_controller)
        co_return;
    // Every favourite gets an item, in list order, so item positions match those in favoriteWords.
    // An entry with neither word nor translation is kept with its flag false; leaving it out would
    // shift the positions after it.
    QList<BrainwashSelectableItem> items;
    for (const FavoriteWordResponse &w : m_controller->favoriteWords.value())
        items << BrainwashSelectableItem{ w.wordText, w.translation,
            !w.wordText.isEmpty() || !w.translation.isEmpty() };
    QCoro::Task<> choosing
        = FavoritesUi::chooseBrainwashWords(m_controller.data(), items, QStringLiteral("选择要洗脑的收藏单词"));
    co_await std::move(choosing);
}

// A second call while m_starting is set returns without effect. The flag changes through
// setStarting alone, which also rebuilds, so the action row follows it; the helper receives that
// function to switch the flag around its own steps.
QCoro::Task<> FavoriteWordsBrainwashDialog::start()
{
    if (!m_controller || m_starting)
        co_return;
    const auto setStarting = [this](bool on) {
        m_starting = on;
        _rebuild();
    };
    QCoro::Task<> run = FavoritesUi::startBrainwashRun(this, m_controller.data(), setStarting);
    co_await std::move(run);
}
