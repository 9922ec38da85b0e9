/*
 * Draws the recording dialog and turns its taps into calls on the pronunciation controller. The
 * areas for the three states are built once in the constructor, and sync() shows the one that fits
 * the controller's values. A tap therefore starts a controller task, and the view changes when the
 * bound values do. Finishing goes one step further and closes the dialog once the upload task has
 * ended. A single looping animation drives the ring around the red microphone. Without a
 * controller the dialog stays idle and its recording taps do nothing.
 */
#include "modules/word_actions/pronunciation_recording_dialog.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/icons.h"
#include "design/theme_carry.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/word_actions/word_pronunciation_controller.h"
#include "modules/word_actions/word_pronunciation_palette.h"
#include "widgets/glyph_button.h"
#include "widgets/loading_animation.h"
#include "widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace Pal = WordPronunciationPalette;

namespace {

// The label has no parent here; the layout it is added to gives it one. The colour goes into the
// label's own palette, so it stays as passed in.
QLabel *recordingLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, size, weight);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// A tappable rounded box with a centred text.
class RecordingButton : public RoundedPanel {
public:
    RecordingButton(const QString &text, QColor fill, QColor ink, std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        setPanelStyle(RoundedPanel::Style{ fill, Qt::transparent, 0, 12, {} });
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        auto *label = recordingLabel(text, 15, QFont::DemiBold, ink);
        label->setAlignment(Qt::AlignCenter);
        row->addWidget(label);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that took the press, even when the pointer has moved
        // away. The rect check lets the user drag off the button to call the tap off.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The idle microphone: a 72 px circle in the primary colour.
class RecordingMicButton : public QWidget {
public:
    explicit RecordingMicButton(std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setFixedSize(72, 72);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Pal::primary());
        p.drawEllipse(rect());
        // Insetting the 72 px box by 20 on each side leaves a 32 px icon.
        AppIcon::paint(p, Icons::mic, QRectF(rect()).adjusted(20, 20, -20, -20), Pal::white());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// The red microphone over a ring whose diameter follows the pulse: 70 + 10 × its value.
class PronunciationRecordingDialog::RecordingPulse : public QWidget {
public:
    // The animation is borrowed from the dialog, which owns it. With this widget as the context
    // object, the connection ends when the widget goes.
    explicit RecordingPulse(QVariantAnimation *pulse) : m_pulse(pulse)
    {
        // The widest ring is 80 px, so 84 px holds it with 2 px to spare on each side.
        setFixedSize(84, 84);
        QObject::connect(pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF c = QRectF(rect()).center();
        // A value of 0.5 gives a ring of 75 px; the ellipse below takes radii, hence the halves.
        const qreal ring = 70 + 10 * m_pulse->currentValue().toReal();
        p.setBrush(Pal::recordingRed(0.1));
        p.drawEllipse(c, ring / 2, ring / 2);
        // The inner disc of 60 px lies over the ring in the same translucent red, so the overlap
        // looks stronger than the rim.
        p.drawEllipse(c, 30, 30);
        AppIcon::paint(p, Icons::mic, QRectF(c.x() - 15, c.y() - 15, 30, 30), Pal::recordingRed());
    }

private:
    QVariantAnimation *m_pulse;
};

// A 4 px bar showing the share sent.
class PronunciationRecordingDialog::ProgressLine : public QWidget {
public:
    ProgressLine() { setFixedHeight(4); }
    void setValue(qreal v)
    {
        // The share is clamped to 0..1, so a value such as 1.2 draws a full bar and not one past
        // the edge.
        m_value = qBound(0.0, v, 1.0);
        update();
    }
    qreal value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The theme is asked at each paint, so the track takes the current mode and not the one
        // the dialog was opened with.
        p.setBrush(Pal::progressTrack(DesignTokens::isDark()));
        p.drawRoundedRect(QRectF(rect()), 2, 2);
        p.setBrush(Pal::primary());
        // A share of 0.4 on a 300 px bar fills 120 px from the left.
        p.drawRoundedRect(QRectF(0, 0, width() * m_value, height()), 2, 2);
    }

private:
    qreal m_value = 0;
};

PronunciationRecordingDialog::PronunciationRecordingDialog(bool dark, QString word, QWidget *parent)
    : QWidget(parent), m_dark(dark), m_word(std::move(word))
{
    // The dialog's own surfaces follow a switch like the tokens.
    using Role = ThemeCarry::Role;
    ThemeCarry::usePairs(this,
        { { Pal::dialog(false), Pal::dialog(true), Role::surface },
            { Pal::cardBorder(false), Pal::cardBorder(true), Role::line },
            { Pal::wordBox(false), Pal::wordBox(true), Role::surface },
            { Pal::closeButton(false), Pal::closeButton(true), Role::surface } });
    setObjectName(QStringLiteral("PronunciationRecordingDialog"));
    // The controller may be missing, and it is held by a QPointer, so every use below checks it
    // first.
    m_controller = fw::Container::instance().tryFind<WordPronunciationController>();
    m_pulse = new QVariantAnimation(this);
    m_pulse->setDuration(2000);
    // The value climbs from 0 to 1 in the first second and falls back in the next; at 500 ms it is
    // 0.5. Ending where it began keeps the endless loop free of a jump.
    m_pulse->setKeyValueAt(0.0, 0.0);
    m_pulse->setKeyValueAt(0.5, 1.0);
    m_pulse->setKeyValueAt(1.0, 0.0);
    m_pulse->setLoopCount(-1);
    m_pulse->start();

    setAttribute(Qt::WA_StyledBackground, false);
    setMaximumWidth(maxWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new RoundedPanel;
    card->setPanelStyle(RoundedPanel::Style{ Pal::dialog(dark), Pal::cardBorder(dark), 1, 20, {} });
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->addWidget(recordingLabel(QStringLiteral("录制发音"), 18, QFont::Bold, DesignTokens::mainText(dark)));
    header->addStretch(1);
    auto *close = new GlyphButton(Icons::close, 18, DesignTokens::secondaryText(dark), 32);
    close->setObjectName(QStringLiteral("recordingClose"));
    connect(close, &GlyphButton::clicked, this, [this] { tapClose(); });
    header->addWidget(close);
    column->addLayout(header);

    auto *wordBox = new RoundedPanel;
    wordBox->setPanelStyle(RoundedPanel::Style{ Pal::wordBox(dark), Qt::transparent, 0, 12, {} });
    auto *wordRow = new QHBoxLayout(wordBox);
    wordRow->setContentsMargins(16, 14, 16, 14);
    auto *wordLabel = recordingLabel(m_word, 22, QFont::DemiBold, DesignTokens::mainText(dark));
    wordLabel->setAlignment(Qt::AlignCenter);
    wordLabel->setWordWrap(true);
    wordRow->addWidget(wordLabel);
    column->addWidget(wordBox);

    m_idle = new QWidget;
    auto *idle = new QVBoxLayout(m_idle);
    idle->setContentsMargins(0, 8, 0, 0);
    idle->setSpacing(12);
    idle->addStretch(1);
    // The stretches above and below keep the microphone and its hint in the middle of the
    // fixed-height area.
    idle->addWidget(new RecordingMicButton([this] { tapMicrophone(); }), 0, Qt::AlignHCenter);
    auto *hint = recordingLabel(QStringLiteral("点击开始录音"), 14, QFont::Normal, DesignTokens::secondaryText(dark));
    hint->setAlignment(Qt::AlignCenter);
    idle->addWidget(hint);
    idle->addStretch(1);
    column->addWidget(m_idle);

    m_recording = new QWidget;
    auto *rec = new QVBoxLayout(m_recording);
    rec->setContentsMargins(0, 0, 0, 0);
    rec->setSpacing(12);
    rec->addWidget(new RecordingPulse(m_pulse), 0, Qt::AlignHCenter);
    m_clock = recordingLabel(formatDuration(0), 32, QFont::Bold, DesignTokens::mainText(dark));
    m_clock->setAlignment(Qt::AlignCenter);
    rec->addWidget(m_clock);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // The stretch factors 1 and 2 share out the width left after the spacing, so finishing gets
    // about twice the room of starting over.
    buttons->addWidget(new RecordingButton(QStringLiteral("重录"), Pal::closeButton(dark), DesignTokens::mainText(dark),
                           [this] { tapRerecord(); }),
        1);
    buttons->addWidget(
        new RecordingButton(QStringLiteral("完成录音"), Pal::primary(), Pal::white(), [this] { tapFinish(); }), 2);
    rec->addLayout(buttons);
    column->addWidget(m_recording);

    m_uploading = new QWidget;
    auto *up = new QVBoxLayout(m_uploading);
    up->setContentsMargins(0, 8, 0, 0);
    up->setSpacing(12);
    up->addStretch(1);
    up->addWidget(new LoadingAnimation(LoadingType::spinner, LoadingSize::medium), 0, Qt::AlignHCenter);
    auto *sending = recordingLabel(QStringLiteral("正在上传..."), 14, QFont::Normal, DesignTokens::secondaryText(dark));
    sending->setAlignment(Qt::AlignCenter);
    up->addWidget(sending);
    m_progress = new ProgressLine;
    up->addWidget(m_progress);
    up->addStretch(1);
    column->addWidget(m_uploading);
    // One height for the three states: the dialog keeps its place while the state changes.
    for (QWidget *state : { m_idle, m_recording, m_uploading })
        state->setFixedHeight(stateAreaHeight);

    // One callback serves all four values, because state, clock and progress are cheap to set
    // together and then can't disagree.
    if (m_controller) {
        fw::bindView(this,
            { m_controller->isUploading.notifier(), m_controller->isRecording.notifier(),
                m_controller->recordingDuration.notifier(), m_controller->uploadProgress.notifier() },
            [this] { sync(); });
    }
    // The first call sets the state at opening, which may already be recording or uploading. It is
    // also what hides the other two areas when there is no controller to bind to.
    sync();
}

// A destructor can't wait, so the cancel runs as a detached task of the controller and needs
// nothing from the dialog. This covers the close button, a tap on the barrier and the loss of the
// parent alike.
PronunciationRecordingDialog::~PronunciationRecordingDialog()
{
    m_pulse->stop();
    // Going away while recording, however it happens, never leaves the microphone running.
    if (m_controller && m_controller->isRecording.value())
        fw::fireAndForget(m_controller->cancelRecording(), QStringLiteral("PronunciationRecordingDialog.dispose"));
}

// The width is always asked for in full, whatever the word's length; only the height follows the
// content.
QSize PronunciationRecordingDialog::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    return QSize(maxWidth, hint.height());
}

QString PronunciationRecordingDialog::formatDuration(qint64 seconds)
{
    // A negative count is shown as zero.
    const qint64 s = std::max<qint64>(0, seconds);
    // Both parts are padded to two digits: 125 gives "02:05", and 6000 gives "100:00" since the
    // minutes may grow wider.
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString PronunciationRecordingDialog::clockText() const
{
    return m_clock->text();
}
qreal PronunciationRecordingDialog::pulseValue() const
{
    return m_pulse->currentValue().toReal();
}

// Brings the whole view in line with the controller; it can run at any time and as often as
// needed.
void PronunciationRecordingDialog::sync()
{
    const bool uploading = m_controller && m_controller->isUploading.value();
    const bool recording = m_controller && m_controller->isRecording.value();
    // Uploading wins when both flags are set, so a recording on its way out shows its progress and
    // not the clock.
    m_state = uploading ? State::uploading : recording ? State::recording : State::idle;
    m_idle->setVisible(m_state == State::idle);
    m_recording->setVisible(m_state == State::recording);
    m_uploading->setVisible(m_state == State::uploading);
    if (m_controller) {
        // The clock and the bar are set in every state, so they already hold the right values when
        // their area appears.
        m_clock->setText(formatDuration(m_controller->recordingDuration.value()));
        m_progress->setValue(m_controller->uploadProgress.value());
    }
}

void PronunciationRecordingDialog::tapMicrophone()
{
    if (m_controller)
        fw::fireAndForget(m_controller->startRecording(), QStringLiteral("PronunciationRecordingDialog.start"));
}

// This only cancels the current recording. The user starts the next one with the microphone, which
// comes back once the controller reports that recording has ended.
void PronunciationRecordingDialog::tapRerecord()
{
    if (m_controller)
        fw::fireAndForget(m_controller->cancelRecording(), QStringLiteral("PronunciationRecordingDialog.rerecord"));
}

void PronunciationRecordingDialog::tapFinish()
{
    // The flag stops a second tap from starting another upload while the first one runs. It isn't
    // reset, because the same task ends by closing the dialog.
    if (!m_controller || m_finishing)
        return;
    m_finishing = true;
    // The lambda captures nothing and takes its pointers as parameters. Parameters are copied into
    // the coroutine's frame, while captures would live in the lambda object, which is gone once
    // tapFinish() returns and the upload still runs.
    const auto finish = [](QPointer<PronunciationRecordingDialog> dialog,
                            QPointer<WordPronunciationController> controller) -> QCoro::Task<> {
        if (controller) {
            QCoro::Task<> uploading = controller->finishRecordingAndUpload();
            co_await std::move(uploading);
        }
        // The user may have closed the dialog during the upload, so it is checked again after the
        // wait.
        if (dialog)
            dialog->closeSelf();
    };
    fw::fireAndForget(finish(QPointer<PronunciationRecordingDialog>(this), m_controller),
        QStringLiteral("PronunciationRecordingDialog.finish"));
}

void PronunciationRecordingDialog::tapClose()
{
    closeSelf();
}

void PronunciationRecordingDialog::closeSelf()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // The modal layer closes the dialog if it can. Where there is no window or close() returns
    // false, the dialog removes itself, with deleteLater() because the call can come from a click
    // handler of one of its own children.
    if (!window || !window->modalLayer()->close(this))
        deleteLater();
}

QCoro::Task<> PronunciationRecordingDialog::open(bool dark, QString word)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        co_return;
    fw::ModalOptions options;
    // A tap outside the dialog closes it even during a recording; the destructor then cancels that
    // recording.
    options.barrierDismissible = true;
    auto *dialog = new PronunciationRecordingDialog(dark, std::move(word));
    QCoro::Task<std::optional<QVariant>> shown = window->modalLayer()->present(dialog, options);
    // The result of the modal is dropped: callers learn only that the dialog has closed.
    co_await std::move(shown);
}
