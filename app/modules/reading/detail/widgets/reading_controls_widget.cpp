/*
 * Builds the read-aloud control panel in one of two layouts, a full card or a compact stack of
 * cards, and keeps it in step with the reading controller. Data runs in a loop: taps and slider
 * moves call the controller, its notifiers trigger _sync(), and _sync() rewrites the labels, bar,
 * play glyph and slider from the controller's current values. The tap handlers therefore change no
 * widget themselves. One of the build methods must run before _sync(), which uses the title, bar,
 * play button, slider and rate label without null checks. The text getters read back from the
 * widgets what was last put there.
 */
#include "modules/reading/detail/widgets/reading_controls_widget.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/widgets/reading_palette.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/gradient_circle.h"
#include "widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

/// A rounded bar whose filled part is the value (0…1).
class ReadingProgressBar : public QWidget {
public:
    // The height is fixed and the width expands, so the owning layout decides the length, while
    // paintEvent() takes the corner radius from the height.
    explicit ReadingProgressBar(int height, QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Clamps before storing, so value() and the painting can rely on 0…1. The fill colour comes
    // with each call because the caller changes it with the playing state.
    void setValue(double value, QColor fill)
    {
        m_value = std::clamp(value, 0.0, 1.0);
        m_fill = fill;
        update();
    }
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const qreal r = height() / 2.0;
        p.setBrush(withOpacity(DesignTokens::secondaryText(DesignTokens::isDark()), 0.18));
        p.drawRoundedRect(QRectF(rect()), r, r);
        // At zero only the track is drawn. Without this return, the minimum width below would show
        // a filled dot for no progress.
        if (m_value <= 0)
            return;
        p.setBrush(m_fill);
        // The fill is at least as wide as the bar is high, so its round ends keep their shape. A
        // bar 200 wide and 6 high at value 0.01 would get a fill of 2, which is raised to 6.
        p.drawRoundedRect(QRectF(0, 0, std::max<qreal>(height(), width() * m_value), height()), r, r);
    }

private:
    double m_value = 0;
    QColor m_fill;
};

namespace {

QLabel *controlsLabel(const QString &text, qreal px, QFont::Weight weight, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps QLabel from guessing the format, so a status string that contains markup
    // characters is shown literally.
    label->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(label, px, weight);
    return label;
}

// Changes the text colour through a copy of the label's palette, so the other palette roles stay
// as they were. It can be called repeatedly, which _sync() does on every refresh.
void controlsColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

/// The gradient play button: a circle with its icon in a tap area of the same size.
GradientCircle *controlsPlayButton(int diameter, QWidget *&area, std::function<void()> onTap)
{
    // Two widgets come out of this: the returned circle, whose glyph _sync() changes later, and
    // the tap area in `area`, which the caller has to put in its layout. The circle is a child of
    // the tap area, so the layout's parent ends up owning both.
    auto *tap = new TapArea;
    tap->setFixedSize(diameter, diameter);
    tap->setCursor(Qt::PointingHandCursor);
    tap->onTap = std::move(onTap);
    auto *circle = new GradientCircle(diameter, 1, tap);
    // Presses fall through the circle to the tap area under it; otherwise the circle could take
    // them and onTap might not run.
    circle->setAttribute(Qt::WA_TransparentForMouseEvents);
    circle->setColours({ DesignTokens::primary(), DesignTokens::secondary() }, ReadingPalette::white());
    area = tap;
    return circle;
}

/// "上一段" / "停止" of the compact layout: a 42-point rounded square with its label under it.
QWidget *controlsLabelledButton(IconName glyph, const QString &label, bool dark, std::function<void()> onTap)
{
    auto *tap = new TapArea;
    tap->setCursor(Qt::PointingHandCursor);
    tap->onTap = std::move(onTap);
    // The visible label also serves as the object name, so a change of the label text changes the
    // name used to find this button.
    tap->setObjectName(label);
    auto *column = new QVBoxLayout(tap);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *square = new QWidget;
    square->setFixedSize(42, 42);
    // Mouse transparency also covers the children of the square, so a press on the glyph reaches
    // the tap area too. The text label below gets the same attribute for the same reason.
    square->setAttribute(Qt::WA_TransparentForMouseEvents);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                              .arg(withOpacity(DesignTokens::primary(), dark ? 0.2 : 0.1).name(QColor::HexArgb)));
    auto *inner = new QHBoxLayout(square);
    // The margins leave exactly the glyph's size: 42 - 2 * 10 = 22. Change the square, the margins
    // and the glyph size together.
    inner->setContentsMargins(10, 10, 10, 10);
    inner->addWidget(new GlyphIcon(glyph, 22, DesignTokens::primary()));
    column->addWidget(square, 0, Qt::AlignHCenter);
    auto *text = controlsLabel(label, 12, QFont::Medium);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    controlsColour(text, DesignTokens::secondaryText(dark));
    column->addWidget(text, 0, Qt::AlignHCenter);
    return tap;
}

} // namespace

