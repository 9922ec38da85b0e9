/*
 * Draws one two-sided study card that can be tapped to turn or dragged aside, and tells its owner
 * through the config callbacks. Mouse events are split into taps, which run the flip animation,
 * and pans, which shift the card until the release is judged a throw or a return. At rest a real
 * child widget shows the current side; while the card turns, moves or serves as a preview, both
 * sides are hidden and paintEvent draws a transformed picture of one. _updateLive makes that
 * choice, so code that changes the flip value, the drag offset or the settle animation has to call
 * it.
 */
#include "modules/vocabulary/learning/flashcard_learning/widgets/flashcard_widget.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/platform/haptics.h"
#include "global/services/speech_playback.h"
#include "global/user_manager.h"
#include "modules/favorites/widgets/favorite_word_button.h"
#include "modules/vocabulary/learning/flashcard_learning/widgets/flashcard_palette.h"
#include "modules/vocabulary/widgets/learning_word_sections.h"
#include "modules/word_actions/clickable_word.h"
#include "modules/word_actions/word_query_bottom_sheet_manager.h"
#include "utils/sp_service.h"
#include "widgets/audio_play_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/handwriting/handwriting_display_widget.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/word_stress_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <numbers>

namespace {

// Room left around the card for its shadow. _cardRect uses the full value at the sides, half above
// and one and a half below, because the shadow falls downwards.
constexpr qreal kCardMargin = 10;

void flashcardHaptic(fw::Haptics::Kind kind)
{
    try {
        fw::Haptics::instance().perform(kind);
    } catch (const std::exception &) {
        // A missing haptic signal is not worth interrupting a gesture.
    }
}

// Keeps the base's alpha and mixes only the colour channels. The tint's opacity limits the effect:
// a tint of alpha 0.1 with t = 0.5 gives a = 0.05, so the result is 95% base colour.
QColor flashcardBlend(const QColor &base, const QColor &toward, qreal t)
{
    t = std::clamp(t, 0.0, 1.0);
    // The tint colour at its own opacity, laid over the base by t.
    const qreal a = toward.alphaF() * t;
    return QColor::fromRgbF(base.redF() * (1 - a) + toward.redF() * a, base.greenF() * (1 - a) + toward.greenF() * a,
        base.blueF() * (1 - a) + toward.blueF() * a, base.alphaF());
}

QLabel *flashcardLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, size, weight);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

void flashcardOpenLookup(const QString &word)
{
    WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(word);
}

// The preference key begins with the user id, so accounts on one device keep separate choices.
// Without a registered SpService the front shows the word.
bool flashcardShowChinese()
{
    SpService *prefs = fw::Container::instance().tryFind<SpService>();
    return prefs
        && prefs->getBool(UserManager::instance().getUserid() + QStringLiteral("flashcardFrontShowChinese"), false);
}

