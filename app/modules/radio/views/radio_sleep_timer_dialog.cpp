/*
 * Shows the sleep timer as a bottom sheet: a panel for the running countdown and a set of preset
 * tiles. The sheet keeps no countdown of its own. Taps hand the work to RadioSleepTimerService and
 * close the sheet, and changes of the service's remaining seconds or active flag come back through
 * refresh(). The service is held weakly, so each use checks it first.
 */
#include "modules/radio/views/radio_sleep_timer_dialog.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/radio/services/radio_sleep_timer_service.h"
#include "modules/radio/views/radio_style.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/toasts/app_snackbar.h"
#include "widgets/wrap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The bounds are inclusive and the first match wins. The presets 10, 30, 60 and 120 each sit
// exactly on a bound, while 180 and 360 share the last icon.
IconName presetIcon(int minutes)
{
    if (minutes <= 10)
        return RadioIcons::access_alarm;
    if (minutes <= 30)
        return Icons::access_time;
    if (minutes <= 60)
        return Icons::schedule;
    if (minutes <= 120)
        return RadioIcons::bedtime;
    return RadioIcons::nights_stay;
}

// The colour is not set on the label directly: textTokenOf turns it into the token that ThemeWatch
// applies to the WindowText role.
QLabel *text(const QString &value, qreal px, int weight, const QColor &colour)
{
    auto *l = new QLabel(value);
    l->setTextFormat(Qt::PlainText);
    // At the larger font steps a line may need a second one.
    l->setWordWrap(true);
    AppFont::setScaledFont(l, px, weight);
    ThemeWatch::followColour(l, QPalette::WindowText, RadioStyle::textTokenOf(colour));
    return l;
}

// The filled part of the 6 px bar follows the timer's progress.
class ProgressBar : public QWidget {
public:
    explicit ProgressBar(QPointer<RadioSleepTimerService> service) : m_service(std::move(service))
    {
        setFixedHeight(6);
    }

protected:
    // The bar stores no value and asks the service at each paint, so it moves only when something
    // calls update() on it, as refresh() does.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(RadioStyle::withAlpha(DesignTokens::primary(), 0.15));
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        // The clamp keeps the fill inside the track. A progress of 0.25 on a bar 200 px wide fills
        // 50 px; without a service the share is 0.
        const qreal share = m_service ? std::clamp(m_service->progress(), 0.0, 1.0) : 0.0;
        p.setBrush(DesignTokens::primary());
        p.drawRoundedRect(QRectF(0, 0, width() * share, height()), 3, 3);
    }

private:
    QPointer<RadioSleepTimerService> m_service;
};

} // namespace

RadioSleepTimerDialog::RadioSleepTimerDialog(QWidget *parent) : QWidget(parent), m_service(RadioSleepTimerService::to())
{
    setObjectName(QStringLiteral("RadioSleepTimerDialog"));
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 28);
    column->setSpacing(16);

    auto *handle = new QWidget;
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(RadioStyle::grey().name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    auto *tile = new QWidget;
    tile->setFixedSize(48, 48);
    tile->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                                       " border-radius: 14px;")
                            .arg(DesignTokens::primary().name(), DesignTokens::secondary().name()));
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new GlyphIcon(RadioIcons::bedtime, 26, Qt::white), 0, Qt::AlignCenter);
    header->addWidget(tile);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(text(QStringLiteral("睡眠定时器"), 20, QFont::Bold, RadioStyle::mainText(dark)));
    titles->addWidget(text(QStringLiteral("设置自动关闭电台的时间"), 13, QFont::Normal, RadioStyle::subText(dark)));
    header->addSpacing(12);
    header->addLayout(titles, 1);
    auto *closeButton = new GlyphButton(Icons::close, 22, RadioStyle::subText(dark), 36);
    closeButton->setObjectName(QStringLiteral("radioSleepClose"));
    connect(closeButton, &GlyphButton::clicked, this, [this] { dismiss(); });
    header->addWidget(closeButton, 0, Qt::AlignTop);
    column->addLayout(header);

    m_running = new QWidget;
    m_running->setObjectName(QStringLiteral("radioSleepRunning"));
    auto *running = new QVBoxLayout(m_running);
    running->setContentsMargins(16, 16, 16, 16);
    running->setSpacing(10);
    // The id selector keeps the background and radius off the child widgets, which would otherwise
    // inherit them. HexArgb preserves the 0.08 alpha; plain name() would drop it and give a solid
    // fill.
    m_running->setStyleSheet(QStringLiteral("#radioSleepRunning { background: %1; border-radius: 16px; }")
                                 .arg(RadioStyle::withAlpha(DesignTokens::primary(), 0.08).name(QColor::HexArgb)));
    auto *runningHead = new QHBoxLayout;
    runningHead->addWidget(new GlyphIcon(Icons::timer, 18, DesignTokens::primary()));
    runningHead->addWidget(text(QStringLiteral("定时器运行中"), 14, QFont::DemiBold, DesignTokens::primary()));
    runningHead->addStretch(1);
    running->addLayout(runningHead);
    m_remaining = text(QString(), 36, QFont::Bold, RadioStyle::mainText(dark));
    // Copied after text() has set size and weight, so only the family changes. Digits of equal
    // width keep the countdown from shifting sideways as it ticks.
    QFont courier = m_remaining->font();
    courier.setFamilies({ QStringLiteral("Courier"), QStringLiteral("monospace") });
    m_remaining->setFont(courier);
    m_remaining->setObjectName(QStringLiteral("radioSleepRemaining"));
    m_remaining->setAlignment(Qt::AlignCenter);
    running->addWidget(m_remaining);
    m_progress = new ProgressBar(m_service);
    running->addWidget(m_progress);
    m_cancel = new QPushButton(AppIcon::icon(Icons::cancel, DesignTokens::error()), QStringLiteral("取消定时器"));
    m_cancel->setObjectName(QStringLiteral("radioSleepCancel"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setFont(AppFont::font(15, QFont::DemiBold));
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 12px;"
                                           " padding: 10px; background: transparent; }")
                                .arg(DesignTokens::error().name()));
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelRunningTimer(); });
    running->addWidget(m_cancel);
    column->addWidget(m_running);

    column->addWidget(text(QStringLiteral("选择时长"), 16, QFont::Bold, RadioStyle::mainText(dark)));
    auto *wrap = new WrapRow(12, 12);
    for (int minutes : presets) {
        auto *button = new QToolButton;
        button->setIcon(AppIcon::icon(presetIcon(minutes), DesignTokens::primary()));
        button->setText(RadioSleepTimerService::getPresetName(minutes));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setObjectName(QStringLiteral("radioSleepPreset"));
        // The tiles share one object name, so this property is what tells them apart.
        button->setProperty("minutes", minutes);
        button->setIconSize(QSize(26, 26));
        button->setFixedSize(118, 76);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(AppFont::font(14, QFont::DemiBold));
        // The lambda's own `dark` hides the constructor's, so the style is built for the theme
        // passed to each call and not for the one at construction.
        ThemeWatch::followStyleSheet(button, [](bool dark) {
            return QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3;"
                                  " border-radius: 14px; padding-top: 8px; } QToolButton:pressed { background: %3; }")
                .arg(RadioStyle::mainText(dark).name(),
                    RadioStyle::withAlpha(DesignTokens::primary(), 0.06).name(QColor::HexArgb),
                    RadioStyle::withAlpha(DesignTokens::primary(), 0.2).name(QColor::HexArgb));
        });
        // clicked is declared in QAbstractButton, so the QPushButton spelling also fits a
        // QToolButton. `minutes` is captured by value, since the loop variable is gone by the time
        // of the tap.
        connect(button, &QPushButton::clicked, this, [this, minutes] { choosePreset(minutes); });
        wrap->addWidget(button);
        m_tiles << button;
    }
    column->addWidget(wrap);

    // The seconds drive the label and the bar, the flag drives the panel's visibility, so both are
    // watched.
    if (m_service)
        fw::bindView(
            this, { m_service->remainingSeconds.notifier(), m_service->isActive.notifier() }, [this] { refresh(); });
    // Sets the first state. Without a service nothing is bound, and this call is what hides the
    // running panel.
    refresh();
}