// Builds the layout first, then binds the notifiers, then calls _sync() once. The last call fills
// in the empty labels even when no notifier has fired, and also when there is no controller, in
// which case _sync() falls back to neutral values.
ReadingControlsWidget::ReadingControlsWidget(
    Article article, bool isTablet, ReadingDetailController *controller, bool isCompact, QWidget *parent)
    : QWidget(parent), m_article(std::move(article)), m_tablet(isTablet), m_controller(controller), m_compact(isCompact)
{
    setObjectName(QStringLiteral("ReadingControlsWidget"));
    if (m_compact)
        _buildCompact();
    else
        _buildFull();
    if (m_controller) {
        ReadingDetailController *c = m_controller;
        fw::bindView(this,
            { c->isPlaying.notifier(), c->isCompleted.notifier(), c->playbackStatus.notifier(),
                c->currentParagraphIndex.notifier(), c->paragraphs.notifier(), c->readingRate.notifier() },
            [this] { _sync(); });
    }
    _sync();
}

QString ReadingControlsWidget::rateLabel(double rate)
{
    // The factor 200 maps the controller's range -0.5…0.5 to -100%…+100%, so one slider step of
    // 0.05 reads as 10%. For example 0.15 gives "+30%", -0.5 gives "-100%" and 0 gives "+0%"; a
    // negative number brings its own sign.
    const long percent = std::lround(rate * 200.0);
    return (percent >= 0 ? QStringLiteral("+") : QString()) + QString::number(percent) + QStringLiteral("%");
}

// Turns the zero-based index into the share of paragraphs reached, counting the current one: index
// 0 of 4 gives 0.25, index 3 gives 1. Index -1 gives 0, an index past the end is held at 1, and an
// empty list returns 0 before the division.
double ReadingControlsWidget::progressValue(int currentParagraphIndex, int count)
{
    if (count <= 0)
        return 0;
    return std::clamp(double(currentParagraphIndex + 1) / double(count), 0.0, 1.0);
}

// Both layouts call this once and place the returned slider themselves. It also sets m_slider,
// which _sync() needs, so a layout without this call would leave a null pointer there.
QWidget *ReadingControlsWidget::_buildSlider()
{
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("readingRateSlider"));
    // QSlider holds integers only, so the rate is stored as a step count: -10…10 times 0.05 is
    // -0.5…0.5, the same range _sync() clamps to. The factor 0.05 appears here, in the handler
    // below and in _sync(), and has to match in all three.
    m_slider->setRange(-10, 10); // twenty steps of 0.05
    m_slider->setPageStep(1);
    m_slider->setFocusPolicy(Qt::StrongFocus);
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        if (m_controller)
            m_controller->setReadingRate(step * 0.05);
    });
    return m_slider;
}

