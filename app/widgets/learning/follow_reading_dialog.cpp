/*
 * Builds a modal card around a caller's recording session and keeps it in step with the caller's
 * observables. The widgets are created once; after that a single refresh reads the observables,
 * reduces them to one of three statuses, sets texts, visibility and scores from it, and finishes
 * by recolouring. Button presses go straight to the caller's callbacks, and their effect comes
 * back through the observables. These are held by reference, so the owner's destruction raises a
 * flag that stops further reads before the card closes.
 */
#include "widgets/learning/follow_reading_dialog.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/image_blur.h"
#include "widgets/learning/follow_reading_palette.h"
#include "widgets/learning/follow_reading_result_panel.h"
#include "widgets/pill_button.h"
#include "widgets/rounded_panel.h"
#include "widgets/tinted_glyph_box.h"
#include "widgets/transparent_scroll_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

/// The recording dot: it breathes between 0.8 and 1.2 times its size.
class RecordingDot : public QWidget {
public:
    explicit RecordingDot(QWidget *parent = nullptr) : QWidget(parent)
    {
        // The largest radius is 5 * 1.2 = 6, a dot 12 wide, so the fixed 14 leaves a pixel free on
        // each side and the pulse is not clipped.
        setFixedSize(14, 14);
        m_pulse = new QVariantAnimation(this);
        // The first and last values are equal, so the endless loop has no jump: 0.8 grows to 1.2
        // at 600 ms and is back at 0.8 at 1200 ms.
        m_pulse->setStartValue(0.8);
        m_pulse->setKeyValueAt(0.5, 1.2);
        m_pulse->setEndValue(0.8);
        m_pulse->setDuration(1200);
        m_pulse->setLoopCount(-1);
        connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_scale = v.toReal();
            update();
        });
    }
    // Called on each refresh, also while a recording is already running; a pulse under way is then
    // left alone. Stopping it when the dot is hidden ends the repaints.
    void setRunning(bool on)
    {
        if (on && m_pulse->state() != QAbstractAnimation::Running)
            m_pulse->start();
        else if (!on)
            m_pulse->stop();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(FollowReadingPalette::dialogRecording());
        const qreal r = 5 * m_scale;
        p.drawEllipse(QPointF(width() / 2.0, height() / 2.0), r, r);
    }

private:
    QVariantAnimation *m_pulse = nullptr;
    qreal m_scale = 1.0;
};

// QLabel draws plain text in the WindowText role. The label's own palette is copied and changed in
// that one role, so its other colours stay.
void followDialogColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Plain text is forced because QLabel otherwise detects rich text by itself, and a reference text
// that contains markup would not be shown literally.
QLabel *followDialogLabel(const QString &text, qreal px, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(label, px, weight);
    return label;
}

} // namespace

FollowReadingDialog::FollowReadingDialog(QString refText, std::function<void()> onStartRecording,
    std::function<void()> onStopRecording, std::function<void()> onPlayRecording, std::function<void()> onPlayOriginal,
    const fw::Observable<bool> &isRecording, const fw::Observable<int> &recordingDuration,
    const fw::Observable<std::optional<QString>> &recordingPath,
    const fw::Observable<std::optional<FollowReadingResult>> &evaluationResult,
    const fw::Observable<bool> &isEvaluating, QObject *owner, QWidget *parent)
    : QWidget(parent), m_refText(std::move(refText)), m_onStart(std::move(onStartRecording)),
      m_onStop(std::move(onStopRecording)), m_onPlayRecording(std::move(onPlayRecording)),
      m_onPlayOriginal(std::move(onPlayOriginal)), m_isRecording(isRecording), m_recordingDuration(recordingDuration),
      m_recordingPath(recordingPath), m_evaluationResult(evaluationResult), m_isEvaluating(isEvaluating), m_owner(owner)
{
    setObjectName(QStringLiteral("FollowReadingDialog"));
    // Comes first, since the refresh and restyle calls below dereference the widgets made here.
    _build();
    if (owner) {
        // The flag is set before closing, so a refresh that still arrives returns before it
        // touches the observables. Passing `this` as context drops the connection if the dialog
        // goes first.
        connect(owner, &QObject::destroyed, this, [this] {
            m_ownerGone = true;
            _closeSelf();
        });
        // All five notifiers lead to the same full refresh, because the status and its texts
        // depend on several values together. Without an owner nothing is bound, and the card keeps
        // the values read at construction.
        fw::bindView(this,
            { m_isRecording.notifier(), m_recordingDuration.notifier(), m_recordingPath.notifier(),
                m_evaluationResult.notifier(), m_isEvaluating.notifier() },
            [this] { _sync(); });
    }
    ThemeWatch::onThemeChanged(this, [this] { _restyle(); });
    _restyle();
    _sync();
}

