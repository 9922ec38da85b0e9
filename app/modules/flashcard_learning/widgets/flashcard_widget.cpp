/*
 * Draws one flashcard and turns mouse input into flips and throws. A press followed by a small
 * movement counts as a tap and flips the card; a larger movement becomes a pan that changes
 * _dragX, _dragY and _rotation until the release throws the card or springs it back. Those three
 * values and _flipValue are the shared state: _cardTransform() places the painted card from them,
 * and _updateLive() decides from them whether the real child views may show. Code that changes
 * them has to call _updateLive() when rest begins or ends, and update() to repaint.
 */
#include "modules/flashcard_learning/widgets/flashcard_widget.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "framework/platform/haptics.h"
#include "global/services/speech_playback.h"
#include "modules/flashcard_learning/widgets/flashcard_palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <numbers>

namespace {

// Room for the shadow inside the widget: 10 at the sides, 5 above and 15 below. While dragged, the
// widest shadow layer reaches 13.75 below the card, so a smaller margin would cut it off.
constexpr qreal kCardMargin = 10;

// Swallows exceptions derived from std::exception, so the flip or throw that asked for the signal
// still runs.
void flashcardHaptic(fw::Haptics::Kind kind)
{
    try {
        fw::Haptics::instance().perform(kind);
    } catch (const std::exception &) {
        // A missing haptic signal is not worth interrupting a gesture.
    }
}

// Mixes red, green and blue but keeps the alpha of base, so a shadow stays as faint as before.
// With toward at opacity 0.1 and t = 0.5, the tint's share is 0.05.
QColor flashcardBlend(const QColor &base, const QColor &toward, qreal t)
{
    t = std::clamp(t, 0.0, 1.0);
    // The tint colour at its own opacity, laid over the base by t.
    const qreal a = toward.alphaF() * t;
    return QColor::fromRgbF(base.redF() * (1 - a) + toward.redF() * a, base.greenF() * (1 - a) + toward.greenF() * a,
        base.blueF() * (1 - a) + toward.blueF() * a, base.alphaF());
}

} // namespace

void FlashcardVelocityTracker::add(qint64 timeMs, qreal x)
{
    m_samples.append({ timeMs, x });
    // At least two samples stay, however old, so that a speed can still be computed. Samples at 0,
    // 60 and 130 ms span 130 ms, so the first is dropped and 70 ms remain.
    while (m_samples.size() > 2 && m_samples.last().t - m_samples.first().t > windowMs)
        m_samples.removeFirst();
}

qreal FlashcardVelocityTracker::velocity() const
{
    if (m_samples.size() < 2)
        return 0;
    const qint64 dt = m_samples.last().t - m_samples.first().t;
    // Events may carry equal timestamps; returning here avoids a division by zero.
    if (dt <= 0)
        return 0;
    // Times are in milliseconds, hence the 1000: 30 px in 50 ms gives 600 px/s, which is enough
    // for a throw.
    return (m_samples.last().x - m_samples.first().x) * 1000.0 / qreal(dt);
}

FlashcardWidget::Release FlashcardWidget::releaseOutcome(qreal dragX, qreal velocityX, qreal windowWidth)
{
    // In a window 400 wide the limit is 80 px: 81 throws the card, exactly 80 needs the speed to
    // do it.
    const bool thrown = std::abs(dragX) > throwShare * windowWidth || std::abs(velocityX) > throwVelocity;
    if (!thrown)
        return Release::back;
    // The sign of the speed plays no part: a card at +20 px flicked back at -600 px/s still leaves
    // to the right.
    return dragX > 0 ? Release::right : Release::left;
}

QString FlashcardWidget::frontText(const FlashcardData &card, bool isSentenceMode)
{
    // A sentence card without a usable sentence falls back to the word, so the front is not left
    // blank for that reason.
    if (isSentenceMode && card.sentence && !card.sentence->isEmpty())
        return *card.sentence;
    return card.word;
}

QString FlashcardWidget::frontTranslation(const FlashcardData &card, bool isSentenceMode)
{
    if (isSentenceMode && card.exampleTranslation)
        return *card.exampleTranslation;
    return card.translation;
}