// Creates the members that only the full layout has: m_line, m_progressBox, m_left and m_right.
// _sync() and the getters touch these only when m_compact is false. Widgets made without a parent
// get one when their layout is attached to this widget.
void ReadingControlsWidget::_buildFull()
{
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    const int inset = m_tablet ? 32 : 24;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);

    m_statusRow = new QWidget;
    auto *header = new QHBoxLayout(m_statusRow);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    auto *circle = new QWidget;
    circle->setFixedSize(44, 44);
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 22px;")
                              .arg(withOpacity(DesignTokens::primary(), dark ? 0.22 : 0.12).name(QColor::HexArgb)));
    auto *circleRow = new QHBoxLayout(circle);
    circleRow->setContentsMargins(11, 11, 11, 11);
    m_statusIcon = new GlyphIcon(Icons::headphones, 22, DesignTokens::primary());
    circleRow->addWidget(m_statusIcon);
    header->addWidget(circle);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = controlsLabel(QString(), 12, QFont::DemiBold);
    // The letter spacing is set on a copy of the label's present font, so the size and weight
    // already chosen are kept.
    QFont spaced = m_title->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    m_title->setFont(spaced);
    m_line = controlsLabel(QString(), 15, QFont::DemiBold);
    m_line->setMinimumWidth(40);
    // With the Ignored policy the text's own width no longer counts, so a long status line cannot
    // push the panel wider; the label takes what the row has left, down to 40.
    m_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_title);
    texts->addWidget(m_line);
    header->addLayout(texts, 1);
    column->addWidget(m_statusRow);
    column->addSpacing(m_tablet ? 32 : 24);

    // The bar and its two numbers share one container, so _sync() can hide them with a single call
    // when there are no paragraphs. The spacing added after it belongs to the outer column and
    // remains.
    m_progressBox = new QWidget;
    auto *progress = new QVBoxLayout(m_progressBox);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    m_bar = new ReadingProgressBar(6);
    progress->addWidget(m_bar);
    auto *ends = new QHBoxLayout;
    m_left = controlsLabel(QString(), 12, QFont::Medium);
    m_right = controlsLabel(QString(), 12, QFont::Medium);
    ends->addWidget(m_left);
    ends->addStretch(1);
    ends->addWidget(m_right);
    progress->addLayout(ends);
    column->addWidget(m_progressBox);
    column->addSpacing(m_tablet ? 32 : 24);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(m_tablet ? 32 : 24);
    controls->addStretch(1);
    const qreal icon = m_tablet ? 32 : 28;
    // The last argument adds 16 to the icon size: 48 for a 32 icon on a tablet, 44 for a 28 icon
    // otherwise.
    auto *previous = new GlyphButton(Icons::skip_previous, icon, DesignTokens::mainText(dark), int(icon) + 16);
    previous->setObjectName(QStringLiteral("readingPrevious"));
    connect(previous, &GlyphButton::clicked, this, [this] { tapPrevious(); });
    controls->addWidget(previous, 0, Qt::AlignVCenter);
    QWidget *playArea = nullptr;
    m_play = controlsPlayButton(m_tablet ? 80 : 64, playArea, [this] { tapPlay(); });
    controls->addWidget(playArea, 0, Qt::AlignVCenter);
    auto *stop = new GlyphButton(Icons::stop, icon, DesignTokens::mainText(dark), int(icon) + 16);
    stop->setObjectName(QStringLiteral("readingStop"));
    connect(stop, &GlyphButton::clicked, this, [this] { tapStop(); });
    controls->addWidget(stop, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    column->addLayout(controls);
    column->addSpacing(m_tablet ? 24 : 16);

    auto *speed = new QHBoxLayout;
    speed->setSpacing(10);
    speed->addWidget(new GlyphIcon(Icons::speed, 20, DesignTokens::primary()));
    auto *caption = controlsLabel(QStringLiteral("语速"), 14, QFont::Medium);
    controlsColour(caption, DesignTokens::mainText(dark));
    speed->addWidget(caption);
    speed->addWidget(_buildSlider(), 1);
    m_rate = controlsLabel(QString(), 13, QFont::DemiBold);
    // A fixed width with right alignment keeps the slider from changing length as the text goes
    // from "+0%" to "-100%".
    m_rate->setFixedWidth(48);
    m_rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    speed->addWidget(m_rate);
    column->addLayout(speed);
}