// A negative count reads as zero. Minutes are not carried into hours: 3725 seconds give 3725 / 60
// = 62 and a remainder of 5, so "62:05".
QString FollowReadingDialog::clockText(int seconds)
{
    const int whole = std::max(0, seconds);
    return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Creates the widgets and wires the buttons, but leaves the status texts and the choice of visible
// buttons to _sync and the theme-dependent label and panel colours to _restyle.
void FollowReadingDialog::_build()
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 20, 24, 24);
    m_column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new TintedGlyphBox(Icons::mic, DesignTokens::primary(), 40, 20, 22, this));
    m_title = followDialogLabel(QStringLiteral("发音准确测评"), 18, QFont::Bold, this);
    header->addWidget(m_title, 1);
    auto *close = new GlyphButton(Icons::close, 22, DesignTokens::secondaryText(DesignTokens::isDark()), 36, this);
    close->setObjectName(QStringLiteral("followReadingClose"));
    close->setToolTip(QStringLiteral("关闭"));
    connect(close, &GlyphButton::clicked, this, [this] { _closeSelf(); });
    header->addWidget(close);
    m_column->addLayout(header);

    // Everything between the header and the buttons lives in this one widget, which is scrolled as
    // a whole, so long content leaves the close button and the actions in place.
    auto *body = new QWidget;
    m_body = body;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(16);
    m_refLabel = followDialogLabel(QStringLiteral("原文"), 14, QFont::DemiBold, body);
    bodyColumn->addWidget(m_refLabel);
    m_refBox = new RoundedPanel(body);
    auto *refColumn = new QVBoxLayout(m_refBox);
    refColumn->setContentsMargins(0, 0, 0, 0);
    m_refBody = followDialogLabel(m_refText, 16, QFont::Medium, nullptr);
    m_refBody->setObjectName(QStringLiteral("followReadingRefText"));
    m_refBody->setWordWrap(true);
    m_refBody->setTextInteractionFlags(Qt::NoTextInteraction);
    m_refBody->setContentsMargins(14, 12, 14, 12);
    // The reference text has its own scroll area inside the body's. The height cap keeps a long
    // text from pushing the status and the scores far down.
    auto *refScroll = makeTransparentScrollArea(m_refBody);
    refScroll->setMaximumHeight(refTextMaxHeight);
    refColumn->addWidget(refScroll);
    bodyColumn->addWidget(m_refBox);

    m_statusPanel = new RoundedPanel(body);
    m_statusPanel->setObjectName(QStringLiteral("followReadingStatus"));
    auto *statusRow = new QHBoxLayout(m_statusPanel);
    statusRow->setContentsMargins(16, 14, 16, 14);
    statusRow->setSpacing(12);
    m_statusIcon = new GlyphIcon(Icons::info_outline, 22, DesignTokens::secondaryText(false), m_statusPanel);
    statusRow->addWidget(m_statusIcon, 0, Qt::AlignVCenter);
    // Shares the row with the status icon; one of the two is visible at a time. The member is a
    // plain QWidget pointer because RecordingDot is local to this source file.
    auto *dot = new RecordingDot(m_statusPanel);
    m_dot = dot;
    statusRow->addWidget(dot, 0, Qt::AlignVCenter);
    auto *statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(4);
    m_statusTitle = followDialogLabel(QString(), 15, QFont::DemiBold, m_statusPanel);
    m_statusTitle->setWordWrap(true);
    m_statusLine = followDialogLabel(QString(), 13, QFont::Normal, m_statusPanel);
    statusTexts->addWidget(m_statusTitle);
    statusTexts->addWidget(m_statusLine);
    statusRow->addLayout(statusTexts, 1);
    bodyColumn->addWidget(m_statusPanel);

    m_result = new FollowReadingResultPanel(FollowReadingResultPanel::Bars::allFour, body);
    bodyColumn->addWidget(m_result);
    bodyColumn->addStretch(1);
    auto *scroll = makeTransparentScrollArea(body);
    scroll->setObjectName(QStringLiteral("followReadingBody"));
    m_column->addWidget(scroll, 1);

    // Inside this function the name hides the member function press. The wrapper copies the action
    // and tests it at click time, since calling an empty std::function throws.
    auto press = [](const std::function<void()> &action) {
        return [action] {
            if (action)
                action();
        };
    };
    // This button stays on show in each status; the ones below take turns.
    m_playOriginal
        = new PillButton(QStringLiteral("播放原文"), PillButton::Kind::filled, press(m_onPlayOriginal), this);
    m_playOriginal->setGlyph(Icons::volume_up);
    m_column->addWidget(m_playOriginal);
    m_stop = new PillButton(QStringLiteral("停止测评"), PillButton::Kind::filled, press(m_onStop), this);
    m_stop->setGlyph(Icons::stop);
    m_stop->setAccent(FollowReadingPalette::dialogRecording());
    m_column->addWidget(m_stop);
    m_start = new PillButton(QStringLiteral("跟读测评"), PillButton::Kind::filled, press(m_onStart), this);
    m_start->setGlyph(Icons::mic);
    m_start->setAccent(FollowReadingPalette::dialogRecording());
    m_column->addWidget(m_start);
    m_pairRow = new QWidget(this);
    auto *pair = new QHBoxLayout(m_pairRow);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(12);
    m_playRecording
        = new PillButton(QStringLiteral("播放录音"), PillButton::Kind::filled, press(m_onPlayRecording), m_pairRow);
    m_playRecording->setGlyph(Icons::play_arrow);
    m_playRecording->setAccent(FollowReadingPalette::dialogDone());
    // Runs the same callback as the start button, so a retry is simply another start for the
    // caller.
    m_retry = new PillButton(QStringLiteral("重新测评"), PillButton::Kind::filled, press(m_onStart), m_pairRow);
    m_retry->setGlyph(Icons::mic);
    m_retry->setAccent(FollowReadingPalette::dialogRecording());
    pair->addWidget(m_playRecording, 1);
    pair->addWidget(m_retry, 1);
    m_column->addWidget(m_pairRow);
    for (PillButton *b : { m_playOriginal, m_stop, m_start, m_playRecording, m_retry })
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Recomputes everything from the current values rather than from what changed, so it may run in
// any order and repeatedly.
void FollowReadingDialog::_sync()
{
    if (m_ownerGone)
        return;
    const bool recording = m_isRecording();
    const bool hasRecording = m_recordingPath().has_value();
    // A running recording wins over an existing path. With a path left from an earlier take,
    // recording = true still gives `recording`; once it is false the path gives `recorded`, and
    // without a path it is `hint`.
    m_status = recording ? Status::recording : (hasRecording ? Status::recorded : Status::hint);
    m_statusIcon->setVisible(m_status != Status::recording);
    m_dot->setVisible(m_status == Status::recording);
    // The cast holds because _build stores nothing but a RecordingDot in m_dot.
    static_cast<RecordingDot *>(m_dot)->setRunning(m_status == Status::recording);
    switch (m_status) {
    case Status::recording:
        m_statusTitle->setText(QStringLiteral("正在测评..."));
        m_statusLine->setText(clockText(m_recordingDuration()));
        break;
    case Status::hint:
        m_statusTitle->setText(QStringLiteral("先听原文，然后点击跟读测评按钮"));
        m_statusLine->clear();
        break;
    case Status::recorded:
        m_statusTitle->setText(QStringLiteral("测评完成"));
        m_statusLine->setText(m_isEvaluating() ? QStringLiteral("正在评测中...") : QStringLiteral("点击播放按钮试听"));
        break;
    }
    // An empty line is hidden rather than left blank, so the layout gives it no room; statusTexts
    // relies on the same hidden state.
    m_statusLine->setVisible(!m_statusLine->text().isEmpty());
    m_result->setResult(m_evaluationResult());
    // The modal layer places a dialog once; a result that appears grows the card in place.
    if (QWidget *host = parentWidget(); host && isVisible()) {
        // Centres the card in its host: a host of 1000 by 800 and a hint of 600 by 500 put the top
        // left corner at (200, 150).
        const QSize hint = sizeHint();
        setGeometry(QRect(QPoint((host->width() - hint.width()) / 2, (host->height() - hint.height()) / 2), hint));
    }
    // The three conditions exclude each other and cover all statuses, so exactly one of stop,
    // start and the pair row is on show.
    m_stop->setVisible(m_status == Status::recording);
    m_start->setVisible(m_status == Status::hint);
    m_pairRow->setVisible(m_status == Status::recorded);
    // Comes after m_status is set, because the tint and the glyph are chosen from it.
    _restyle();
}