// A framed block of the back: full width, padded 16, radius 12.
class FlashcardDetailFrame : public QWidget {
public:
    explicit FlashcardDetailFrame(QWidget *content)
    {
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(16, 16, 16, 16);
        v->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
        p.setBrush(FlashcardPalette::cardBase(dark));
        // The half-pixel inset centres the 1 px pen on the pixel row inside the edge; drawn on the
        // bare rect, half of the border would fall outside the widget and be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// The stretch pushes `trailing` to the right edge. Adding it to the layout also hands it to the
// row, so the caller must not delete it.
QWidget *flashcardHeader(IconName icon, const QString &title, QWidget *trailing = nullptr)
{
    const bool dark = DesignTokens::isDark();
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(new GlyphIcon(icon, 18, DesignTokens::primary()));
    h->addWidget(flashcardLabel(title, 14, QFont::Bold, DesignTokens::mainText(dark)));
    h->addStretch(1);
    if (trailing)
        h->addWidget(trailing);
    return row;
}

QLabel *flashcardBody(const QString &text, qreal size, int maxLines, const QColor &colour)
{
    QLabel *label = flashcardLabel(text, size, QFont::Normal, colour);
    label->setWordWrap(true);
    // Caps the height instead of cutting the string: with a line spacing of 20 px and maxLines 10
    // the label stops at 300 px, and text beyond that is not seen. The factor 1.5 leaves room for
    // taller lines.
    label->setMaximumHeight(int(label->fontMetrics().lineSpacing() * 1.5 * maxLines));
    return label;
}

AudioPlayButton *flashcardPlayButton(qreal size, std::function<void()> action)
{
    AudioPlayButton::Params params;
    params.size = size;
    params.gradientColors = { DesignTokens::primary(), DesignTokens::secondary() };
    // The button wants a coroutine, so the plain callback is wrapped in one that ends as soon as
    // the callback returns; it does not wait for playback to end.
    params.onTap = [action]() -> QCoro::Task<> {
        if (action)
            action();
        co_return;
    };
    return new AudioPlayButton(params);
}

} // namespace

// Drops samples older than windowMs, counted back from the newest, but keeps at least two so that
// a speed can still be worked out after a pause. Holding the card still for longer than the window
// before release therefore leaves two samples at nearly the same x and a speed near zero.
void FlashcardVelocityTracker::add(qint64 timeMs, qreal x)
{
    m_samples.append({ timeMs, x });
    while (m_samples.size() > 2 && m_samples.last().t - m_samples.first().t > windowMs)
        m_samples.removeFirst();
}

// Average speed in pixels per second between the oldest and newest kept samples: 40 px in 50 ms
// gives 800, and leftward movement gives a negative value.
qreal FlashcardVelocityTracker::velocity() const
{
    if (m_samples.size() < 2)
        return 0;
    const qint64 dt = m_samples.last().t - m_samples.first().t;
    // Events can share a timestamp; zero elapsed time must not reach the division.
    if (dt <= 0)
        return 0;
    return (m_samples.last().x - m_samples.first().x) * 1000.0 / qreal(dt);
}

// Either distance or speed is enough for a throw, and both limits are strict, so a value exactly
// on the limit sends the card back. Distance is measured against a share of the window width, so a
// wider window asks for a longer drag.
FlashcardWidget::Release FlashcardWidget::releaseOutcome(qreal dragX, qreal velocityX, qreal windowWidth)
{
    const bool thrown = std::abs(dragX) > throwShare * windowWidth || std::abs(velocityX) > throwVelocity;
    if (!thrown)
        return Release::back;
    // The side comes from the card's displacement, not from the direction of the last movement: a
    // card at +150 that is flicked left fast enough still counts as right.
    return dragX > 0 ? Release::right : Release::left;
}

// The text to learn on the front, also used as the title of the back in sentence mode. A missing
// or empty sentence falls back to the word.
QString FlashcardWidget::frontText(const FlashcardData &card, bool isSentenceMode)
{
    if (isSentenceMode && card.sentence && !card.sentence->isEmpty())
        return *card.sentence;
    return card.word;
}

// Unlike frontText this tests only whether the example translation is present. An empty one is
// returned as it is, and _buildFrontSide then shows the front text in its place.
QString FlashcardWidget::frontTranslation(const FlashcardData &card, bool isSentenceMode)
{
    if (isSentenceMode && card.exampleTranslation)
        return *card.exampleTranslation;
    return card.translation;
}

FlashcardWidget::FlashcardWidget(Config config, QWidget *parent) : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("FlashcardWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Remembered before anything else so that setFlipTrigger with the initial value does not turn
    // the card. The animations must exist before _updateLive, which reads the settle animation's
    // state. The back is left unbuilt until the first flip.
    _lastFlipTrigger = m_config.flipTrigger;
    _setupAnimations();
    m_front = _buildFrontSide();
    m_front->setParent(this);
    _updateLive();
}

FlashcardWidget::~FlashcardWidget() = default;

void FlashcardWidget::_setupAnimations()
{
    _flipController = new QVariantAnimation(this);
    _flipController->setDuration(flipMs);
    _flipController->setStartValue(0.0);
    _flipController->setEndValue(1.0);
    _flipController->setEasingCurve(QEasingCurve::InOutCubic);
    // Each step may cross the point where the sides swap or reach an end, so the faces are
    // re-evaluated as well as repainted.
    connect(_flipController, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _flipValue = v.toDouble();
        _updateLive();
        update();
    });
    connect(_flipController, &QVariantAnimation::finished, this, [this] { _updateLive(); });
    m_settle = new QVariantAnimation(this);
    m_settle->setDuration(settleMs);
    // The value is a factor on the offset at release, running from 1 (where the card was let go)
    // to 0 (home). The elastic curve overshoots, so the factor dips below 0 and the card swings a
    // little past its place before resting.
    m_settle->setStartValue(1.0);
    m_settle->setEndValue(0.0);
    m_settle->setEasingCurve(QEasingCurve::OutElastic);
}

// Lets the owner turn the card by changing a number. Only the change counts, not its size or
// direction: 3 to 4 flips once, 4 to 4 does nothing, and 4 back to 3 flips again.
void FlashcardWidget::setFlipTrigger(int trigger)
{
    if (trigger == _lastFlipTrigger)
        return;
    _lastFlipTrigger = trigger;
    m_config.flipTrigger = trigger;
    _performFlip();
}

// Turns this widget into a card shown behind the current one. Preview mode keeps both real faces
// hidden, because scale and opacity are applied by the painter and would not reach child widgets.
void FlashcardWidget::setPreview(qreal scale, qreal opacity, qreal dy)
{
    m_previewMode = true;
    m_previewScale = scale;
    m_previewOpacity = opacity;
    m_previewDy = dy;
    _updateLive();
    update();
}

QWidget *FlashcardWidget::liveFace() const
{
    // isVisibleTo asks whether the face would show if this widget did, so the answer is right even
    // before the card itself is on screen.
    if (m_front && m_front->isVisibleTo(this))
        return m_front;
    if (m_back && m_back->isVisibleTo(this))
        return m_back;
    return nullptr;
}