// The animations must exist before _updateLive(), which asks m_settle for its state. The back face
// is not built here but at the first flip, by _ensureBack().
FlashcardWidget::FlashcardWidget(Config config, QWidget *parent) : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("FlashcardWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Starting from the configured value keeps a first setFlipTrigger() with the same number from
    // turning the card.
    _lastFlipTrigger = m_config.flipTrigger;
    _setupAnimations();
    m_front = _buildFrontSide();
    m_front->setParent(this);
    _updateLive();
}

FlashcardWidget::~FlashcardWidget()
{
    _releasePointer();
}

void FlashcardWidget::_setupAnimations()
{
    _flipController = new QVariantAnimation(this);
    _flipController->setDuration(flipMs);
    _flipController->setStartValue(0.0);
    _flipController->setEndValue(1.0);
    _flipController->setEasingCurve(QEasingCurve::InOutCubic);
    // Each tick moves the turn on, hides or shows the live faces and repaints, so the painted
    // picture follows _flipValue.
    connect(_flipController, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _flipValue = v.toDouble();
        _updateLive();
        update();
    });
    connect(_flipController, &QVariantAnimation::finished, this, [this] { _updateLive(); });
    // Runs from 1 to 0 as a factor on the offsets held at release. Its slots are connected for
    // each spring in _animateCardBack(). The elastic curve overshoots, so the factor dips below 0
    // and the card swings past its centre.
    m_settle = new QVariantAnimation(this);
    m_settle->setDuration(settleMs);
    m_settle->setStartValue(1.0);
    m_settle->setEndValue(0.0);
    m_settle->setEasingCurve(QEasingCurve::OutElastic);
}

void FlashcardWidget::setFlipTrigger(int trigger)
{
    // Only a difference from the last value counts, not its size or direction: 3 to 7 is one flip,
    // and 7 to 3 is another.
    if (trigger == _lastFlipTrigger)
        return;
    _lastFlipTrigger = trigger;
    m_config.flipTrigger = trigger;
    _performFlip();
}

void FlashcardWidget::setPreview(qreal scale, qreal opacity, qreal dy)
{
    // No method clears this flag again, so the card remains a preview for the rest of its life.
    m_previewMode = true;
    m_previewScale = scale;
    m_previewOpacity = opacity;
    m_previewDy = dy;
    _updateLive();
    update();
}

// isVisibleTo(this) asks whether a face would show if the card did, so the answer does not depend
// on the card itself being on screen.
QWidget *FlashcardWidget::liveFace() const
{
    if (m_front && m_front->isVisibleTo(this))
        return m_front;
    if (m_back && m_back->isVisibleTo(this))
        return m_back;
    return nullptr;
}

// The area of the card without its shadow margin: a 320 x 200 widget gives a 300 x 180 card at
// (10, 5).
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
        // The button is placed by hand, 12 px from the top and right edges of the back.
        // _ensureBack() does the same for a back built after the last resize, so keep both in
        // step.
        if (auto *favorite = m_back->findChild<QWidget *>(QStringLiteral("flashcardFavorite")))
            favorite->move(card.width() - favorite->width() - 12, 12);
    }
    // Pictures of the old size are dropped; paintEvent() takes new ones when it next needs them.
    m_frontShot = {};
    m_backShot = {};
}

// Shows one face at rest and hides both otherwise. paintEvent() relies on this: with no live face
// it draws a picture under the transform, which child widgets cannot follow.
void FlashcardWidget::_updateLive()
{
    const bool turning = _flipValue > 0 && _flipValue < 1;
    // The spring's state is checked as well because the elastic factor passes through 0 in
    // mid-swing, where the offsets alone would look like rest.
    const bool moved = _dragX != 0 || _dragY != 0 || _rotation != 0 || m_settle->state() == QAbstractAnimation::Running;
    const bool live = !m_previewMode && !turning && !moved;
    const bool back = _flipValue >= 0.5;
    if (m_front)
        m_front->setVisible(live && !back);
    if (m_back)
        m_back->setVisible(live && back);
}