// Uses m_status and the theme but no observable, so a theme change can still run it after the
// owner has gone.
void FollowReadingDialog::_restyle()
{
    const bool dark = DesignTokens::isDark();
    followDialogColour(m_title, DesignTokens::mainText(dark));
    followDialogColour(m_refLabel, DesignTokens::secondaryText(dark));
    followDialogColour(m_refBody, DesignTokens::mainText(dark));
    m_refBox->setPanelStyle({ withOpacity(DesignTokens::primary(), dark ? 0.12 : 0.06),
        withOpacity(DesignTokens::primary(), 0.2), 1, 12, {} });
    QColor tint = DesignTokens::secondaryText(dark);
    if (m_status == Status::recording)
        tint = FollowReadingPalette::dialogRecording();
    else if (m_status == Status::recorded)
        tint = FollowReadingPalette::dialogDone();
    // The hint status gets a fainter fill than the two active ones: 0.06 against 0.1 in the light
    // theme, 0.12 against 0.18 in the dark one.
    const bool neutral = m_status == Status::hint;
    m_statusPanel->setPanelStyle(
        { withOpacity(tint, neutral ? (dark ? 0.12 : 0.06) : (dark ? 0.18 : 0.1)), withOpacity(tint, 0.3), 1, 14, {} });
    // The info glyph is also set while recording, but the icon is hidden then and the dot takes
    // its place.
    m_statusIcon->setGlyph(m_status == Status::recorded ? Icons::check_circle : Icons::info_outline);
    m_statusIcon->setColour(tint);
    followDialogColour(m_statusTitle, neutral ? DesignTokens::secondaryText(dark) : tint);
    followDialogColour(m_statusLine, neutral ? DesignTokens::secondaryText(dark) : DesignTokens::mainText(dark));
    update();
}