// The card's resting place inside the widget. A 400 x 600 widget gives a 380 x 580 card at (10,
// 5), leaving 15 px below it.
QRectF FlashcardWidget::_cardRect() const
{
    return QRectF(rect()).adjusted(kCardMargin, kCardMargin / 2, -kCardMargin, -kCardMargin * 1.5);
}

void FlashcardWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect card = _cardRect().toRect();
    if (m_front)
        m_front->setGeometry(card);
    if (m_back) {
        m_back->setGeometry(card);
        // The favourite button is not in a layout, so it is placed by hand 12 px from the top
        // right corner whenever the card's width changes. Sentence mode has no such button and the
        // lookup gives null.
        if (auto *favorite = m_back->findChild<QWidget *>(QStringLiteral("flashcardFavorite")))
            favorite->move(card.width() - favorite->width() - 12, 12);
    }
    // The pictures were taken at the old card size; emptying them makes the next paint that needs
    // one take it again.
    m_frontShot = {};
    m_backShot = {};
}

// Decides between the real widgets and the painted picture. A face is shown only when the card is
// flat, centred, settled and not a preview, since child widgets cannot follow the painter's
// rotation. From flip value 0.5 on it is the back's turn, the same limit that paintEvent and
// _cardTransform use.
void FlashcardWidget::_updateLive()
{
    const bool turning = _flipValue > 0 && _flipValue < 1;
    const bool moved = _dragX != 0 || _dragY != 0 || _rotation != 0 || m_settle->state() == QAbstractAnimation::Running;
    const bool live = !m_previewMode && !turning && !moved;
    const bool back = _flipValue >= 0.5;
    if (m_front)
        m_front->setVisible(live && !back);
    if (m_back)
        m_back->setVisible(live && back);
}

// Renders a face into a transparent pixmap of the card's size. At a pixel ratio of 2 a 380 x 580
// card becomes 760 x 1160 pixels and is still drawn at 380 x 580, so text stays sharp.
QPixmap FlashcardWidget::_snapshot(QWidget *face)
{
    if (!face)
        return {};
    const QSize size = _cardRect().toRect().size();
    if (size.isEmpty())
        return {};
    // A hidden widget may not have been laid out yet, so size and layout are forced here;
    // otherwise the picture could show children at stale positions.
    face->resize(size);
    if (face->layout())
        face->layout()->activate();
    QPixmap shot(size * devicePixelRatioF());
    shot.setDevicePixelRatio(devicePixelRatioF());
    shot.fill(Qt::transparent);
    // During a drag the progress label is left out of the picture, because _paintTopLabel draws
    // either the verdict or the label itself at the top.
    const bool hideLabel = face == m_front && m_progressLabel && _isDragging;
    if (hideLabel)
        m_progressLabel->setVisible(false);
    // DrawChildren alone leaves out the face's own background, so the surface painted beneath
    // shows through the picture.
    face->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    if (hideLabel)
        m_progressLabel->setVisible(true);
    return shot;
}

// The tint grows with the drag and is full at 100 px. At 50 px to the right t is 0.5 and the blend
// weight is 0.1 * 0.25 = 0.025 of green; at 100 px or more it is 0.05.
QColor FlashcardWidget::cardColor() const
{
    const QColor base = FlashcardPalette::cardBase(DesignTokens::isDark());
    if (!_isDragging || _dragX == 0)
        return base;
    const qreal t = std::clamp(std::abs(_dragX) / 100.0, 0.0, 1.0);
    return flashcardBlend(
        base, withOpacity(_dragX > 0 ? FlashcardPalette::green() : FlashcardPalette::red(), 0.1), 0.5 * t);
}

// The steps act on a point from last to first: the centre goes to the origin, then come the turn,
// the scale and the tilt, and finally the move back with the offset. Leaving out either translate
// would turn the card around the widget's corner.
QTransform FlashcardWidget::_cardTransform() const
{
    const QPointF centre = _cardRect().center();
    QTransform t;
    t.translate(centre.x() + _dragX, centre.y() + _dragY + m_previewDy);
    t.rotateRadians(_rotation);
    if (m_previewMode)
        t.scale(m_previewScale, m_previewScale);
    const qreal angle = _flipValue * 180.0;
    // Past the half-way point 180 degrees are taken off so the back is not mirrored: 0.25 gives 45
    // degrees, 0.75 gives 135 - 180 = -45. At 0.5 the card stands edge-on, which hides the change
    // of side.
    t.rotate(_flipValue >= 0.5 ? angle - 180.0 : angle, Qt::YAxis);
    t.translate(-centre.x(), -centre.y());
    return t;
}

