/*
 * Shows the settings and the progress of the flashcard loop in one dialog whose content is rebuilt
 * from the controller's state. The constructor watches the loop's values and the deck, and a
 * change to one of them runs `_rebuild`, which empties the column and fills it again. Sliders and
 * buttons do not alter the widgets themselves: they write to the controller, and the resulting
 * change brings the new view. Before a run the dialog offers word choice, repeats and speed;
 * during a run it adds the progress part and locks the first two.
 */
#include "modules/flashcard_learning/views/brainwash_settings_dialog.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/flashcard_learning/flashcard_controller.h"
#include "modules/flashcard_learning/services/flashcard_brainwash_service.h"
#include "modules/flashcard_learning/views/flashcard_ui.h"
#include "modules/flashcard_learning/widgets/flashcard_palette.h"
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

using FavoritesUi::ButtonKind;

const QList<BrainwashSettingsDialog::SpeedPreset> &BrainwashSettingsDialog::speedPresets()
{
    static const QList<SpeedPreset> presets = { { QStringLiteral("慢速"), 0.75 }, { QStringLiteral("正常"), 1.0 },
        { QStringLiteral("快速"), 1.25 }, { QStringLiteral("极速"), 1.5 } };
    return presets;
}

BrainwashSettingsDialog::BrainwashSettingsDialog(FlashcardController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    // 300 of content and the frame's padding.
    m_column = FavoritesUi::brainwashFrame(this, QStringLiteral("brainwashSettingsDialog"), 348);
    if (m_controller) {
        FlashcardBrainwashService &s = m_controller->brainwashService();
        // Registered with the service so that the end of the loop can close this dialog.
        s.setOpenDialog(this);
        // Every value that the two build methods display has to be covered by this list; one left
        // out would stay stale on screen until something else changes.
        m_watch = fw::bindView(this,
            { s.isBrainwashMode.notifier(), s.isPaused.notifier(), s.repeatCount.notifier(), s.playbackSpeed.notifier(),
                s.selectedCount.notifier(), s.currentWordIndex.notifier(), s.currentRepeatIndex.notifier(),
                s.isPlayingReroror.notifier(), m_controller->flashcards.notifier() },
            [this] { _rebuild(); });
    }
    _rebuild();
}

BrainwashSettingsDialog::~BrainwashSettingsDialog() = default;

QCoro::Task<> BrainwashSettingsDialog::present(FlashcardController *controller)
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Without a window or a controller nothing is shown and the task ends at once.
    if (!window || !controller)
        co_return;
    QCoro::Task<std::optional<QVariant>> shown = window->modalLayer()->present(new BrainwashSettingsDialog(controller));
    co_await std::move(shown);
}

void BrainwashSettingsDialog::_rebuild()
{
    // Emptied before the controller check, so a dialog whose controller is gone ends up blank
    // instead of showing old values with dead controls.
    FavoritesUi::clearColumn(m_column);
    if (!m_controller)
        return;
    const bool running = m_controller->isBrainwashMode();
    FavoritesUi::brainwashHead(m_column, running ? QStringLiteral("洗脑进行中") : QStringLiteral("单词洗脑"),
        running ? _buildProgress() : nullptr);
    m_column->addWidget(_buildSettings());
    // `m_starting` is read at build time, which is why `start` rebuilds the view whenever it
    // changes the flag.
    FavoritesUi::BrainwashActions actions = FavoritesUi::brainwashActionsOf(
        this, m_controller.data(), m_starting, QStringLiteral("BrainwashSettingsDialog"));
    actions.playIcon = AppIcon::icon(Icons::play_arrow, FlashcardPalette::white());
    actions.pauseIcon = AppIcon::icon(Icons::pause, FlashcardPalette::white());
    m_column->addLayout(FavoritesUi::brainwashActions(actions));
    // The other view is taller or shorter: centred again at its new size.
    QPointer<BrainwashSettingsDialog> self(this);
    // Put off to the next turn of the event loop, after the current rebuild has finished. The
    // dialog may be gone or without a parent by then, hence the check.
    QTimer::singleShot(0, this, [self] {
        QWidget *host = self ? self->parentWidget() : nullptr;
        if (!host)
            return;
        // Makes the layout take in the new widgets first, so the size hint belongs to the view now
        // shown.
        self->layout()->activate();
        // Leaves at least 16 pixels free on each side. In a host of 800 by 600, a hint of 348 by
        // 700 is cut to 348 by 568 and placed at x = 226, y = 16.
        const QSize hint = self->sizeHint().boundedTo(host->size() - QSize(32, 32));
        self->setGeometry(
            (host->width() - hint.width()) / 2, (host->height() - hint.height()) / 2, hint.width(), hint.height());
    });
}

