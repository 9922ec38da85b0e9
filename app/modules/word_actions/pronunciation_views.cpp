/*
 * Shows a word's recordings and lets the user play them, switch between the two lists, log in or
 * start a recording. Which tab is open, what is playing and whether an upload runs all come from
 * the controller. A tap goes to the controller, to a callback of the owner or to the navigator,
 * and the widgets refresh when the observed values change. In a row, applyPlaying() is the one
 * place that turns the playing id into the look of bar, waveform and duration. The controller may
 * be null, in which case the widgets show their resting look.
 */
#include "modules/word_actions/pronunciation_views.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/word_actions/word_pronunciation_controller.h"
#include "modules/word_actions/word_pronunciation_palette.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/rounded_panel.h"
#include "widgets/selection_blend.h"
#include "widgets/user_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace Pal = WordPronunciationPalette;

namespace {

// Setting the colour in the label's palette keeps it independent of the parent's text colour.
// Callers that pass no parent rely on the layout to adopt the label.
QLabel *pronunciationLabel(const QString &text, qreal size, int weight, const QColor &colour, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    AppFont::setScaledFont(label, size, weight);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// A circle of `fill` with an icon in its middle.
class PronunciationIconCircle : public QWidget {
public:
    PronunciationIconCircle(
        IconName icon, int side, qreal iconSize, QColor fill, QColor colour, QWidget *parent = nullptr)
        : QWidget(parent), m_icon(icon), m_iconSize(iconSize), m_fill(fill), m_colour(colour)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawEllipse(rect());
        // The icon box is centred by hand: a 48 px icon in a 120 px circle starts at 36.
        const QRectF box(
            QPointF(width() / 2.0 - m_iconSize / 2, height() / 2.0 - m_iconSize / 2), QSizeF(m_iconSize, m_iconSize));
        AppIcon::paint(p, m_icon, box, m_colour);
    }

private:
    IconName m_icon;
    qreal m_iconSize;
    QColor m_fill;
    QColor m_colour;
};

} // namespace

// ---- tab bar --------------------------------------------------------------------------------

namespace {
// The margins lie outside the painted bar and the inset lies between its edge and the buttons. The
// size hint, the hit areas and the painting all use these values, so they must change together.
constexpr int kPronunciationTabMarginX = 24;
constexpr int kPronunciationTabMarginY = 16;
constexpr int kPronunciationTabInset = 4;
constexpr int kPronunciationTabButtonHeight = 40;
} // namespace