// Paints all that lies under the face's content, from bottom to top: shadow, body colour,
// gradient, front decorations, drag border. It runs in every paint, also while a real face is
// showing, because the faces have no background of their own.
void FlashcardWidget::_paintSurface(QPainter &p, const QRectF &card, bool back) const
{
    const bool dark = DesignTokens::isDark();
    const qreal t = std::clamp(std::abs(_dragX) / 100.0, 0.0, 1.0);
    QColor shadow = withOpacity(FlashcardPalette::black(), 0.1);
    if (_isDragging && _dragX != 0)
        shadow = flashcardBlend(
            shadow, withOpacity(_dragX > 0 ? FlashcardPalette::green() : FlashcardPalette::red(), 0.2), t);
    const qreal offset = _isDragging ? 15 : 10;
    const qreal blur = _isDragging ? 25 : 20;
    // A soft shadow: a few widening, fading rounded rects below the card.
    for (int i = 4; i >= 1; --i) {
        QColor c = shadow;
        // Four layers share the shadow's opacity: 0.1 becomes 0.025 each. They overlap under the
        // card, so the shadow is darkest there and fades outwards. With a blur of 20 the layers
        // grow by 10, 7.5, 5 and 2.5 px.
        c.setAlphaF(shadow.alphaF() / 4);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const qreal grow = blur * i / 8.0;
        p.drawRoundedRect(card.translated(0, offset / 2).adjusted(-grow / 2, -grow / 4, grow / 2, grow / 2),
            16 + grow / 2, 16 + grow / 2);
    }
    QPainterPath path;
    path.addRoundedRect(card, 16, 16);
    p.fillPath(path, cardColor());
    p.save();
    // The decorative circles reach beyond the card, so they are clipped to its rounded outline.
    // The restore further down lifts the clip before the border is drawn.
    p.setClipPath(path);
    QLinearGradient g(card.topLeft(), card.bottomRight());
    g.setColorAt(0, FlashcardPalette::frontGradientStart(dark));
    g.setColorAt(1, FlashcardPalette::frontGradientEnd(dark));
    p.fillRect(card, g);
    if (!back) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(DesignTokens::primary(), 0.05));
        p.drawEllipse(QPointF(card.right() - 30, card.top() + 40), 70, 70);
        p.setBrush(withOpacity(DesignTokens::secondary(), 0.05));
        p.drawEllipse(QPointF(card.left() + 20, card.bottom() - 30), 50, 50);
        AppIcon::paint(p, Icons::style, QRect(int(card.right() - 96), int(card.bottom() - 96), 80, 80),
            withOpacity(DesignTokens::primary(), 0.05));
    }
    p.restore();
    if (showsDragBorder()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(_dragX > 0 ? FlashcardPalette::green() : FlashcardPalette::red(), 0.8 * t), 2));
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), 16, 16);
    }
}

// Paints the pill at the top of a moving front: the verdict of the current drag when showsDragHint
// allows it, otherwise the progress label. The verdict replaces the label, so the two never
// overlap.
void FlashcardWidget::_paintTopLabel(QPainter &p, const QRectF &card) const
{
    if (showsDragHint()) {
        const qreal t = std::clamp(std::abs(_dragX) / 100.0, 0.0, 1.0);
        const bool right = _dragX > 0;
        const QColor colour = right ? FlashcardPalette::green() : FlashcardPalette::red();
        const QString text = right ? QStringLiteral("已掌握") : QStringLiteral("未掌握");
        QFont font = AppFont::font(14, QFont::Bold);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        // The 44 px around the text are 10 before the icon, 18 for it, 4 between, 4 of slack for
        // the text box and 8 at the end; hence the text starts at 32.
        const QRectF pill(card.center().x() - (textWidth + 44) / 2.0, card.top() + 16, textWidth + 44, 32);
        p.setPen(QPen(withOpacity(colour, 0.8 * t), 1.5));
        p.setBrush(withOpacity(colour, 0.1 + 0.1 * t));
        p.drawRoundedRect(pill, 16, 16);
        const QColor ink = withOpacity(colour, 0.8 + 0.2 * t);
        AppIcon::paint(p, right ? Icons::check_circle : Icons::cancel,
            QRect(int(pill.left() + 10), int(pill.top() + 7), 18, 18), ink);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(pill.left() + 32, pill.top(), textWidth + 4, pill.height()), Qt::AlignVCenter, text);
        return;
    }
    if (_flipValue >= 0.5 || m_config.flashcard.progressLabel.isEmpty())
        return;
    // A dragged card's picture is taken without its label, so the label is drawn here.
    if (!_isDragging)
        return;
    QFont font = AppFont::font(12, QFont::DemiBold);
    const QString text = m_config.flashcard.progressLabel;
    const int w = QFontMetrics(font).horizontalAdvance(text) + 20;
    // Offsets and padding repeat those in _buildFrontSide (margins 24 and 20, 10 px on either side
    // of the text), so the label does not jump when the drag begins. Change both together.
    const QRectF pill(card.left() + 24, card.top() + 20, w, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(DesignTokens::primary(), 0.1));
    p.drawRoundedRect(pill, 12, 12);
    p.setFont(font);
    p.setPen(DesignTokens::primary());
    p.drawText(pill, Qt::AlignCenter, text);
}

void FlashcardWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_previewMode)
        p.setOpacity(m_previewOpacity);
    const QRectF card = _cardRect();
    const bool back = _flipValue >= 0.5;
    p.setTransform(_cardTransform());
    // The surface goes first, since it would cover the picture. With a real face showing, the
    // paint ends after the surface and the child widget draws the content above it.
    _paintSurface(p, card, back);
    if (!liveFace()) {
        // A reference to the member, so a picture taken here is kept for the following frames.
        // Rendering the face anew on every mouse move would be far more costly; code that changes
        // the content has to empty the member.
        QPixmap &shot = back ? m_backShot : m_frontShot;
        if (shot.isNull())
            shot = _snapshot(back ? m_back : m_front);
        if (!shot.isNull())
            p.drawPixmap(card.topLeft(), shot);
        if (!back)
            _paintTopLabel(p, card);
    }
}

// An ignored press passes on to the parent widget. An accepted one clears the speed samples, so
// the previous gesture cannot add to this one.
void FlashcardWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_config.isInteractive || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_panning = false;
    m_pressPos = event->position();
    m_lastPos = event->position();
    m_velocity.reset();
    m_velocity.add(qint64(event->timestamp()), event->position().x());
    event->accept();
}

void FlashcardWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !m_config.isInteractive)
        return;
    const QPointF pos = event->position();
    // Up to 4 px of movement still counts as a tap: (2, 2) adds up to 4 and stays one, (3, 2)
    // starts a pan. The first update then uses the whole distance from the press, so the card
    // catches up with the pointer.
    if (!m_panning && (pos - m_pressPos).manhattanLength() > 4) {
        m_panning = true;
        _handlePanStart();
        _handlePanUpdate(pos - m_pressPos);
    } else if (m_panning) {
        // Differences in widget coordinates work here because only the painting moves; the widget
        // itself stays in place during the drag.
        _handlePanUpdate(pos - m_lastPos);
    }
    m_lastPos = pos;
    m_velocity.add(qint64(event->timestamp()), pos.x());
}

void FlashcardWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (!m_config.isInteractive)
        return;
    if (m_panning) {
        m_panning = false;
        // The release counts as a sample too, so time spent holding still before letting go lowers
        // the speed.
        m_velocity.add(qint64(event->timestamp()), event->position().x());
        _handlePanEnd(m_velocity.velocity());
    } else {
        _handleTap();
    }
}

void FlashcardWidget::_handleTap()
{
    if (!m_config.isInteractive)
        return;
    _performFlip();
}

void FlashcardWidget::_handlePanStart()
{
    // Stopping early does not emit `finished`, so the offset is not reset: a card caught on its
    // way back is dragged on from where it is.
    m_settle->stop();
    _isDragging = true;
    // The flag has to be set and the old picture dropped before the next paint, so that the new
    // picture is taken without the progress label.
    m_frontShot = {};
    _updateLive();
}

// Vertical movement counts for a fifth and the tilt follows the horizontal offset. A drag of 60 px
// right and 50 px down gives offsets 60 and 10 and a tilt of 0.3 rad; from 80 px on the tilt stays
// at 0.4.
void FlashcardWidget::_handlePanUpdate(QPointF delta)
{
    _dragX += delta.x();
    _dragY += 0.2 * delta.y();
    _rotation = std::clamp(_dragX / 200.0, -0.4, 0.4);
    _updateLive();
    update();
}

void FlashcardWidget::_handlePanEnd(qreal velocityX)
{
    const qreal width = window() ? window()->width() : this->width();
    switch (releaseOutcome(_dragX, velocityX, width)) {
    case Release::right:
        _animateCardOut(true);
        break;
    case Release::left:
        _animateCardOut(false);
        break;
    case Release::back:
        _animateCardBack();
        break;
    }
}

void FlashcardWidget::_performFlip()
{
    flashcardHaptic(fw::Haptics::Kind::lightImpact);
    // The back must exist before the animation starts, as paintEvent draws it from the half-way
    // point. Both pictures are dropped so that the turn shows the faces as they look now.
    _ensureBack();
    m_frontShot = {};
    m_backShot = {};
    const qreal from = _flipValue;
    _flipController->stop();
    // From where it is, so a quick second turn reverses mid-way.
    _flipController->setStartValue(from);
    _flipController->setEndValue(_isFlipped ? 0.0 : 1.0);
    // The duration shrinks with the way left to go: turning back from 0.25 takes a quarter of
    // flipMs. At least 1 ms is kept so the animation still runs when there is no way to go.
    _flipController->setDuration(std::max(1, int(flipMs * std::abs((_isFlipped ? 0.0 : 1.0) - from))));
    // _isFlipped holds the side being turned to, while _flipValue is where the card is now; during
    // a turn they differ. The callback therefore fires at the start of a turn to the back, not
    // once the back is fully shown.
    _isFlipped = !_isFlipped;
    _flipController->start();
    if (_isFlipped && m_config.onFlippedToBack)
        m_config.onFlippedToBack();
}