void BrainwashSettingsDialog::setRepeatFromSlider(double value)
{
    // The running state is checked here as well as on the slider, so a call from elsewhere cannot
    // change the repeats during a run either.
    if (m_controller && !m_controller->isBrainwashMode())
        m_controller->setBrainwashRepeatCount(int(std::lround(value)));
}

// Needs a live controller, which `_rebuild` has checked before calling; the same holds for
// `_buildProgress`.
QWidget *BrainwashSettingsDialog::_buildSettings()
{
    const bool dark = DesignTokens::isDark();
    FlashcardController &c = *m_controller;
    const bool running = c.isBrainwashMode();
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Adds one titled row to the column. `control` may be null for rows whose slider follows
    // below, and the value label gets its object name from the row's title.
    const auto header = [&](IconName icon, const QString &label, const QString &value, QWidget *control) {
        auto *row = new QHBoxLayout;
        row->addWidget(new GlyphIcon(icon, 18, DesignTokens::primary()));
        row->addWidget(FavoritesUi::label(label, 14, QFont::Medium, DesignTokens::mainText(dark)));
        row->addStretch(1);
        QLabel *v = FavoritesUi::label(value, 14, QFont::DemiBold, DesignTokens::primary());
        v->setObjectName(QStringLiteral("brainwashValue_") + label);
        row->addWidget(v);
        if (control)
            row->addWidget(control);
        col->addLayout(row);
    };
    QPointer<BrainwashSettingsDialog> self(this);
    QPushButton *choose = FavoritesUi::button(QStringLiteral("选择"), ButtonKind::text, [self] {
        if (self)
            fw::fireAndForget(self->chooseWords(), QStringLiteral("BrainwashSettingsDialog.choose"));
    });
    // Word choice and repeats are locked while the loop runs; the speed slider and its presets
    // stay usable.
    choose->setEnabled(!running);
    choose->setObjectName(QStringLiteral("brainwashChoose"));
    header(Icons::playlist_add_check, QStringLiteral("词条"),
        QStringLiteral("%1/%2").arg(c.brainwashSelectedCount()).arg(c.flashcards.size()), choose);
    col->addSpacing(12);
    header(Icons::repeat, QStringLiteral("次数"), QStringLiteral("%1次").arg(c.brainwashRepeatCount()), nullptr);
    auto *repeat = new QSlider(Qt::Horizontal);
    repeat->setObjectName(QStringLiteral("brainwashRepeat"));
    repeat->setRange(1, 10);
    // Set before the signal is connected, so filling in the stored value does not write it back to
    // the controller.
    repeat->setValue(c.brainwashRepeatCount());
    repeat->setEnabled(!running);
    connect(repeat, &QSlider::valueChanged, this, [self](int v) {
        if (self)
            self->setRepeatFromSlider(v);
    });
    col->addWidget(repeat);
    col->addSpacing(16);
    header(Icons::speed, QStringLiteral("速度"), FlashcardUi::speedText(c.brainwashPlaybackSpeed()), nullptr);
    col->addSpacing(4);
    auto *speed = new QSlider(Qt::Horizontal);
    speed->setObjectName(QStringLiteral("brainwashSpeed"));
    // The slider works in tenths, as it has whole steps only: 5 to 20 stands for 0.5x to 2.0x.
    speed->setRange(5, 20);
    // Presets can fall between two steps: 0.75 becomes 7.5 and is rounded to 8. The signal is
    // connected only afterwards, so this rounding moves the handle but does not turn the stored
    // 0.75 into 0.8.
    speed->setValue(int(std::lround(c.brainwashPlaybackSpeed() * 10)));
    QPointer<FlashcardController> guard = m_controller;
    connect(speed, &QSlider::valueChanged, this, [guard](int v) {
        if (guard)
            guard->setBrainwashPlaybackSpeed(v / 10.0);
    });
    col->addWidget(speed);
    col->addSpacing(8);
    auto *presets = new QHBoxLayout;
    presets->setSpacing(8);
    presets->addStretch(1);
    for (const SpeedPreset &p : speedPresets()) {
        // Compared with the controller's speed and not with the slider's rounded position, which
        // could not tell 0.75 from 0.8.
        const bool selected = presetSelected(c.brainwashPlaybackSpeed(), p.speed);
        // The preset is copied into the handler, and the controller is held by a guarded pointer,
        // so a click after the controller is gone does nothing.
        QPushButton *chip
            = FavoritesUi::button(p.label, selected ? ButtonKind::filled : ButtonKind::tinted, [guard, p] {
                  if (guard)
                      guard->setBrainwashPlaybackSpeed(p.speed);
              });
        chip->setObjectName(QStringLiteral("speedPreset_") + p.label);
        chip->setProperty("selected", selected);
        if (selected)
            AppFont::setScaledFont(chip, 14, QFont::DemiBold);
        presets->addWidget(chip);
    }
    presets->addStretch(1);
    col->addLayout(presets);
    return box;
}