QStringList FollowReadingDialog::statusTexts() const
{
    QStringList out{ m_statusTitle->text() };
    // isHidden reports the explicit hide made in _sync. isVisible would be false for the whole
    // dialog before it is shown.
    if (!m_statusLine->isHidden())
        out << m_statusLine->text();
    return out;
}

QStringList FollowReadingDialog::actionLabels() const
{
    QStringList out;
    // isVisibleTo also takes a hidden pair row into account and does not need the dialog itself on
    // screen. In `recorded` this yields 播放原文, 播放录音 and 重新测评.
    for (PillButton *b : { m_playOriginal, m_stop, m_start, m_playRecording, m_retry })
        if (b->isVisibleTo(this))
            out << b->text();
    return out;
}

// Matches on the visible label, so a button hidden in the current status cannot be triggered by
// its text.
bool FollowReadingDialog::press(const QString &label)
{
    for (PillButton *b : { m_playOriginal, m_stop, m_start, m_playRecording, m_retry })
        if (b->isVisibleTo(this) && b->text() == label) {
            b->click();
            return true;
        }
    return false;
}

QSize FollowReadingDialog::sizeHint() const
{
    // Without a parent, window() is the dialog itself, which cannot serve as its own measure; the
    // 800 by 600 fallback applies then. It gives a width of min(600, 720) = 600 and a height limit
    // of 510.
    const QWidget *host = parentWidget() ? parentWidget() : window();
    const QSize space = host && host != this ? host->size() : QSize(800, 600);
    const int width = std::min(maxWidth, int(space.width() * widthShare));
    // Header, gaps and the buttons around the body, which scrolls only when the card is full.
    m_body->adjustSize();
    const int buttons = m_pairRow->isVisibleTo(this) ? 1 : 2;
    // The sum repeats _build's margins (20 and 24) and its spacing of 16, so a change there
    // belongs here too. With two button rows the fixed part is 20 + 40 + 24 + 120 + 48 = 252; a
    // body 200 high then asks for 452.
    const int wanted = m_body->sizeHint().height() + 20 + 40 + 24 + buttons * 60 + 16 * 3;
    return { width, std::min(int(space.height() * heightShare), wanted) };
}

