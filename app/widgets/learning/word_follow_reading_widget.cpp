/*
 * Draws the follow-reading card and turns its buttons into calls on a WordFollowReadingState,
 * which holds all the attempt logic. The child widgets are built once; afterwards changes of the
 * state's observables lead to _refreshSection, which picks the visible row and fills in clock and
 * result. Visibility is separate: it is worked out at construction and when the text changes, and
 * the first time the card shows it also starts the engine. Theme changes only recolour the
 * existing widgets.
 */
#include "widgets/learning/word_follow_reading_widget.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "widgets/learning/follow_reading_palette.h"
#include "widgets/learning/follow_reading_result_panel.h"
#include "widgets/learning/word_follow_reading_state.h"
#include "widgets/pill_button.h"
#include "widgets/progress_spinner.h"
#include "widgets/rounded_panel.h"
#include "widgets/tinted_glyph_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int kFollowReadingSectionHeight = 48;

// One probe shared by all cards. As a function-local static it is created on first use, so it can
// be installed at any point of start-up; while empty, the setting counts as on.
std::function<bool()> &followReadingProbe()
{
    static std::function<bool()> probe;
    return probe;
}

// A QLabel draws plain text in the WindowText role, so changing that one colour leaves the rest of
// its palette alone.
void followReadingColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

/// The red dot beside "正在录音...": it grows from 0.8 to 1.2 of its size over 600 ms and back,
/// while it is on screen.
class FollowReadingRecordingDot : public QWidget {
public:
    explicit FollowReadingRecordingDot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        // One loop is the whole way out and back: 0.8 at 0 ms, 1.2 at 600 ms, 0.8 at 1200 ms.
        // Equal start and end values let the endless loop repeat without a jump.
        m_pulse.setDuration(1200);
        m_pulse.setStartValue(0.8);
        m_pulse.setKeyValueAt(0.5, 1.2);
        m_pulse.setEndValue(0.8);
        m_pulse.setLoopCount(-1);
        QObject::connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The radius runs from 4 to 6 pixels, with the pale halo 2.5 pixels wider. While the
        // animation is stopped the scale is a neutral 1.0.
        const qreal scale = m_pulse.state() == QAbstractAnimation::Running ? m_pulse.currentValue().toReal() : 1.0;
        const qreal radius = 5 * scale;
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(FollowReadingPalette::recording(), 0.25));
        p.drawEllipse(QRectF(rect()).center(), radius + 2.5, radius + 2.5);
        p.setBrush(FollowReadingPalette::recording());
        p.drawEllipse(QRectF(rect()).center(), radius, radius);
    }
    // A QStackedWidget hides the pages that are not current, so the pulse, and the repaints it
    // causes, stops whenever the recording row is not the one showing.
    void showEvent(QShowEvent *) override { m_pulse.start(); }
    void hideEvent(QHideEvent *) override { m_pulse.stop(); }

private:
    QVariantAnimation m_pulse;
};
} // namespace

// Existing cards are not refreshed: each asks the probe when it is built and when its text
// changes, so a changed setting reaches a card only then.
void WordFollowReadingWidget::setSettingProbe(std::function<bool()> probe)
{
    followReadingProbe() = std::move(probe);
}

bool WordFollowReadingWidget::appliesTo(const QString &text, const QString &language)
{
    // ё and Ё are listed on their own because Unicode places them outside the а-я and А-Я ranges.
    // A single match is enough, so mixed text such as "ok да" applies.
    static const QRegularExpression cyrillic(QStringLiteral("[а-яА-ЯёЁ]"));
    return language == QStringLiteral("ru") && !text.isEmpty() && text.contains(cyrillic);
}

// The state is a child of the card, so Qt deletes it along with the card. It also owns the text
// from here on; the widget reads it back through refText().
WordFollowReadingWidget::WordFollowReadingWidget(
    QString referenceText, QString language, std::function<void()> onPlayReference, QWidget *parent)
    : QWidget(parent), m_language(std::move(language)), m_onPlayReference(std::move(onPlayReference)),
      m_state(new WordFollowReadingState(std::move(referenceText), this))
{
    setObjectName(QStringLiteral("WordFollowReadingWidget"));
    // The order matters: binding, restyling and refreshing all use the widgets created here.
    _build();
    fw::bindView(this,
        { m_state->isRecording.notifier(), m_state->isEvaluating.notifier(), m_state->recordingDuration.notifier(),
            m_state->evaluationResult.notifier() },
        [this] { _refreshSection(); });
    ThemeWatch::onThemeChanged(this, [this] { _restyle(); });
    _restyle();
    _refreshSection();
    _applyVisibility();
}