// The window is checked before the sheet is created, so the null return leaves no orphan behind.
// The presentation is not awaited: the caller gets the sheet at once, while it may still be
// opening.
RadioSleepTimerDialog *RadioSleepTimerDialog::show()
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return nullptr;
    auto *sheet = new RadioSleepTimerDialog;
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.barrierColor = RadioStyle::sheetBarrier();
    options.maxHeightRatio = 0.9;
    fw::fireAndForget(window->modalLayer()->present(sheet, options), QStringLiteral("RadioSleepTimerDialog.show"));
    return sheet;
}

// Closes through the modal layer if it can. With no window, or when close() returns false, the
// sheet deletes itself. deleteLater() is used because this runs inside click handlers of the
// sheet's own buttons, which must return first.
void RadioSleepTimerDialog::dismiss()
{
    if (fw::AppWindow *window = fw::AppWindow::current(); window && window->modalLayer()->close(this))
        return;
    deleteLater();
}

void RadioSleepTimerDialog::choosePreset(int minutes)
{
    if (m_service)
        m_service->startTimer(minutes, [] {});
    // From here on only the argument, locals and static calls are used, so the rest does not
    // depend on the sheet still being open.
    dismiss();
    SnackbarOptions options;
    options.title = QStringLiteral("定时器已设置");
    options.message
        = QStringLiteral("电台将在 ") + RadioSleepTimerService::getPresetName(minutes) + QStringLiteral(" 后自动关闭");
    options.colour = RadioStyle::withAlpha(DesignTokens::primary(), 0.9);
    options.margin = 16;
    options.durationMs = 3000;
    AppSnackbar::show(options);
}

// The timer is cancelled before the sheet closes, so a refresh() set off by the cancellation still
// finds its widgets. The sheet closes even if the service is gone.
void RadioSleepTimerDialog::cancelRunningTimer()
{
    if (m_service)
        m_service->cancelTimer();
    dismiss();
}

// `active` is true only with a live service, which is why the label can call it without another
// check. An inactive timer empties the label, so no old time remains in it. The bar is not bound
// to the service and needs the explicit update().
void RadioSleepTimerDialog::refresh()
{
    const bool active = m_service && m_service->isActive.value();
    m_running->setVisible(active);
    m_remaining->setText(active ? m_service->formattedRemainingTime() : QString());
    m_progress->update();
}

void RadioSleepTimerDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r(rect());
    // The shape reaches 24 px below the widget, so its lower rounded corners are clipped and only
    // the top ones show. At a height of 500 the shape is 524 high and its bottom curves start at
    // 500, just out of sight.
    path.addRoundedRect(r.adjusted(0, 0, 0, 24), 24, 24);
    p.fillPath(path, RadioStyle::sheetSurface(DesignTokens::isDark()));
}
