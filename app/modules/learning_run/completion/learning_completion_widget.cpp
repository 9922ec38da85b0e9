/*
 * Builds the completion screen and plays its opening sequence. The constructor creates the
 * sections, lays the confetti layer over them, notes the opening time and starts a chain of
 * single-shot ticks. Each tick recomputes every animated value from the time elapsed since opening
 * and pushes it into the medallion, the opacity effects, the slide holders and the stats card.
 * Since nothing is added up from frame to frame, a late tick skips ahead instead of slowing the
 * sequence. The haptic crescendo is scheduled once at the start and runs apart from the ticks.
 */
#include "modules/learning_run/completion/learning_completion_widget.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "framework/clock.h"
#include "framework/platform/haptics.h"
#include "modules/learning_run/completion/action_buttons_widget.h"
#include "modules/learning_run/completion/celebration_icon_widget.h"
#include "modules/learning_run/completion/completion_palette.h"
#include "modules/learning_run/completion/learning_stats_card.h"
#include "widgets/effects/full_screen_confetti_widget.h"
#include "widgets/glyph_icon.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

/// One timed animation of the sequence: when it starts after opening, how long it runs.
struct CompletionAnimation {
    qint64 startMs;
    qint64 durationMs;
    QEasingCurve::Type curve;

    // Gives 0 until the start, then the eased progress, and stays at the curve's end value
    // afterwards. For a start of 400 and a duration of 800, elapsed 800 is progress 0.5, which
    // OutCubic turns into 0.875.
    double at(qint64 elapsed) const
    {
        if (elapsed <= startMs)
            return 0;
        const double progress = std::min(1.0, double(elapsed - startMs) / double(durationMs));
        return QEasingCurve(curve).valueForProgress(progress);
    }
};

constexpr CompletionAnimation kCompletionFade{ 100, 600, QEasingCurve::OutCubic };
// OutBack rises above 1 before it settles, so users of this value must accept more than 1; the
// medallion's disc briefly grows past its final size.
constexpr CompletionAnimation kCompletionScale{ 100, 800, QEasingCurve::OutBack };
constexpr CompletionAnimation kCompletionConfetti{ 200, 4000, QEasingCurve::Linear };
constexpr CompletionAnimation kCompletionSlide{ 400, 800, QEasingCurve::OutCubic };
constexpr CompletionAnimation kCompletionStats{ 600, 1200, QEasingCurve::OutCubic };
constexpr int kCompletionFrameMs = 16;