WordFollowReadingWidget::~WordFollowReadingWidget() = default;

void WordFollowReadingWidget::setSpeech(std::shared_ptr<SpeechPlayback> speech)
{
    m_state->setSpeech(std::move(speech));
}

void WordFollowReadingWidget::setReferenceText(QString referenceText)
{
    // Returning here keeps the same text from asking the setting again, which could otherwise
    // change whether the card shows.
    if (referenceText == m_state->refText())
        return;
    m_state->setRefText(std::move(referenceText));
    _refreshSection();
    // The text is not an observable, so no notification would re-evaluate the visibility after it
    // changes.
    _applyVisibility();
}

void WordFollowReadingWidget::_applyVisibility()
{
    const auto &probe = followReadingProbe();
    m_shown = appliesTo(m_state->refText(), m_language) && (!probe || probe());
    // A hidden card takes no room in its column.
    setMaximumHeight(m_shown ? QWIDGETSIZE_MAX : 0);
    m_card->setVisible(m_shown);
    // Shown again only when this card hid itself: a parentless card must not become a window.
    if (!m_shown && !isHidden()) {
        hide();
        // Remembers who did the hiding. If the owner hid the card, isHidden() is already true, the
        // flag stays false and a later fitting text does not force the card back on screen.
        m_hiddenByCard = true;
    } else if (m_shown && m_hiddenByCard) {
        m_hiddenByCard = false;
        show();
    }
    // A card that does not apply never wakes the engine. The check is repeated at each visibility
    // change because a card may become shown only with a later text.
    if (m_shown && !m_state->m_initStarted)
        fw::fireAndForget(m_state->_initSDK(), QStringLiteral("WordFollowReadingWidget.initSDK"));
}