// Creates the members that only the compact layout has: m_statusCard, m_hint, m_dot and
// m_position. The status card holds both the hint row and the position row with its bar, and
// _sync() shows one or the other depending on whether there are paragraphs.
void ReadingControlsWidget::_buildCompact()
{
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_statusCard = new QWidget;
    m_statusCard->setObjectName(QStringLiteral("readingStatusCard"));
    m_statusCard->setAttribute(Qt::WA_StyledBackground);
    auto *card = new QVBoxLayout(m_statusCard);
    card->setContentsMargins(16, 14, 16, 14);
    card->setSpacing(10);
    m_hint = controlsLabel(QStringLiteral("点击播放按钮开始朗读"), 13, QFont::Medium);
    m_hint->setWordWrap(true);
    auto *hintRow = new QHBoxLayout;
    m_statusIcon = new GlyphIcon(Icons::info_outline, 18, DesignTokens::secondaryText(dark));
    hintRow->addWidget(m_statusIcon);
    hintRow->addWidget(m_hint, 1);
    card->addLayout(hintRow);
    m_statusRow = new QWidget;
    auto *row = new QHBoxLayout(m_statusRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_dot = new QWidget;
    m_dot->setFixedSize(8, 8);
    row->addWidget(m_dot);
    m_title = controlsLabel(QString(), 14, QFont::DemiBold);
    row->addWidget(m_title, 1);
    m_position = controlsLabel(QString(), 13, QFont::Medium);
    row->addWidget(m_position);
    card->addWidget(m_statusRow);
    m_bar = new ReadingProgressBar(5);
    card->addWidget(m_bar);
    column->addWidget(m_statusCard);

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addStretch(1);
    controls->addWidget(
        controlsLabelledButton(Icons::skip_previous, QStringLiteral("上一段"), dark, [this] { tapPrevious(); }));
    controls->addStretch(1);
    QWidget *playArea = nullptr;
    m_play = controlsPlayButton(56, playArea, [this] { tapPlay(); });
    controls->addWidget(playArea, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    controls->addWidget(controlsLabelledButton(Icons::stop, QStringLiteral("停止"), dark, [this] { tapStop(); }));
    controls->addStretch(1);
    column->addLayout(controls);

    auto *speedCard = new QWidget;
    speedCard->setObjectName(QStringLiteral("readingSpeedCard"));
    speedCard->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name limits the border and background to the card itself; a bare rule
    // would be inherited by the labels and the slider inside it.
    speedCard->setStyleSheet(
        QStringLiteral("#readingSpeedCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(withOpacity(DesignTokens::cardColor(dark), 0.7).name(QColor::HexArgb),
                DesignTokens::cardBorder(dark).name(QColor::HexArgb)));
    auto *speedColumn = new QVBoxLayout(speedCard);
    speedColumn->setContentsMargins(14, 12, 14, 12);
    speedColumn->setSpacing(8);
    auto *speedRow = new QHBoxLayout;
    speedRow->setSpacing(8);
    speedRow->addWidget(new GlyphIcon(Icons::speed, 18, DesignTokens::primary()));
    auto *caption = controlsLabel(QStringLiteral("语速调节"), 13, QFont::Medium);
    controlsColour(caption, DesignTokens::mainText(dark));
    speedRow->addWidget(caption, 1);
    m_rate = controlsLabel(QString(), 12, QFont::DemiBold);
    m_rate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_rate->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 2px 8px;")
                              .arg(withOpacity(DesignTokens::primary(), 0.12).name(QColor::HexArgb)));
    speedRow->addWidget(m_rate);
    speedColumn->addLayout(speedRow);
    speedColumn->addWidget(_buildSlider());
    column->addWidget(speedCard);
}

// Rewrites the whole display from the controller, so it can run at any time and in any number
// without building up state. Without a controller it uses index -1, count 0 and rate 0, which
// shows the idle texts. The first half serves both layouts; after that the full layout returns
// early, and the rest touches compact members.
void ReadingControlsWidget::_sync()
{
    const bool dark = DesignTokens::isDark();
    const bool playing = m_controller && m_controller->isPlaying();
    const bool completed = m_controller && m_controller->isCompleted();
    const int count = m_controller ? int(m_controller->paragraphs.size()) : 0;
    const int index = m_controller ? m_controller->currentParagraphIndex() : -1;
    const double rate = m_controller ? std::clamp(m_controller->readingRate(), -0.5, 0.5) : 0.0;
    const QString status = m_controller ? m_controller->playbackStatus() : QString();
    // Past the last paragraph the numbers stay at the end, as the bar does.
    const int shown = std::clamp(index + 1, 0, count);
    const QColor primary = DesignTokens::primary();

    m_title->setText(playing ? QStringLiteral("正在朗读") : QStringLiteral("准备就绪"));
    // In the compact layout the bar turns grey while nothing plays; the full layout keeps the
    // primary colour throughout.
    m_bar->setValue(progressValue(index, count), m_compact && !playing ? DesignTokens::secondaryText(dark) : primary);
    // Completion is tested first, so the replay glyph wins over pause and play. playGlyphName()
    // reads this choice back.
    m_play->setGlyph(completed ? Icons::replay : (playing ? Icons::pause : Icons::play_arrow));
    {
        // Blocks valueChanged while the slider follows the controller. Otherwise the handler would
        // write the rounded step back: a rate of 0.12 is step 2, which would return as 0.10. The
        // braces end the block right after setValue(), so the user's next move is reported again.
        const QSignalBlocker block(m_slider);
        // Rounding matters because the division is inexact: 0.15 / 0.05 comes out just under 3,
        // and a plain cast would put the slider on step 2.
        m_slider->setValue(int(std::lround(rate / 0.05)));
    }
    m_rate->setText(rateLabel(rate));
    controlsColour(m_rate, primary);

    if (!m_compact) {
        controlsColour(m_title, DesignTokens::secondaryText(dark));
        m_line->setText(status.isEmpty() ? QStringLiteral("点击播放开始朗读") : status);
        controlsColour(m_line, DesignTokens::mainText(dark));
        m_progressBox->setVisible(count > 0);
        m_left->setText(QString::number(shown));
        m_right->setText(QString::number(count));
        controlsColour(m_left, DesignTokens::secondaryText(dark));
        controlsColour(m_right, DesignTokens::secondaryText(dark));
        // The card behind the full layout is drawn in paintEvent() with the theme's colours, so it
        // needs a repaint request of its own besides the label changes.
        update();
        return;
    }
    // Hint and position are mutually exclusive: with no paragraphs the icon and hint show,
    // otherwise the title row and the bar do.
    const bool empty = count == 0;
    m_statusIcon->setVisible(empty);
    m_hint->setVisible(empty);
    m_statusRow->setVisible(!empty);
    m_bar->setVisible(!empty);
    controlsColour(m_hint, DesignTokens::secondaryText(dark));
    controlsColour(m_title, playing ? primary : DesignTokens::mainText(dark));
    m_position->setText(QStringLiteral("%1 / %2").arg(shown).arg(count));
    controlsColour(m_position, DesignTokens::secondaryText(dark));
    m_dot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 4px;")
            .arg((playing ? ReadingPalette::playingGreen() : DesignTokens::secondaryText(dark)).name()));
    // The gradient and the stronger border need both playback and at least one paragraph, so a
    // card that still shows the hint keeps its neutral look. The stops carry their transparency in
    // the #AARRGGBB form.
    const QString fill = playing && !empty
        ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2)")
              .arg(withOpacity(primary, 0.1).name(QColor::HexArgb),
                  withOpacity(DesignTokens::secondary(), 0.1).name(QColor::HexArgb))
        : withOpacity(DesignTokens::cardColor(dark), 0.7).name(QColor::HexArgb);
    const QColor border = playing && !empty ? withOpacity(primary, 0.5) : DesignTokens::cardBorder(dark);
    m_statusCard->setStyleSheet(
        QStringLiteral("#readingStatusCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(fill, border.name(QColor::HexArgb)));
}

void ReadingControlsWidget::paintEvent(QPaintEvent *)
{
    // The compact layout has no common background; its cards draw themselves through their style
    // sheets.
    if (m_compact)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QPainterPath card;
    // The inset of 1 keeps the outline inside the widget, since a pen of width 1 is centred on the
    // path and would be cut off at the edge.
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 32, 32);
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    fill.setColorAt(0, withOpacity(DesignTokens::cardColor(dark), dark ? 0.85 : 0.92));
    fill.setColorAt(1, withOpacity(DesignTokens::primary(), dark ? 0.12 : 0.06));
    p.fillPath(card, fill);
    p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
    p.drawPath(card);
}