// Puts the card at its thrown position in one step, 800 px aside, and then reports the swipe. The
// offsets and _isDragging are not reset here, so the card stays out and the real face stays
// hidden.
void FlashcardWidget::_animateCardOut(bool right)
{
    flashcardHaptic(fw::Haptics::Kind::mediumImpact);
    _dragX = right ? 800 : -800;
    _dragY = 80;
    _rotation = right ? 0.6 : -0.6;
    _updateLive();
    update();
    const std::function<void()> &callback = right ? m_config.onSwipeRight : m_config.onSwipeLeft;
    if (callback)
        callback();
}

void FlashcardWidget::_animateCardBack()
{
    _isDragging = false;
    const qreal x = _dragX;
    const qreal y = _dragY;
    const qreal r = _rotation;
    // The handlers capture the offset of one particular release. Without disconnecting the earlier
    // ones, old and new handlers would both write the offset on each step.
    m_settle->disconnect(this);
    connect(m_settle, &QVariantAnimation::valueChanged, this, [this, x, y, r](const QVariant &v) {
        const qreal k = v.toDouble();
        _dragX = x * k;
        _dragY = y * k;
        _rotation = r * k;
        update();
    });
    // The last value arrives while the animation still counts as running, which keeps the real
    // face hidden. Only here is it stopped, so this is where the offset becomes exactly zero and
    // the face returns.
    connect(m_settle, &QVariantAnimation::finished, this, [this] {
        _dragX = 0;
        _dragY = 0;
        _rotation = 0;
        _updateLive();
        update();
    });
    m_settle->start();
    // Called after the start, so the running state is seen and the card is drawn from its picture
    // even if the offset passes through zero.
    _updateLive();
}

// Used when the owner gave no audio callback: speaks the text as Russian at the playback's own
// rate. Empty text gives the haptic tick but no speech.
void FlashcardWidget::_playAudio(const QString &text)
{
    flashcardHaptic(fw::Haptics::Kind::lightImpact);
    std::shared_ptr<SpeechPlayback> speech = makeHybridSpeechPlayback();
    if (speech && !text.isEmpty())
        fw::fireAndForget(
            speech->speak(text, QStringLiteral("ru"), speech->rate()), QStringLiteral("FlashcardWidget._playAudio"));
}

// Builds the front once, from the constructor. The theme colours and the show-Chinese preference
// are read at that moment, so a later change does not reach a card that already exists.
QWidget *FlashcardWidget::_buildFrontSide()
{
    const bool dark = DesignTokens::isDark();
    const FlashcardData &card = m_config.flashcard;
    const bool sentence = m_config.isSentenceMode;
    const QString text = frontText(card, sentence);
    auto *face = new QWidget;
    face->setObjectName(QStringLiteral("flashcardFront"));
    face->setAttribute(Qt::WA_TranslucentBackground);
    auto *v = new QVBoxLayout(face);
    v->setContentsMargins(24, 20, 24, 20);
    v->setSpacing(0);
    auto *top = new QHBoxLayout;
    QLabel *progress = flashcardLabel(card.progressLabel, 12, QFont::DemiBold, DesignTokens::primary());
    progress->setObjectName(QStringLiteral("flashcardProgressLabel"));
    progress->setContentsMargins(10, 4, 10, 4);
    progress->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                                .arg(withOpacity(DesignTokens::primary(), 0.1).name(QColor::HexArgb)));
    // Kept so that _snapshot can hide the label during a drag.
    m_progressLabel = progress;
    top->addWidget(progress);
    top->addStretch(1);
    v->addLayout(top);
    v->addStretch(1);
    if (flashcardShowChinese()) {
        const QString translation = frontTranslation(card, sentence);
        // With this preference on, the translation takes the place of the word, its handwriting,
        // pronunciation and stress. The play button below still speaks the original text.
        QLabel *box = flashcardLabel(translation.isEmpty() ? text : translation, sentence ? 20 : 26, QFont::DemiBold,
            DesignTokens::mainText(dark));
        box->setObjectName(QStringLiteral("flashcardFrontTranslation"));
        box->setAlignment(Qt::AlignCenter);
        box->setWordWrap(true);
        box->setContentsMargins(20, 16, 20, 16);
        box->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;")
                               .arg(withOpacity(DesignTokens::primary(), 0.08).name(QColor::HexArgb)));
        v->addWidget(box);
    } else {
        if (sentence) {
            WordTextStyle style;
            style.pixelSize = 20;
            style.weight = QFont::Medium;
            auto *t = new ClickableText(text, style, true, &flashcardOpenLookup, Qt::AlignCenter);
            t->setObjectName(QStringLiteral("flashcardFrontText"));
            t->setWordWrap(true);
            v->addWidget(t);
        } else {
            WordTextStyle style;
            style.pixelSize = 32;
            style.weight = QFont::Black;
            auto *w = new ClickableWord(text, style, true, &flashcardOpenLookup, true);
            w->setObjectName(QStringLiteral("flashcardFrontText"));
            w->setAlignment(Qt::AlignCenter);
            v->addWidget(w, 0, Qt::AlignHCenter);
        }
        if (SimpleHandwritingWidget::_isRerororText(text)) {
            v->addSpacing(16);
            auto *hand = new SimpleHandwritingWidget(
                text, sentence ? 18 : 22, FlashcardPalette::handwritingGrey(dark), Qt::AlignCenter);
            hand->setObjectName(QStringLiteral("flashcardHandwriting"));
            hand->setWordWrap(true);
            v->addWidget(hand);
        }
        if (!sentence) {
            v->addSpacing(20);
            // An empty pronunciation is passed on as none, so the widget handles both cases alike.
            // The back does the same.
            auto *pron = new PronunciationDisplayWidget(
                card.pronunciation && !card.pronunciation->isEmpty() ? card.pronunciation : std::nullopt, card.word,
                QStringLiteral("ru"), true);
            pron->setObjectName(QStringLiteral("flashcardPronunciation"));
            v->addWidget(pron, 0, Qt::AlignHCenter);
            v->addSpacing(12);
            WordStressWidget::Params stress;
            stress.word = card.word;
            stress.fontSize = 14;
            stress.displayStyle = WordStressDisplayStyle::minimal;
            stress.alignment = Qt::AlignCenter;
            v->addWidget(new WordStressWidget(stress), 0, Qt::AlignHCenter);
        }
    }
    v->addSpacing(32);
    // The button's callback holds a guarded pointer, so a tap handled after the card is gone does
    // nothing.
    QPointer<FlashcardWidget> self(this);
    const QString spoken = text;
    v->addWidget(flashcardPlayButton(56,
                     [self, spoken] {
                         if (!self)
                             return;
                         if (self->m_config.onPlayWordAudio)
                             self->m_config.onPlayWordAudio();
                         else
                             self->_playAudio(spoken);
                     }),
        0, Qt::AlignHCenter);
    v->addStretch(1);
    return face;
}