void WordFollowReadingWidget::_build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new RoundedPanel(this);
    m_card->setObjectName(QStringLiteral("followReadingCard"));
    outer->addWidget(m_card);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_tile = new TintedGlyphBox(Icons::mic, DesignTokens::primary(), 36, 10, 20, m_card);
    header->addWidget(m_tile);
    m_title = new QLabel(QStringLiteral("发音准确测评"), m_card);
    m_title->setObjectName(QStringLiteral("followReadingTitle"));
    AppFont::setScaledFont(m_title, 16, QFont::DemiBold);
    // The stretch factor gives the title all spare width, which pushes the listen button to the
    // right edge.
    header->addWidget(m_title, 1);
    m_listen = new PillButton(
        QStringLiteral("听原文"), PillButton::Kind::text,
        [this] {
            // The callback is optional; without one a click does nothing.
            if (m_onPlayReference)
                m_onPlayReference();
        },
        m_card);
    m_listen->setObjectName(QStringLiteral("followReadingListen"));
    m_listen->setGlyph(Icons::volume_up);
    header->addWidget(m_listen);
    column->addLayout(header);

    m_section = new QStackedWidget(m_card);
    m_section->setObjectName(QStringLiteral("followReadingSection"));
    // All three rows share this height, so switching between them does not shift the result panel
    // below.
    m_section->setFixedHeight(kFollowReadingSectionHeight);

    m_startButton = new PillButton(
        QStringLiteral("开始跟读"), PillButton::Kind::filled,
        [this] { fw::fireAndForget(m_state->_startRecording(), QStringLiteral("WordFollowReadingWidget.start")); },
        m_section);
    m_startButton->setObjectName(QStringLiteral("followReadingStart"));
    m_startButton->setGlyph(Icons::mic);
    m_startButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_section->addWidget(m_startButton);

    m_recordingRow = new QWidget(m_section);
    m_recordingRow->setObjectName(QStringLiteral("followReadingRecording"));
    auto *recording = new QHBoxLayout(m_recordingRow);
    recording->setContentsMargins(4, 0, 0, 0);
    recording->setSpacing(10);
    recording->addWidget(new FollowReadingRecordingDot(m_recordingRow));
    m_recordingLabel = new QLabel(QStringLiteral("正在录音..."), m_recordingRow);
    AppFont::setScaledFont(m_recordingLabel, 15, QFont::Medium);
    recording->addWidget(m_recordingLabel);
    // Created without text; _refreshSection fills it before it makes the recording row current.
    m_clock = new QLabel(m_recordingRow);
    m_clock->setObjectName(QStringLiteral("followReadingClock"));
    AppFont::setScaledFont(m_clock, 15, QFont::DemiBold);
    recording->addWidget(m_clock);
    // Takes the spare width, so the stop button stays at the right end as the clock text changes
    // width.
    recording->addStretch(1);
    m_stopButton = new PillButton(
        QStringLiteral("停止"), PillButton::Kind::filled,
        [this] { fw::fireAndForget(m_state->_stopRecording(), QStringLiteral("WordFollowReadingWidget.stop")); },
        m_recordingRow);
    m_stopButton->setObjectName(QStringLiteral("followReadingStop"));
    m_stopButton->setGlyph(Icons::stop);
    m_stopButton->setAccent(FollowReadingPalette::recording());
    recording->addWidget(m_stopButton);
    m_section->addWidget(m_recordingRow);

    m_evaluatingRow = new QWidget(m_section);
    m_evaluatingRow->setObjectName(QStringLiteral("followReadingEvaluating"));
    auto *evaluating = new QHBoxLayout(m_evaluatingRow);
    evaluating->setContentsMargins(0, 0, 0, 0);
    evaluating->setSpacing(10);
    // Together with the equal stretch after the label, this centres the spinner and its text.
    evaluating->addStretch(1);
    evaluating->addWidget(new ProgressSpinner(18, 2, DesignTokens::primary(), m_evaluatingRow));
    m_evaluatingLabel = new QLabel(QStringLiteral("正在评测中..."), m_evaluatingRow);
    AppFont::setScaledFont(m_evaluatingLabel, 14);
    evaluating->addWidget(m_evaluatingLabel);
    evaluating->addStretch(1);
    m_section->addWidget(m_evaluatingRow);
    column->addWidget(m_section);

    m_result = new FollowReadingResultPanel(m_card);
    column->addWidget(m_result);
}

void WordFollowReadingWidget::_refreshSection()
{
    const WordFollowReadingState &state = *m_state;
    // Recording must be tested first: isEvaluating is true during a recording as well, so the
    // other order would hide the clock and the stop button.
    if (state.isRecording.value()) {
        m_clock->setText(WordFollowReadingState::_formatDuration(state.recordingDuration.value()));
        m_section->setCurrentWidget(m_recordingRow);
    } else if (state.isEvaluating.value()) {
        m_section->setCurrentWidget(m_evaluatingRow);
    } else {
        // Any result counts, a failure included, so after a timeout the button also offers another
        // try.
        m_startButton->setText(
            state.evaluationResult.value() ? QStringLiteral("重新跟读") : QStringLiteral("开始跟读"));
        m_section->setCurrentWidget(m_startButton);
    }
    // This method runs on every clock tick too; the comparison spares the panel a reset when only
    // the duration has changed.
    if (m_result->result() != state.evaluationResult.value())
        m_result->setResult(state.evaluationResult.value());
}

void WordFollowReadingWidget::_restyle()
{
    // Sets only what is chosen per theme or palette here. It touches no text or state, so it may
    // run in the middle of a recording.
    const bool dark = DesignTokens::isDark();
    m_card->setPanelStyle({ DesignTokens::cardColor(dark), DesignTokens::cardBorder(dark), 1, 18, {} });
    followReadingColour(m_title, DesignTokens::mainText(dark));
    followReadingColour(m_recordingLabel, FollowReadingPalette::recording());
    followReadingColour(m_clock, DesignTokens::mainText(dark));
    followReadingColour(m_evaluatingLabel, DesignTokens::secondaryText(dark));
}