bool FollowReadingDialog::event(QEvent *e)
{
    // The size hint is measured against the parent, so a new parent makes the earlier hint stale.
    if (e->type() == QEvent::ParentChange)
        updateGeometry();
    return QWidget::event(e);
}

void FollowReadingDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QPainterPath card;
    // The half-pixel inset puts the middle of the 1 px border on pixel centres, which keeps the
    // line sharp and wholly inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    p.fillPath(card, DesignTokens::cardColor(dark));
    p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
    p.drawPath(card);
}

// Tries the modal layer first and falls back to hiding when there is no window or the layer's
// close returns false. After a successful close it returns at once and touches no member.
void FollowReadingDialog::_closeSelf()
{
    if (auto *window = fw::AppWindow::current())
        if (window->modalLayer()->close(this))
            return;
    hide();
}

QCoro::Task<> FollowReadingDialog::present(fw::AppWindow *window, FollowReadingDialog *dialog)
{
    // The dialog is deleted when it cannot be presented, so a caller must not use its pointer
    // after passing it in with a null window.
    if (!window) {
        delete dialog;
        co_return;
    }
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::Dialog;
    options.barrierDismissible = true;
    options.barrierColor = FollowReadingPalette::backdropScrim();
    options.backdrop = [](const QImage &under) {
        // Blurred at half size: a blur this wide loses nothing there and costs a quarter.
        QImage half = under.scaled(under.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Halving the pixel ratio along with the pixels keeps the logical size: 1600 by 1200 at
        // ratio 2 and 800 by 600 at ratio 1 both cover 800 by 600.
        half.setDevicePixelRatio(under.devicePixelRatio() / 2);
        return ImageBlur::gaussian(half, backdropBlurSigma);
    };
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    QWidget *content = dialog;
    // The options and the task are locals of this coroutine, so they stay alive until the wait is
    // over.
    auto presenting = layer->present(content, options);
    co_await std::move(presenting);
}