/// The title painted with the primary-to-secondary gradient.
class CompletionGradientTitle : public QWidget {
public:
    explicit CompletionGradientTitle(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
    {
        AppFont::setScaledFont(this, 32, QFont::Black);
        setMinimumHeight(fontMetrics().height() + 4);
    }
    QSize sizeHint() const override
    {
        return { fontMetrics().horizontalAdvance(m_text) + 8, fontMetrics().height() + 4 };
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int w = fontMetrics().horizontalAdvance(m_text);
        // The gradient spans the text, not the widget, so both end colours show however wide the
        // title's row is.
        const QRectF box((width() - w) / 2.0, 0, w, height());
        QLinearGradient gradient(box.topLeft(), box.topRight());
        gradient.setColorAt(0, DesignTokens::primary());
        gradient.setColorAt(1, DesignTokens::secondary());
        // QPainter draws text with its pen, so the gradient has to be the pen's brush.
        painter.setPen(QPen(QBrush(gradient), 1));
        painter.setFont(font());
        TextPaint::draw(painter, rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

/// Lines `text` takes at `width` with the label's wrapping.
int wrappedLines(const QFont &font, const QString &text, int width)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the next createLine, because it decides how much text
        // this line takes. Once the text is used up, createLine returns an invalid line and the
        // loop ends.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

/// The narrowest width at which `text` still takes the lines it takes at `width`, so a wrapped
/// message ends in a full last line rather than one character on its own.
int balancedWidth(const QFont &font, const QString &text, int width)
{
    const int lines = wrappedLines(font, text, width);
    if (lines <= 1 || width <= 1)
        return width;
    // Bisects between half the width and the full width, relying on narrower text never taking
    // fewer lines. A text 320 long in a width of 300 takes two lines and ends up at somewhat over
    // 160, depending on where it may break.
    int low = width / 2;
    int high = width;
    while (low < high) {
        const int mid = (low + high) / 2;
        // high is only moved to a width that keeps the line count, so the result fits even if the
        // search stops at the full width.
        if (wrappedLines(font, text, mid) <= lines)
            high = mid;
        else
            low = mid + 1;
    }
    return high;
}

/// The rounded pill around the encouragement line.
class CompletionSubtitlePill : public QWidget {
public:
    explicit CompletionSubtitlePill(const QString &text, QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(8);
        row->addWidget(new GlyphIcon(Icons::auto_awesome, 18, CompletionPalette::gold(), this), 0, Qt::AlignVCenter);
        m_label = new QLabel(text, this);
        m_label->setObjectName(QStringLiteral("completionSubtitle"));
        m_label->setWordWrap(true);
        m_label->setAlignment(Qt::AlignCenter);
        AppFont::setScaledFont(m_label, 15, QFont::Medium);
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, DesignTokens::mainText(DesignTokens::isDark()));
        m_label->setPalette(palette);
        // At most three lines.
        m_label->setMaximumHeight(m_label->fontMetrics().lineSpacing() * 3 + 4);
        row->addWidget(m_label, 1);
        row->addWidget(new GlyphIcon(Icons::auto_awesome, 18, CompletionPalette::gold(), this), 0, Qt::AlignVCenter);
        // The label's width is known only once the row has laid it out, so balancing waits for its
        // resize events.
        m_label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The label already has its new width when this event arrives. The event is passed on, so
        // the label handles its resize as usual.
        if (watched == m_label && event->type() == QEvent::Resize)
            _balanceLines();
        return QWidget::eventFilter(watched, event);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The inset of one pixel keeps the outline inside the widget, where it is not clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
        painter.fillPath(path, withOpacity(DesignTokens::primary(), DesignTokens::isDark() ? 0.2 : 0.08));
        painter.setPen(QPen(withOpacity(DesignTokens::primary(), 0.25), 1));
        painter.drawPath(path);
    }

private:
    /// Equal side margins narrow the text to its balanced width; the label keeps its own width,
    /// so this never resizes it again.
    void _balanceLines()
    {
        const int width = m_label->width();
        // One spare pixel on top of the balanced width, but never more than the label has. For a
        // label of 300 and a balanced width of 170, text is 171 and each side margin 64.
        const int text = std::min(width, balancedWidth(m_label->font(), m_label->text(), width) + 1);
        const int side = (width - text) / 2;
        // Margins are touched only when they change, which spares a needless layout pass.
        if (m_label->contentsMargins().left() != side)
            m_label->setContentsMargins(side, 0, side, 0);
    }

    QLabel *m_label = nullptr;
};

/// Holds one section and shows it moved down by `offset` of its own height (the slide-in) and
/// narrowed around its centre by `scale`; the layout around it keeps the section's place.
class CompletionSlideHolder : public QWidget {
public:
    // The holder becomes the child's parent and so owns it; it has no layout, and place() alone
    // sets the child's geometry.
    CompletionSlideHolder(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child) { child->setParent(this); }
    void setMotion(double offset, double scale)
    {
        m_offset = offset;
        m_scale = scale;
        place();
    }
    QSize sizeHint() const override { return m_child->sizeHint(); }
    QSize minimumSizeHint() const override { return m_child->minimumSizeHint(); }
    bool hasHeightForWidth() const override { return m_child->hasHeightForWidth(); }
    // Height-for-width is forwarded like the size hints; without it the column could not give a
    // wrapped subtitle the height it needs at the actual width.
    int heightForWidth(int w) const override { return m_child->heightForWidth(w); }

protected:
    // A resize places the child again with the last motion, so resizing in mid-animation does not
    // make it jump.
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place()
    {
        const int w = int(std::round(width() * m_scale));
        const int h = height();
        // For a holder of 300 by 100, offset 0.2 moves the child 20 down, and scale 0.9 makes it
        // 270 wide at x = 15. The height is never scaled.
        m_child->setGeometry((width() - w) / 2, int(std::round(m_offset * h)), w, h);
    }

    QWidget *m_child;
    // Equals the offset _apply sets before the slide begins, so a layout ahead of the first
    // setMotion already shows the starting position.
    double m_offset = 0.2;
    double m_scale = 1;
};

} // namespace

LearningCompletionWidget::LearningCompletionWidget(LearningCompletionData data, QWidget *parent)
    : QWidget(parent), m_data(std::move(data))
{
    setObjectName(QStringLiteral("LearningCompletionWidget"));
    // This must come first: _apply writes to the widgets, effects and holders made here. The
    // confetti layer is created after the content and raised, so it lies on top.
    _buildContent();
    m_confettiLayer = new FullScreenConfettiWidget(this);
    m_confettiLayer->raise();
    _initializeAnimations();
    _startAnimations();
}

LearningCompletionWidget::~LearningCompletionWidget() = default;

void LearningCompletionWidget::_buildContent()
{
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(24, 12, 24, 12);
    column->setSpacing(0);

    m_medallion = new CelebrationIconWidget(m_content);
    m_titleSection = _buildTitleSection();
    m_titleHolder = new CompletionSlideHolder(m_titleSection, m_content);
    // Created without a parent, like the title section and the buttons; the holder on the next
    // line takes it over.
    m_statsCard = new LearningStatsCard(m_data.totalWords);
    m_statsHolder = new CompletionSlideHolder(m_statsCard, m_content);
    m_buttons = new ActionButtonsWidget(m_data);
    m_buttonsHolder = new CompletionSlideHolder(m_buttons, m_content);

    // The effects sit on the sections and not on the holders, so each section fades by its own
    // value. setGraphicsEffect gives the section ownership of its effect.
    m_titleOpacity = new QGraphicsOpacityEffect(m_titleSection);
    m_titleSection->setGraphicsEffect(m_titleOpacity);
    m_statsOpacity = new QGraphicsOpacityEffect(m_statsCard);
    m_statsCard->setGraphicsEffect(m_statsOpacity);
    m_buttonsOpacity = new QGraphicsOpacityEffect(m_buttons);
    m_buttons->setGraphicsEffect(m_buttonsOpacity);

    // The medallion takes the share 8 and is drawn to fit it, never larger than its design size.
    column->addStretch(3);
    // The stretch factors add up to 17, 8 of them for the medallion. The holders have none, so
    // spare height goes to the medallion and the gaps.
    column->addWidget(m_medallion, 8, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(m_titleHolder);
    column->addStretch(1);
    column->addWidget(m_statsHolder, 0, Qt::AlignHCenter);
    column->addStretch(2);
    column->addWidget(m_buttonsHolder);
    column->addStretch(2);
    m_medallion->setMaximumSize(220, 220);
    m_statsHolder->setMinimumWidth(200);
}

QWidget *LearningCompletionWidget::_buildTitleSection()
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *title = new CompletionGradientTitle(m_data.title, section);
    title->setObjectName(QStringLiteral("completionTitle"));
    layout->addWidget(title);
    layout->addWidget(new CompletionSubtitlePill(m_data.subtitle, section));
    return section;
}

void LearningCompletionWidget::_initializeAnimations()
{
    // The opening time has to be set before _apply, which measures from it. That first call puts
    // all sections at their starting state, with opacity 0, before anything is painted.
    m_openedMs = fw::Clock::instance().nowMs();
    _apply();
}

void LearningCompletionWidget::_startAnimations()
{
    _triggerHapticFeedback();
    m_ticking = true;
    // The pointer turns null when the widget is destroyed, so a callback that comes late does
    // nothing.
    QPointer<LearningCompletionWidget> guard = this;
    fw::Clock::instance().singleShot(kCompletionFrameMs, this, [guard] {
        if (guard)
            guard->_tick();
    });
}

void LearningCompletionWidget::_tick()
{
    // Applied before the end is checked, so the last tick still writes the values for its own,
    // possibly late, moment.
    _apply();
    const qint64 elapsed = fw::Clock::instance().nowMs() - m_openedMs;
    if (elapsed >= celebrationEndMs) {
        m_ticking = false;
        return;
    }
    QPointer<LearningCompletionWidget> guard = this;
    // Each tick arms the next one only after its own work, so slow frames cannot pile up.
    fw::Clock::instance().singleShot(kCompletionFrameMs, this, [guard] {
        if (guard)
            guard->_tick();
    });
}

void LearningCompletionWidget::_apply()
{
    const qint64 elapsed = fw::Clock::instance().nowMs() - m_openedMs;
    m_fade = kCompletionFade.at(elapsed);
    m_scale = kCompletionScale.at(elapsed);
    m_slide = kCompletionSlide.at(elapsed);
    m_stats = kCompletionStats.at(elapsed);
    // The confetti value runs once and is set back to 0 at its end: no particle after that.
    const qint64 confettiEnd = kCompletionConfetti.startMs + kCompletionConfetti.durationMs;
    // at() would stay at 1 after its end, hence the explicit reset. The value is 0.5 at 2200 ms
    // and 0 from 4200 ms on.
    m_confetti = elapsed >= confettiEnd ? 0 : kCompletionConfetti.at(elapsed);

    m_medallion->setOpacity(m_fade);
    m_medallion->setScale(m_scale);
    m_medallion->setConfetti(m_confetti);
    m_titleOpacity->setOpacity(m_fade);
    // The card starts at 70% of the common fade, while the buttons start from nothing. At 700 ms
    // the fade is complete and m_stats is about 0.23, so the card stands at about 0.77 and the
    // buttons at 0.23.
    m_statsOpacity->setOpacity(m_fade * (0.7 + 0.3 * m_stats));
    m_buttonsOpacity->setOpacity(m_fade * m_stats);
    const double offset = 0.2 * (1 - m_slide);
    // The casts hold only because _buildContent puts a CompletionSlideHolder into each of these
    // members; a different widget there would be undefined behaviour.
    static_cast<CompletionSlideHolder *>(m_titleHolder)->setMotion(offset, 1);
    static_cast<CompletionSlideHolder *>(m_statsHolder)->setMotion(offset, 1);
    static_cast<CompletionSlideHolder *>(m_buttonsHolder)->setMotion(offset, 0.9 + 0.1 * m_stats);
    m_statsCard->setStats(m_stats);
}

QRect LearningCompletionWidget::contentGeometry() const
{
    return m_content->geometry();
}

void LearningCompletionWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _layout();
}

void LearningCompletionWidget::_layout()
{
    // Large windows centre the content at most 600 wide; the confetti covers the whole view.
    const int w = width() >= 600 ? std::min(width(), contentMaxWidth) : width();
    m_content->setGeometry((width() - w) / 2, 0, w, height());
    m_confettiLayer->setGeometry(rect());
    // Raised on each layout, so the layer stays above any child added since.
    m_confettiLayer->raise();
}

// Lists the pulses with the pause after each, then turns the pauses into absolute times. The
// pulses come closer together and grow stronger: 10, 20 and 40 of them, then two heavy ones.
void LearningCompletionWidget::_triggerHapticFeedback()
{
    using Kind = fw::Haptics::Kind;
    // Pulses fired without waiting, pauses as timers with no context: the crescendo outlives the
    // screen. [x] rounds halves away from zero.
    struct Pulse {
        Kind kind;
        int pauseAfterMs;
    };
    std::vector<Pulse> pulses;
    // The pauses shrink from 100 ms to 55 ms, 5 ms at a time.
    for (int i = 0; i < 10; ++i)
        pulses.push_back({ Kind::selectionClick, 100 - int(std::lround(50.0 * i / 10)) });
    // From 50 ms down to 26 ms; at i = 2 the 2.5 rounds to 3, which leaves 47.
    for (int i = 0; i < 20; ++i)
        pulses.push_back(
            { i % 2 == 0 ? Kind::lightImpact : Kind::selectionClick, 50 - int(std::lround(25.0 * i / 20)) });
    // From 25 ms down to 8 ms, so the floor of 5 matters only if the numbers are changed.
    for (int i = 0; i < 40; ++i)
        pulses.push_back(
            { i % 3 == 0 ? Kind::mediumImpact : Kind::lightImpact, std::max(25 - int(std::lround(17.0 * i / 40)), 5) });
    // The last pulse of step 3 is followed by the 50 ms pause of step 4.
    pulses.back().pauseAfterMs += 50;
    pulses.push_back({ Kind::heavyImpact, 150 });
    pulses.push_back({ Kind::heavyImpact, 0 });

    // Running start time: the first three pulses fall at 0, 100 and 195 ms.
    qint64 at = 0;
    for (const Pulse &pulse : pulses) {
        const Kind kind = pulse.kind;
        // The kind is captured by value, since the timers fire after the loop and the list are
        // gone.
        const auto fire = [kind] {
            // An exception from the haptics is dropped here, so it can neither stop the widget's
            // construction nor reach the timer that runs the pulse.
            try {
                fw::Haptics::instance().perform(kind);
            } catch (...) {
            }
        };
        // Only the first pulse has time 0, because every pause before the last pulse is positive.
        // It fires directly, still within the constructor.
        if (at == 0)
            fire();
        else
            fw::Clock::instance().singleShot(at, nullptr, fire);
        at += pulse.pauseAfterMs;
    }
}