QWidget *BrainwashSettingsDialog::_buildProgress()
{
    const bool dark = DesignTokens::isDark();
    FlashcardController &c = *m_controller;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("brainwashProgress"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    const int index = c.brainwashCurrentWordIndex();
    // Covers an empty deck, a negative index and an index past the end of the deck. Without this
    // return the `at(index)` below would read outside the list.
    if (c.flashcards.isEmpty() || index < 0 || index >= c.flashcards.size()) {
        QLabel *waiting
            = FavoritesUi::label(QStringLiteral("准备中..."), 14, QFont::Normal, DesignTokens::secondaryText(dark));
        waiting->setObjectName(QStringLiteral("brainwashPreparing"));
        waiting->setAlignment(Qt::AlignCenter);
        col->addWidget(waiting);
        return box;
    }
    const FlashcardData &card = c.flashcards.value().at(index);
    const QVariantMap status = c.getBrainwashStatus();
    // Position and length come from the playback queue and drive the bar, while the text above it
    // counts cards. The defaults apply when the status lacks a key.
    const int queueIndex = status.value(QStringLiteral("currentIndex"), 0).toInt();
    const int queueLength = status.value(QStringLiteral("totalLength"), 0).toInt();
    const bool wakeLock = status.value(QStringLiteral("isWakelockEnabled"), false).toBool();
    auto *top = new QHBoxLayout;
    // The index starts at 0, so index 4 in a deck of 20 reads "5/20"; the repeat text adds one for
    // the same reason.
    QLabel *position = FavoritesUi::label(
        QStringLiteral("%1/%2").arg(index + 1).arg(c.flashcards.size()), 14, QFont::Bold, DesignTokens::primary());
    position->setObjectName(QStringLiteral("brainwashPosition"));
    top->addWidget(position);
    top->addStretch(1);
    if (wakeLock)
        top->addWidget(new GlyphIcon(Icons::lock, 14, FavoritesPalette::wakeLockGreen()));
    QLabel *repeat = FavoritesUi::label(
        QStringLiteral("%1/%2次").arg(c.brainwashCurrentRepeat() + 1).arg(c.brainwashRepeatCount()), 13, QFont::Normal,
        DesignTokens::secondaryText(dark));
    repeat->setObjectName(QStringLiteral("brainwashRepeatText"));
    top->addWidget(repeat);
    col->addLayout(top);
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("brainwashBar"));
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setRange(0, 1000);
    // Scaled to thousandths of the queue: position 30 of 120 gives 250. An empty queue shows 0 and
    // avoids a division by zero.
    bar->setValue(queueLength < 1 ? 0 : int(1000.0 * queueIndex / queueLength));
    col->addWidget(bar);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // The two tiles get opposite flags, so exactly one is marked as being spoken.
    const bool reroror = c.brainwashIsPlayingReroror();
    tiles->addWidget(
        FavoritesUi::brainwashTile(QStringLiteral("俄"), card.word, FlashcardPalette::blue(), reroror, dark), 1);
    tiles->addWidget(
        FavoritesUi::brainwashTile(QStringLiteral("中"), card.translation, FlashcardPalette::green(), !reroror, dark),
        1);
    col->addLayout(tiles);
    return box;
}

QCoro::Task<> BrainwashSettingsDialog::chooseWords()
{
    // The button is disabled during a run, but a run may have begun since it was built, so the
    // state is checked again.
    if (!m_controller || m_controller->isBrainwashMode())
        co_return;
    QList<BrainwashSelectableItem> items;
    // One item per card in deck order, so item positions match deck positions. A card with an
    // empty word stays in the list with its last field false.
    for (const FlashcardData &card : m_controller->flashcards.value())
        items << BrainwashSelectableItem{ card.word, card.translation, !card.word.isEmpty() };
    QCoro::Task<> choosing
        = FavoritesUi::chooseBrainwashWords(m_controller.data(), items, QStringLiteral("选择要洗脑的单词"));
    co_await std::move(choosing);
}

QCoro::Task<> BrainwashSettingsDialog::start()
{
    // A second call while a start is still under way returns here and does not launch another run.
    if (!m_controller || m_starting)
        co_return;
    // Handed to the shared start routine, which can switch the flag; each switch rebuilds the
    // view, because the action buttons only learn of it there.
    const auto setStarting = [this](bool on) {
        m_starting = on;
        _rebuild();
    };
    QCoro::Task<> run = FavoritesUi::startBrainwashRun(this, m_controller.data(), setStarting);
    co_await std::move(run);
}