QPixmap FlashcardWidget::_snapshot(QWidget *face)
{
    if (!face)
        return {};
    const QSize size = _cardRect().toRect().size();
    if (size.isEmpty())
        return {};
    // A hidden face may still have an old size or a pending layout, so both are settled before it
    // is rendered.
    face->resize(size);
    if (face->layout())
        face->layout()->activate();
    // Sized in device pixels for sharpness: a 300 x 180 card at ratio 2 gets a 600 x 360 pixmap
    // that still draws as 300 x 180.
    QPixmap shot(size * devicePixelRatioF());
    shot.setDevicePixelRatio(devicePixelRatioF());
    shot.fill(Qt::transparent);
    // During a drag _paintTopLabel() draws the label or the hint in this place, so a label in the
    // picture would show twice.
    const bool hideLabel = face == m_front && m_progressLabel && _isDragging;
    if (hideLabel)
        m_progressLabel->setVisible(false);
    // Only the children are rendered, without the window background, so the surface painted
    // beneath stays visible.
    face->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    if (hideLabel)
        m_progressLabel->setVisible(true);
    return shot;
}

QColor FlashcardWidget::cardColor() const
{
    const QColor base = FlashcardPalette::cardBase(DesignTokens::isDark());
    if (!_isDragging || _dragX == 0)
        return base;
    // The tint grows up to 100 px and then holds. At 50 px t is 0.5 and the colour's share is 0.5
    // * 0.5 * 0.1 = 0.025; from 100 px on it is 0.05.
    const qreal t = std::clamp(std::abs(_dragX) / 100.0, 0.0, 1.0);
    return flashcardBlend(
        base, withOpacity(_dragX > 0 ? FlashcardPalette::green() : FlashcardPalette::red(), 0.1), 0.5 * t);
}

// QTransform applies the last call first: a point is taken relative to the card's centre, turned,
// scaled, rotated and then moved to its place. Reordering the calls would make the card swing
// around another point.
QTransform FlashcardWidget::_cardTransform() const
{
    const QPointF centre = _cardRect().center();
    QTransform t;
    t.translate(centre.x() + _dragX, centre.y() + _dragY + m_previewDy);
    t.rotateRadians(_rotation);
    if (m_previewMode)
        t.scale(m_previewScale, m_previewScale);
    const qreal angle = _flipValue * 180.0;
    // From halfway on, 180 degrees are taken off so the back is not mirrored. A value of 0.25
    // gives 45 degrees, 0.5 gives -90 (edge-on) and 0.75 gives -45, ending flat at 0.
    t.rotate(_flipValue >= 0.5 ? angle - 180.0 : angle, Qt::YAxis);
    t.translate(-centre.x(), -centre.y());
    return t;
}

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
        // Four layers share the shadow's opacity, so it is strongest where they all overlap and
        // fades outwards.
        QColor c = shadow;
        c.setAlphaF(shadow.alphaF() / 4);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // With a blur of 20 the layers grow by 10, 7.5, 5 and 2.5, the widest painted first.
        const qreal grow = blur * i / 8.0;
        p.drawRoundedRect(card.translated(0, offset / 2).adjusted(-grow / 2, -grow / 4, grow / 2, grow / 2),
            16 + grow / 2, 16 + grow / 2);
    }
    QPainterPath path;
    path.addRoundedRect(card, 16, 16);
    p.fillPath(path, cardColor());
    // The clip keeps the gradient, circles and icon inside the rounded corners; restore() lifts it
    // before the border is drawn.
    p.save();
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
        // The border appears at 50 px with opacity 0.4 and reaches 0.8 at 100 px. Insetting by 1
        // keeps the 2 px stroke within the card.
        p.setPen(QPen(withOpacity(_dragX > 0 ? FlashcardPalette::green() : FlashcardPalette::red(), 0.8 * t), 2));
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), 16, 16);
    }
}