// Builds the back on the first flip only, which spares cards that are swiped away unturned the
// cost of it. The resize event has usually passed by then, so geometry and the favourite button's
// place are set here as well. It starts hidden; _updateLive shows it.
void FlashcardWidget::_ensureBack()
{
    if (m_back)
        return;
    m_back = _buildBackSide();
    m_back->setParent(this);
    const QRect card = _cardRect().toRect();
    m_back->setGeometry(card);
    if (auto *favorite = m_back->findChild<QWidget *>(QStringLiteral("flashcardFavorite")))
        favorite->move(card.width() - favorite->width() - 12, 12);
    m_back->hide();
}

QWidget *FlashcardWidget::_buildBackSide()
{
    const bool dark = DesignTokens::isDark();
    const FlashcardData &card = m_config.flashcard;
    const bool sentence = m_config.isSentenceMode;
    const QString title = frontText(card, sentence);
    const bool ru = SimpleHandwritingWidget::_isRerororText(card.word);
    QPointer<FlashcardWidget> self(this);
    // Makes a play action from a pointer to one of the config's callbacks. The callback is looked
    // up at the tap, not now; when it is unset the given text is spoken by _playAudio.
    const auto speak = [self](std::function<void()> FlashcardWidget::Config::*callback, QString text) {
        return [self, callback, text] {
            if (!self)
                return;
            if (self->m_config.*callback)
                (self->m_config.*callback)();
            else
                self->_playAudio(text);
        };
    };

    auto *column = new QWidget;
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(0);

    // Title card.
    auto *titleBox = new QWidget;
    auto *tv = new QVBoxLayout(titleBox);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(0);
    if (sentence) {
        WordTextStyle style;
        style.pixelSize = 22;
        style.weight = QFont::Bold;
        auto *t = new ClickableText(title, style, true, &flashcardOpenLookup, Qt::AlignCenter);
        t->setWordWrap(true);
        tv->addWidget(t);
    } else {
        WordTextStyle style;
        style.pixelSize = 28;
        style.weight = QFont::Bold;
        tv->addWidget(new ClickableWord(card.word, style, true, &flashcardOpenLookup, true), 0, Qt::AlignHCenter);
    }
    tv->addSpacing(12);
    if (!sentence) {
        tv->addWidget(new PronunciationDisplayWidget(
                          card.pronunciation && !card.pronunciation->isEmpty() ? card.pronunciation : std::nullopt,
                          card.word, QStringLiteral("ru"), true),
            0, Qt::AlignHCenter);
        tv->addSpacing(8);
        WordStressWidget::Params stress;
        stress.word = card.word;
        stress.fontSize = 18;
        stress.showLoading = true;
        stress.alignment = Qt::AlignCenter;
        stress.textColor = dark ? FlashcardPalette::handwritingGrey(true) : DesignTokens::primary();
        tv->addWidget(new WordStressWidget(stress), 0, Qt::AlignHCenter);
        tv->addSpacing(12);
    }
    tv->addWidget(
        flashcardPlayButton(40, speak(&Config::onPlayWordAudio, sentence ? title : card.word)), 0, Qt::AlignHCenter);
    auto *titleFrame = new FlashcardDetailFrame(titleBox);
    titleFrame->setObjectName(QStringLiteral("flashcardBackTitle"));
    v->addWidget(titleFrame);

    // Part of speech.
    if (!sentence && card.partOfSpeech) {
        v->addSpacing(20);
        // The label holds rich text, so the value is escaped: "a<b" would otherwise be read as the
        // start of a tag.
        auto *chip = new QLabel(QStringLiteral("<span style='font-weight:600'>词性: </span><b>%1</b>")
                                    .arg(card.partOfSpeech->toHtmlEscaped()));
        chip->setObjectName(QStringLiteral("flashcardPartOfSpeech"));
        AppFont::setScaledFont(chip, 12);
        chip->setContentsMargins(10, 4, 10, 4);
        chip->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px;")
                .arg(DesignTokens::primary().name(), withOpacity(DesignTokens::primary(), 0.1).name(QColor::HexArgb),
                    withOpacity(DesignTokens::primary(), 0.2).name(QColor::HexArgb)));
        auto *wrap = new QWidget;
        auto *wh = new QHBoxLayout(wrap);
        wh->setContentsMargins(0, 0, 0, 0);
        wh->addWidget(chip);
        wh->addStretch(1);
        v->addWidget(new FlashcardDetailFrame(wrap));
    }

    // Translation.
    v->addSpacing(16);
    auto *tr = new QWidget;
    auto *trv = new QVBoxLayout(tr);
    trv->setContentsMargins(0, 0, 0, 0);
    trv->setSpacing(8);
    trv->addWidget(flashcardHeader(Icons::translate, QStringLiteral("翻译")));
    QLabel *translation = flashcardBody(card.translation, 16, 10, DesignTokens::mainText(dark));
    translation->setObjectName(QStringLiteral("flashcardBackTranslation"));
    trv->addWidget(translation);
    v->addWidget(new FlashcardDetailFrame(tr));
    v->addSpacing(16);

    // Stays at its defaults in sentence mode or when sections are switched off; each section is
    // therefore tested before it is placed.
    LearningWordSections sections;
    if (!sentence && m_config.withSections)
        sections = LearningWordSections::build({ card.word, QStringLiteral("ru"), card.partOfSpeech, card.id,
            speak(&Config::onPlayWordAudio, card.word), 16 });
    if (sections.followReading && ru) {
        v->addWidget(sections.followReading);
        v->addSpacing(16);
    }
    if (sections.recordings) {
        v->addWidget(sections.recordings);
        v->addSpacing(16);
    }
    if (sections.caseRelation) {
        v->addSpacing(16);
        v->addWidget(sections.caseRelation);
    }

    // Example.
    if (!sentence && card.exampleSentence) {
        auto *ex = new QWidget;
        auto *exv = new QVBoxLayout(ex);
        exv->setContentsMargins(0, 0, 0, 0);
        exv->setSpacing(8);
        exv->addWidget(flashcardHeader(Icons::format_quote, QStringLiteral("例句"),
            flashcardPlayButton(32, speak(&Config::onPlayExampleAudio, *card.exampleSentence))));
        WordTextStyle style;
        style.pixelSize = 15;
        auto *sentenceText = new ClickableText(*card.exampleSentence, style, true, &flashcardOpenLookup);
        sentenceText->setWordWrap(true);
        exv->addWidget(sentenceText);
        if (card.exampleTranslation)
            exv->addWidget(flashcardBody(*card.exampleTranslation, 13, 5, DesignTokens::secondaryText(dark)));
        auto *frame = new FlashcardDetailFrame(ex);
        frame->setObjectName(QStringLiteral("flashcardExample"));
        v->addWidget(frame);
        v->addSpacing(16);
    }

    // Explanation.
    const std::optional<QString> explanation = card.description ? card.description : card.note;
    if (explanation) {
        auto *d = new QWidget;
        auto *dv = new QVBoxLayout(d);
        dv->setContentsMargins(0, 0, 0, 0);
        dv->setSpacing(8);
        dv->addWidget(flashcardHeader(Icons::info, QStringLiteral("详细解释")));
        dv->addWidget(flashcardBody(*explanation, 15, 20, DesignTokens::mainText(dark)));
        auto *frame = new FlashcardDetailFrame(d);
        frame->setObjectName(QStringLiteral("flashcardExplanation"));
        v->addWidget(frame);
    }
    if (sections.notes)
        v->addWidget(sections.notes);
    if (sections.morphology) {
        v->addSpacing(16);
        v->addWidget(sections.morphology);
    }
    v->addStretch(1);

    auto *face = new QWidget;
    face->setObjectName(QStringLiteral("flashcardBack"));
    face->setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(face);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = makeTransparentScrollArea(column);
    outer->addWidget(scroll);
    if (!sentence) {
        // Child of the face and not of the scrolled column, so it stays in the corner while the
        // content moves. It is raised above the scroll area, and its object name must match the
        // lookups in resizeEvent and _ensureBack, which place it.
        auto *favorite = new FavoriteWordButton(card.id, card.translation, QStringLiteral("闪卡学习"), 36, face);
        favorite->setObjectName(QStringLiteral("flashcardFavorite"));
        favorite->raise();
    }
    return face;
}