QString ReadingControlsWidget::statusTitle() const
{
    return m_title->text();
}

QString ReadingControlsWidget::statusLine() const
{
    // isHidden() reports only whether the widget itself was hidden, so the getters give the right
    // answer even before the panel or its parents are on screen, where isVisible() would be false.
    // In the compact layout the hint is the status line, and it is empty once there are
    // paragraphs.
    if (m_compact)
        return m_hint->isHidden() ? QString() : m_hint->text();
    return m_line->text();
}

QString ReadingControlsWidget::positionText() const
{
    if (m_compact)
        return m_statusRow->isHidden() ? QString() : m_position->text();
    // Joins the two end labels into the same form as the compact position, for example "2 / 5", so
    // callers need not know which layout is in use.
    return m_progressBox->isHidden() ? QString() : m_left->text() + QStringLiteral(" / ") + m_right->text();
}

QString ReadingControlsWidget::rateText() const
{
    return m_rate->text();
}

bool ReadingControlsWidget::showsProgress() const
{
    return m_compact ? !m_bar->isHidden() : !m_progressBox->isHidden();
}

double ReadingControlsWidget::progress() const
{
    return m_bar->value();
}

QString ReadingControlsWidget::playGlyphName() const
{
    const IconName glyph = m_play->glyph();
    if (glyph == Icons::replay)
        return QStringLiteral("replay");
    // Any glyph other than replay and pause is reported as "play", which includes the state before
    // playback starts.
    return glyph == Icons::pause ? QStringLiteral("pause") : QStringLiteral("play");
}

void ReadingControlsWidget::tapPrevious()
{
    if (m_controller)
        fw::fireAndForget(m_controller->playPreviousParagraph(), QStringLiteral("ReadingControlsWidget.previous"));
}

// One button with two actions, decided by the controller's state at the moment of the tap and not
// by the glyph shown. While playing it calls stopAudio(), just as the stop button does; otherwise
// it passes the stored article to readArticle(), also after completion.
void ReadingControlsWidget::tapPlay()
{
    if (!m_controller)
        return;
    if (m_controller->isPlaying())
        fw::fireAndForget(m_controller->stopAudio(), QStringLiteral("ReadingControlsWidget.stop"));
    else
        fw::fireAndForget(m_controller->readArticle(m_article), QStringLiteral("ReadingControlsWidget.read"));
}

void ReadingControlsWidget::tapStop()
{
    if (m_controller)
        fw::fireAndForget(m_controller->stopAudio(), QStringLiteral("ReadingControlsWidget.stop"));
}