// Draws the answer hint once the drag passes its limit, and otherwise the progress label of a
// dragged front. The two share the top of the card, so the hint returns early.
void FlashcardWidget::_paintTopLabel(QPainter &p, const QRectF &card) const
{
    if (showsDragHint()) {
        const qreal t = std::clamp(std::abs(_dragX) / 100.0, 0.0, 1.0);
        const bool right = _dragX > 0;
        const QColor colour = right ? FlashcardPalette::green() : FlashcardPalette::red();
        const QString text = right ? QStringLiteral("已掌握") : QStringLiteral("未掌握");
        QFont font = AppFont::font(14, QFont::Bold);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        // The extra 44 holds 10 before the icon, 18 for the icon, 4 between icon and text, and 12
        // after the text.
        const QRectF pill(card.center().x() - (textWidth + 44) / 2.0, card.top() + 16, textWidth + 44, 32);
        p.setPen(QPen(withOpacity(colour, 0.8 * t), 1.5));
        p.setBrush(withOpacity(colour, 0.1 + 0.1 * t));
        p.drawRoundedRect(pill, 16, 16);
        const QColor ink = withOpacity(colour, 0.8 + 0.2 * t);
        AppIcon::paint(p, right ? Icons::check_circle : Icons::cancel,
            QRect(int(pill.left() + 10), int(pill.top() + 7), 18, 18), ink);
        p.setFont(font);
        p.setPen(ink);
        TextPaint::draw(p, QRectF(pill.left() + 32, pill.top(), textWidth + 4, pill.height()), Qt::AlignVCenter, text);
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
    const QRectF pill(card.left() + 24, card.top() + 20, w, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(DesignTokens::primary(), 0.1));
    p.drawRoundedRect(pill, 12, 12);
    p.setFont(font);
    p.setPen(DesignTokens::primary());
    TextPaint::draw(p, pill, Qt::AlignCenter, text);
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
    _paintSurface(p, card, back);
    // The surface is painted in every state, but the face only when no child view shows it;
    // drawing both would double the text.
    if (!liveFace()) {
        QPixmap &shot = back ? m_backShot : m_frontShot;
        // A picture is taken on first need and then reused, until a resize or flip empties it or,
        // for the front, a new pan does.
        if (shot.isNull())
            shot = _snapshot(back ? m_back : m_front);
        if (!shot.isNull())
            p.drawPixmap(card.topLeft(), shot);
        if (!back)
            _paintTopLabel(p, card);
    }
}

void FlashcardWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_config.isInteractive || event->button() != Qt::LeftButton) {
        // An ignored press goes on to the parent widget, so a card that is not interactive does
        // not block what lies behind it.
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
    // Up to 4 px of horizontal plus vertical movement still counts as a tap: (2, 2) does, (3, 2)
    // starts a pan. The first update carries the whole way from the press, so the card does not
    // lag behind the pointer.
    if (!m_panning && (pos - m_pressPos).manhattanLength() > 4) {
        m_panning = true;
        _handlePanStart();
        _handlePanUpdate(pos - m_pressPos);
    } else if (m_panning) {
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
    _releasePointer();
    if (!m_config.isInteractive)
        return;
    if (m_panning) {
        m_panning = false;
        // The release is a sample too. After holding still for 300 ms, only the last move and the
        // release remain, at the same x, so the speed is 0 and a short drag springs back.
        m_velocity.add(qint64(event->timestamp()), event->position().x());
        _handlePanEnd(m_velocity.velocity());
    } else {
        _handleTap();
    }
}

void FlashcardWidget::hideEvent(QHideEvent *event)
{
    // While grabbed, mouse events go to this card alone, so a hidden card has to give the pointer
    // back.
    _releasePointer();
    QWidget::hideEvent(event);
}

void FlashcardWidget::_releasePointer()
{
    // The check keeps this card from ending a grab that belongs to another widget.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void FlashcardWidget::_handleTap()
{
    if (!m_config.isInteractive)
        return;
    _performFlip();
}

void FlashcardWidget::_handlePanStart()
{
    // Catches a card that is still springing back. stop() does not emit finished, so the offsets
    // are not zeroed and the drag goes on from where the card is.
    m_settle->stop();
    _isDragging = true;
    m_frontShot = {};
    // Hiding the live face under the pointer makes Qt forget where the press landed, and the rest
    // of the drag would reach no widget: the card holds the pointer until the release.
    grabMouse();
    _updateLive();
}

void FlashcardWidget::_handlePanUpdate(QPointF delta)
{
    _dragX += delta.x();
    // Vertical movement is damped to a fifth, so the card mostly follows the finger sideways.
    _dragY += 0.2 * delta.y();
    // Tilt in radians: 40 px gives 0.2, and the limit of 0.4 is reached at 80 px.
    _rotation = std::clamp(_dragX / 200.0, -0.4, 0.4);
    _updateLive();
    update();
}

void FlashcardWidget::_handlePanEnd(qreal velocityX)
{
    // The throw distance is a share of the top-level window's width, not of the card's.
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
    // The back has to exist before paintEvent() asks for its picture past the halfway point.
    _ensureBack();
    m_frontShot = {};
    m_backShot = {};
    const qreal from = _flipValue;
    _flipController->stop();
    // From where it is, so a quick second turn reverses mid-way.
    _flipController->setStartValue(from);
    _flipController->setEndValue(_isFlipped ? 0.0 : 1.0);
    // The time shrinks with the way left: a turn reversed at 0.25 needs 150 ms of the 600. The
    // lower bound of 1 keeps the duration above zero.
    _flipController->setDuration(std::max(1, int(flipMs * std::abs((_isFlipped ? 0.0 : 1.0) - from))));
    // _isFlipped holds the side the card is heading for, not the one on view, so the end value and
    // duration above must be worked out before it changes.
    _isFlipped = !_isFlipped;
    _flipController->start();
    // Reported as the turn towards the back starts, not when it ends; the turn to the front
    // reports nothing.
    if (_isFlipped && m_config.onFlippedToBack)
        m_config.onFlippedToBack();
}

void FlashcardWidget::_animateCardOut(bool right)
{
    flashcardHaptic(fw::Haptics::Kind::mediumImpact);
    // The card jumps to its place outside without an animation. The offsets are set before the
    // callback, so a host reading dragX() there already sees 800 or -800.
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
    // Cleared first, so tint, border and hint vanish at once and only the movement springs back.
    _isDragging = false;
    const qreal x = _dragX;
    const qreal y = _dragY;
    const qreal r = _rotation;
    // Slots from an earlier spring hold that spring's offsets; left connected, they would write
    // those values as well on each tick.
    m_settle->disconnect(this);
    connect(m_settle, &QVariantAnimation::valueChanged, this, [this, x, y, r](const QVariant &v) {
        const qreal k = v.toDouble();
        // The offset is always worked out from the release point: from x = 40, a factor of 0.5
        // gives 20 and -0.1 gives -4.
        _dragX = x * k;
        _dragY = y * k;
        _rotation = r * k;
        update();
    });
    // Exact zeros are needed, since _updateLive() compares with 0 before it shows the live face
    // again.
    connect(m_settle, &QVariantAnimation::finished, this, [this] {
        _dragX = 0;
        _dragY = 0;
        _rotation = 0;
        _updateLive();
        update();
    });
    m_settle->start();
    // Called after start(), so the running spring keeps the live faces hidden even if the offsets
    // were zero.
    _updateLive();
}

void FlashcardWidget::_playAudio(const QString &text)
{
    flashcardHaptic(fw::Haptics::Kind::lightImpact);
    std::shared_ptr<SpeechPlayback> speech = makeHybridSpeechPlayback();
    // Speaks the text as Russian without waiting for the end; an empty text gives only the haptic
    // signal.
    if (speech && !text.isEmpty())
        fw::fireAndForget(
            speech->speak(text, QStringLiteral("ru"), speech->rate()), QStringLiteral("FlashcardWidget._playAudio"));
}

void FlashcardWidget::_ensureBack()
{
    if (m_back)
        return;
    m_back = _buildBackSide();
    m_back->setParent(this);
    // Resize events that came before the back existed did not reach it, so it gets its geometry
    // here.
    const QRect card = _cardRect().toRect();
    m_back->setGeometry(card);
    if (auto *favorite = m_back->findChild<QWidget *>(QStringLiteral("flashcardFavorite")))
        favorite->move(card.width() - favorite->width() - 12, 12);
    // Hidden until _updateLive() finds the card at rest on its back side.
    m_back->hide();
}