PronunciationTabBar::PronunciationTabBar(bool dark, WordPronunciationController *controller, QWidget *parent)
    : QWidget(parent), m_dark(dark), m_controller(controller)
{
    setObjectName(QStringLiteral("PronunciationTabBar"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Each button has its own blend, started at its final value, so the bar opens without an
    // animation.
    for (int i = 0; i < 2; ++i)
        m_blends[i] = new SelectionBlend(i == selectedIndex(), this, [this] { update(); });
    if (controller) {
        fw::bindView(this,
            { controller->currentTab.notifier(), controller->allPronunciations.notifier(),
                controller->myPronunciations.notifier() },
            [this] {
                // The selected box moves over 200 ms, easing in and out.
                for (int i = 0; i < 2; ++i)
                    m_blends[i]->setSelected(i == selectedIndex());
                // The repaint is needed even when the tab stays the same, since a changed list
                // changes the number in its badge.
                update();
            });
    }
}

QSize PronunciationTabBar::sizeHint() const
{
    // That makes 40 + 2 × (16 + 4) = 80 px in height.
    return QSize(320, kPronunciationTabButtonHeight + 2 * (kPronunciationTabMarginY + kPronunciationTabInset));
}

QString PronunciationTabBar::countText(int count)
{
    // An empty list gives an empty text, which the callers take as "no badge".
    if (count <= 0)
        return QString();
    // 99 is still shown as it is; from 100 on the text is "99+", which keeps the badge narrow.
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

int PronunciationTabBar::countOf(int index) const
{
    if (!m_controller)
        return 0;
    return int(index == 0 ? m_controller->allPronunciations.size() : m_controller->myPronunciations.size());
}

int PronunciationTabBar::selectedIndex() const
{
    // Without a controller the first tab counts as selected.
    return m_controller ? m_controller->currentTab.value() : 0;
}

// Gives as one string what paintEvent() draws in separate pieces, for example "用户发音 12", or the
// label alone when there is nothing to count.
QString PronunciationTabBar::buttonText(int index) const
{
    const QString label = index == 0 ? QStringLiteral("用户发音") : QStringLiteral("我的发音");
    const QString badge = countText(countOf(index));
    return badge.isEmpty() ? label : label + u' ' + badge;
}

QRectF PronunciationTabBar::buttonRect(int index) const
{
    // At a width of 320 the inner area is 320 − 2 × 28 = 264 px, so each button is 132 px wide and
    // the second starts at 160. Painting and hit testing share this rectangle.
    const QRectF inner = QRectF(rect()).adjusted(kPronunciationTabMarginX + kPronunciationTabInset,
        kPronunciationTabMarginY + kPronunciationTabInset, -(kPronunciationTabMarginX + kPronunciationTabInset),
        -(kPronunciationTabMarginY + kPronunciationTabInset));
    const qreal w = inner.width() / 2;
    return QRectF(inner.left() + index * w, inner.top(), w, inner.height());
}

// Nothing is repainted here; the change of currentTab comes back through the binding and starts
// the blends.
void PronunciationTabBar::tapButton(int index)
{
    if (m_controller)
        m_controller->switchTab(index);
}

void PronunciationTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release in the margin around the bar lies in neither button and does nothing.
    for (int i = 0; i < 2; ++i) {
        if (buttonRect(i).contains(event->position()))
            tapButton(i);
    }
}

void PronunciationTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the middle of the 1 px border line on a pixel centre, so it stays sharp
    // with antialiasing.
    const QRectF bar = QRectF(rect()).adjusted(kPronunciationTabMarginX + 0.5, kPronunciationTabMarginY + 0.5,
        -kPronunciationTabMarginX - 0.5, -kPronunciationTabMarginY - 0.5);
    p.setPen(QPen(Pal::tabBarBorder(m_dark), 1));
    p.setBrush(Pal::tabBarFill(m_dark));
    p.drawRoundedRect(bar, 24, 24);
    const int selected = selectedIndex();
    for (int i = 0; i < 2; ++i) {
        const QRectF box = buttonRect(i);
        const bool on = i == selected;
        // During a switch both blends lie between 0 and 1, so one box fades out while the other
        // fades in. The selected index has already changed by then.
        const qreal shown = m_blends[i]->value();
        if (shown > 0) {
            p.setOpacity(shown);
            QList<BoxShadow> shadow{ BoxShadow{ Pal::primary(0.25), 6, QPointF(0, 2), 0 } };
            BoxShadowPainter::paint(p, box, 20, shadow);
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, Pal::primary());
            g.setColorAt(1, Pal::primary(0.8));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(box, 20, 20);
            // The opacity must be back at 1 before the icon and texts are drawn, or they would
            // fade along with the box.
            p.setOpacity(1);
        }
        // The ink moves from the idle colour to white by the same share as the box, so the text
        // stays readable halfway through the fade.
        const QColor ink = SelectionBlend::mix(Pal::tabIdle(m_dark), Pal::white(), shown);
        const QString label = i == 0 ? QStringLiteral("用户发音") : QStringLiteral("我的发音");
        const QString badge = countText(countOf(i));
        // The weight can't be blended, so it jumps with the selected index at once.
        const QFont labelFont = AppFont::font(15, on ? QFont::DemiBold : QFont::Normal);
        const QFont badgeFont = AppFont::font(11, QFont::Medium);
        const qreal labelW = QFontMetricsF(labelFont).horizontalAdvance(label);
        // The 10 px added to the badge text give it 5 px on either side.
        const qreal badgeW = badge.isEmpty() ? 0 : QFontMetricsF(badgeFont).horizontalAdvance(badge) + 10;
        // Icon, gap, label and badge are centred as one group. With a label of 60 px and a badge
        // of 24 px the total is 16 + 6 + 60 + 4 + 24 = 110, so drawing starts 55 px left of the
        // middle.
        const qreal total = 16 + 6 + labelW + (badge.isEmpty() ? 0 : 4 + badgeW);
        qreal x = box.center().x() - total / 2;
        const qreal cy = box.center().y();
        AppIcon::paint(p, i == 0 ? Icons::people_outline : Icons::mic_none, QRectF(x, cy - 8, 16, 16), ink);
        x += 22;
        p.setFont(labelFont);
        p.setPen(ink);
        // The 2 px of extra width leave room for rounding in the text measure; they aren't part of
        // the total, so the badge doesn't move.
        TextPaint::draw(p, QRectF(x, box.top(), labelW + 2, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        x += labelW + 4;
        if (!badge.isEmpty()) {
            const qreal bh = QFontMetricsF(badgeFont).height() + 2;
            const QRectF badgeBox(x, cy - bh / 2, badgeW, bh);
            // Only the selected button gets a filled badge; on the other the number stands alone.
            if (on) {
                p.setPen(Qt::NoPen);
                p.setBrush(Pal::white(0.2));
                p.drawRoundedRect(badgeBox, 8, 8);
            }
            p.setFont(badgeFont);
            p.setPen(ink);
            TextPaint::draw(p, badgeBox, Qt::AlignCenter, badge);
        }
    }
}

// ---- waveform and play bar ------------------------------------------------------------------

int PronunciationItemWidget::waveformBarCount(qreal width)
{
    // Each bar takes a slot of 5 px, 3 for the bar and 2 for the gap; a width of 123 gives 24
    // bars. A width of zero or less gives none.
    return width <= 0 ? 0 : int(std::floor(width / 5));
}

void PronunciationItemWidget::paintWaveform(
    QPainter &painter, const QRectF &box, bool playing, qreal t, const QColor &colour)
{
    const int n = waveformBarCount(box.width());
    if (n == 0)
        return;
    QColor c = colour;
    c.setAlphaF(playing ? 0.9f : 0.5f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    // What the slots don't fill is split between both ends: 24 bars in 123 px leave 1.5 px on each
    // side.
    const qreal left = box.left() + (box.width() - n * 5.0) / 2;
    for (int i = 0; i < n; ++i) {
        // While playing, one full sine period spans the bars and t shifts it. As t runs from 0 to
        // 1 the shift is exactly one period, so the loop has no visible seam. At rest the phase
        // depends only on the bar's index, which gives a still pattern.
        const qreal phase = playing ? 2 * std::numbers::pi * (t + qreal(i) / n) : 0.5 * i;
        // The sine is first mapped to 0..1 and then to 0.3..1, so the heights run from 12 + 4.8 =
        // 16.8 to 28 px. The upper end equals the minimum height of the waveform widget.
        const qreal h = 12 + 16 * (0.3 + 0.7 * (0.5 + 0.5 * std::sin(phase)));
        // The offset of 1 centres the 3 px bar in its 5 px slot.
        painter.drawRoundedRect(QRectF(left + i * 5.0 + 1, box.center().y() - h / 2, 3, h), 1.5, 1.5);
    }
}

// Drives paintWaveform() with a looping animation that runs only while the row is playing, so
// resting rows cost no repaints.
class PronunciationItemWidget::_WaveformWidget : public QWidget {
public:
    explicit _WaveformWidget(QWidget *parent) : QWidget(parent)
    {
        setMinimumHeight(28);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setDuration(800);
        m_animation->setLoopCount(-1);
        QObject::connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    ~_WaveformWidget() override { m_animation->stop(); }

    void setWave(bool playing, const QColor &colour)
    {
        m_colour = colour;
        // The animation is touched only when the playing state changes; a repeated call with the
        // same state would otherwise restart the wave in the middle.
        if (playing != m_playing) {
            m_playing = playing;
            if (playing)
                m_animation->start();
            else {
                m_animation->stop();
                m_animation->setCurrentTime(0);
            }
        }
        // The colour can change while the playing state doesn't, so the repaint happens in either
        // case.
        update();
    }
    bool moving() const { return m_animation->state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal t = m_playing ? m_animation->currentValue().toReal() : 0.0;
        paintWaveform(p, QRectF(rect()), m_playing, t, m_colour);
    }

private:
    QVariantAnimation *m_animation = nullptr;
    bool m_playing = false;
    QColor m_colour;
};

// The rounded bar under a recording's header. It paints only the background and the play or pause
// circle; the waveform and the duration are child widgets laid over it by the row.
class PronunciationItemWidget::PlayBar : public QWidget {
public:
    PlayBar(bool dark, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_dark(dark), m_onTap(std::move(onTap))
    {
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
    }
    void setPlaying(bool playing)
    {
        m_playing = playing;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_playing) {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, Pal::primary());
            g.setColorAt(1, Pal::primary(0.8));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
        } else {
            p.setPen(QPen(Pal::barBorder(m_dark), 1));
            p.setBrush(Pal::barFill(m_dark));
        }
        p.drawRoundedRect(box, 20, 20);
        // The circle fills the bar's 40 px height at its left end. The insets below turn it into a
        // 32 px disc and a 22 px icon.
        const QRectF circle(0, 0, 40, 40);
        if (m_playing) {
            p.setPen(Qt::NoPen);
            p.setBrush(Pal::white(0.2));
            p.drawEllipse(circle.adjusted(4, 4, -4, -4));
        }
        // White is used on the coloured gradient and on the dark theme's bar; only a resting bar
        // in the light theme takes the primary colour.
        const QColor ink = (m_playing || m_dark) ? Pal::white() : Pal::primary();
        AppIcon::paint(p, m_playing ? Icons::pause : Icons::play_arrow, circle.adjusted(9, 9, -9, -9), ink);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // As the release goes to the widget that took the press, dragging off the bar before
        // letting go calls the tap off.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    bool m_dark;
    std::function<void()> m_onTap;
    bool m_playing = false;
};

// ---- recording row --------------------------------------------------------------------------

PronunciationItemWidget::PronunciationItemWidget(WordPronunciationModel pronunciation, bool dark, bool showMore,
    WordPronunciationController *controller, std::function<void()> onMore, QWidget *parent)
    : QWidget(parent), m_pronunciation(std::move(pronunciation)), m_dark(dark), m_controller(controller),
      m_onMore(std::move(onMore))
{
    setObjectName(QStringLiteral("PronunciationItemWidget"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    auto *card = new RoundedPanel;
    card->setPanelStyle(RoundedPanel::Style{ Pal::itemFill(dark), Pal::itemBorder(dark), 1, 12, {} });
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    const QString name = m_pronunciation.displayName();
    header->addWidget(new UserAvatar(32, 32, m_pronunciation.avatar, name, m_pronunciation.userId, false));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    m_name = pronunciationLabel(name, 14, QFont::DemiBold, DesignTokens::mainText(dark));
    // The name is data and not markup, so it must be shown as it is; otherwise a name with tags in
    // it could be drawn as rich text.
    m_name->setTextFormat(Qt::PlainText);
    nameRow->addWidget(m_name, 0);
    if (m_pronunciation.isMine == true) {
        auto *badge = new RoundedPanel;
        badge->setPanelStyle(RoundedPanel::Style{ Pal::primary(0.1), Qt::transparent, 0, 4, {} });
        auto *badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(4, 1, 4, 1);
        badgeRow->addWidget(pronunciationLabel(QStringLiteral("我"), 9, QFont::Bold, Pal::primary()));
        nameRow->addWidget(badge, 0, Qt::AlignVCenter);
        m_mineBadge = badge;
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    // A recording without an upload time keeps its time label, with an empty text.
    const QString time
        = m_pronunciation.uploadTime ? m_pronunciation.uploadTime->toString(QStringLiteral("MM-dd HH:mm")) : QString();
    m_time = pronunciationLabel(time, 11, QFont::Normal, Pal::grey500());
    texts->addWidget(m_time);
    header->addLayout(texts, 1);
    // The menu button needs both conditions: the list must allow it and the recording must be the
    // user's own. Otherwise the row has no such button at all.
    if (showMore && m_pronunciation.isMine == true) {
        auto *more = new GlyphButton(Icons::more_vert, 18, DesignTokens::secondaryText(dark), 28);
        more->setToolTip(QStringLiteral("更多操作"));
        connect(more, &GlyphButton::clicked, this, [this] { tapMore(); });
        header->addWidget(more, 0, Qt::AlignTop);
        m_moreButton = more;
    }
    column->addLayout(header);

    m_bar = new PlayBar(
        dark, [this] { tapPlayBar(); }, this);
    auto *barRow = new QHBoxLayout(m_bar);
    // The left margin of 44 clears the 40 px circle, which the bar paints itself and the layout
    // knows nothing about.
    barRow->setContentsMargins(44, 0, 16, 0);
    barRow->setSpacing(12);
    m_waveform = new _WaveformWidget(m_bar);
    // The waveform and the duration cover much of the bar. Letting the mouse pass through them
    // makes the whole bar one tap target.
    m_waveform->setAttribute(Qt::WA_TransparentForMouseEvents);
    barRow->addWidget(m_waveform, 1);
    // A missing duration reads as 0 and is shown as 0"; 7 seconds are shown as 7".
    m_duration = pronunciationLabel(
        QString::number(m_pronunciation.duration.value_or(0)) + u'"', 13, QFont::DemiBold, Pal::durationIdle(dark));
    m_duration->setAttribute(Qt::WA_TransparentForMouseEvents);
    barRow->addWidget(m_duration);
    column->addWidget(m_bar);

    if (controller)
        fw::ever(controller->playingPronunciationId, this, [this](const auto &) { applyPlaying(); });
    // The observer reports changes, while this call sets the look at the start, also for a row
    // built while its recording is already playing.
    applyPlaying();
}

void PronunciationItemWidget::applyPlaying()
{
    // The row must have an id of its own: without that check, a recording with no id could be
    // taken for the playing one.
    m_playing
        = m_controller && m_pronunciation.id && m_controller->playingPronunciationId.value() == m_pronunciation.id;
    // Bar, waveform and duration change together, because the white of the last two is meant for
    // the gradient that the bar paints only while playing.
    m_bar->setPlaying(m_playing);
    m_waveform->setWave(m_playing, m_playing ? Pal::white() : Pal::waveIdle(m_dark));
    QPalette p = m_duration->palette();
    p.setColor(QPalette::WindowText, m_playing ? Pal::white() : Pal::durationIdle(m_dark));
    m_duration->setPalette(p);
}

bool PronunciationItemWidget::waveformMoving() const
{
    return m_waveform->moving();
}
QString PronunciationItemWidget::nameText() const
{
    return m_name->text();
}
QString PronunciationItemWidget::timeText() const
{
    return m_time->text();
}
QString PronunciationItemWidget::durationText() const
{
    return m_duration->text();
}

// The call is the same whether the row is playing or not; what a second tap does is up to the
// controller. The row changes its look only when the playing id does.
void PronunciationItemWidget::tapPlayBar()
{
    if (m_controller)
        fw::fireAndForget(
            m_controller->playPronunciation(m_pronunciation), QStringLiteral("PronunciationItemWidget.play"));
}

void PronunciationItemWidget::tapMore()
{
    if (m_onMore)
        m_onMore();
}

// ---- empty state and login prompt -----------------------------------------------------------

PronunciationEmptyState::PronunciationEmptyState(
    IconName icon, QString title, QString subtitle, bool dark, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_subtitle(std::move(subtitle))
{
    setObjectName(QStringLiteral("PronunciationEmptyState"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 24);
    // The layout adds no spacing of its own, so the gaps are just the explicit ones between the
    // items.
    column->setSpacing(0);
    column->addWidget(
        new PronunciationIconCircle(icon, 120, 48, Pal::emptyCircle(dark), Pal::emptyIcon(dark)), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto *t = pronunciationLabel(m_title, 18, QFont::Bold, Pal::title(dark));
    t->setAlignment(Qt::AlignCenter);
    column->addWidget(t);
    column->addSpacing(8);
    auto *s = pronunciationLabel(m_subtitle, 14, QFont::Normal, Pal::subtitle(dark));
    s->setAlignment(Qt::AlignCenter);
    // Only the subtitle may wrap; the title stays on one line and so sets a minimum width.
    s->setWordWrap(true);
    column->addWidget(s);
}

namespace {
// A rounded pill with a text (and an optional leading widget); a tap runs `onTap`.
class PronunciationPill : public RoundedPanel {
public:
    PronunciationPill(const QString &text, QColor fill, QColor ink, int weight, QMargins inset, qreal radius,
        std::function<void()> onTap, QWidget *parent = nullptr)
        : RoundedPanel(parent), m_onTap(std::move(onTap))
    {
        setPanelStyle(RoundedPanel::Style{ fill, Qt::transparent, 0, radius, {} });
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(inset);
        // Equal stretches on both sides keep the text in the middle when the pill is made wider
        // than its content.
        row->addStretch(1);
        label = pronunciationLabel(text, 14, weight, ink);
        row->addWidget(label);
        row->addStretch(1);
    }
    QLabel *label = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the pill doesn't count, so a press can still be called off by dragging
        // away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};
} // namespace

PronunciationLoginPrompt::PronunciationLoginPrompt(bool dark, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PronunciationLoginPrompt"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // A 48 px icon in an 88 px circle leaves 20 px around it, less than in the empty state's
    // circle of 120.
    column->addWidget(new PronunciationIconCircle(Icons::lock, 88, 48, Pal::emptyCircle(dark), Pal::lockIcon(dark)), 0,
        Qt::AlignHCenter);
    column->addSpacing(24);
    auto *title = pronunciationLabel(QStringLiteral("登录后分享发音"), 18, QFont::DemiBold, Pal::title(dark));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(8);
    auto *text = pronunciationLabel(QStringLiteral("展示你的俄语口语能力"), 14, QFont::Normal, Pal::subtitle(dark));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addSpacing(24);
    auto *button = new PronunciationPill(QStringLiteral("立即登录"), Pal::loginButton(dark), Pal::loginButtonText(dark),
        QFont::DemiBold, QMargins(32, 12, 32, 12), 22, [this] { tapLogin(); });
    button->setObjectName(QStringLiteral("pronunciationLogin"));
    column->addWidget(button, 0, Qt::AlignHCenter);
}

void PronunciationLoginPrompt::tapLogin()
{
    // The prompt doesn't wait for the login page or look at its outcome; replacing the prompt
    // after a login is left to its owner.
    fw::fireAndForget(
        fw::Navigator::instance().toNamed(QStringLiteral("/login")), QStringLiteral("PronunciationLoginPrompt.login"));
}

// ---- upload button --------------------------------------------------------------------------

PronunciationUploadButton::PronunciationUploadButton(
    WordPronunciationController *controller, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("PronunciationUploadButton"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *pill = new RoundedPanel;
    pill->setPanelStyle(RoundedPanel::Style{
        Pal::primary(), Qt::transparent, 0, 18, { BoxShadow{ Pal::primary(0.2), 8, QPointF(0, 4), 0 } } });
    // Room for the shadow around the pill; the text sits inside the box.
    const QMargins shadowRoom(8, 4, 8, 12);
    // The shadow has a blur of 8 and lies 4 px lower, which gives the room its shape: 8 at the
    // sides, 8 − 4 = 4 above and 8 + 4 = 12 below.
    pill->setOuterMargins(shadowRoom);
    // The pill lets the mouse through, so releases arrive at the outer widget and all pass through
    // tap().
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(pill);
    // The content margins count from the widget's edge and not from the painted pill, so the
    // shadow room is added: 24 px at the sides, 12 above and 20 below.
    row->setContentsMargins(QMargins(16, 8, 16, 8) + shadowRoom);
    row->setSpacing(6);
    // The icon and the spinner both sit in the row, and rebuild() shows just one of them. Hidden
    // widgets take no room in a layout, so the text moves up to whichever is visible.
    m_icon = new GlyphIcon(Icons::mic, 18, Pal::white());
    row->addWidget(m_icon);
    auto *spinner = new LoadingAnimation(LoadingType::spinner, LoadingSize::small, std::nullopt, Pal::white());
    spinner->setFixedSize(14, 14);
    m_spinner = spinner;
    row->addWidget(m_spinner);
    m_label = pronunciationLabel(QString(), 13, QFont::DemiBold, Pal::white());
    row->addWidget(m_label);
    outer->addStretch(1);
    outer->addWidget(pill);
    outer->addStretch(1);
    if (controller)
        fw::ever(controller->isUploading, this, [this](const bool &) { rebuild(); });
    // Fills in the label, which was created empty, and hides the icon or the spinner before the
    // widget is first shown.
    rebuild();
}

// Icon, spinner, text and cursor all follow the one upload flag. A missing controller counts as
// not uploading.
void PronunciationUploadButton::rebuild()
{
    const bool uploading = m_controller && m_controller->isUploading.value();
    m_icon->setVisible(!uploading);
    m_spinner->setVisible(uploading);
    m_label->setText(uploading ? QStringLiteral("上传中...") : QStringLiteral("录制发音"));
    setCursor(uploading ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QString PronunciationUploadButton::text() const
{
    return m_label->text();
}

void PronunciationUploadButton::tap()
{
    // The upload flag is read at the moment of the tap, so a second recording can't be started
    // from here while one is being sent. Without a controller the callback still runs.
    if (m_controller && m_controller->isUploading.value())
        return;
    if (m_onTap)
        m_onTap();
}

void PronunciationUploadButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The test uses the whole widget, so a release beside the pill counts too when the layout has
    // made the widget wider than the pill.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}
