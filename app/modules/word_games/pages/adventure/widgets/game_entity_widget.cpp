/*
 * Draws one fighter and keeps the drawing in step with its entity. Changes of the hit points only
 * repaint, while changes of the effects also give `m_motion` a new target from motionTarget(), and
 * the blend calls update() as it moves. paintEvent() places the figure by the blend's current
 * shift and scale, but takes the hit colour straight from the entity.
 */
#include "modules/word_games/pages/adventure/widgets/game_entity_widget.h"

#include "design/app_font.h"
#include "design/text_paint.h"
#include "modules/word_games/pages/adventure/game_entity.h"
#include "modules/word_games/views/word_games_style.h"

#include <QPainter>
#include <QPainterPath>

GameEntityWidget::GameEntityWidget(std::shared_ptr<GameEntity> entity, bool isHero, QWidget *parent)
    : QWidget(parent), m_isHero(isHero), m_motion(this, motionMs, [this] { update(); })
{
    setObjectName(isHero ? QStringLiteral("heroFigure") : QStringLiteral("monsterFigure"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    setEntity(std::move(entity));
}

void GameEntityWidget::setEntity(std::shared_ptr<GameEntity> entity)
{
    m_entity = std::move(entity);
    _watch();
    // A new fighter stands as its effects say, without moving there.
    m_motion.setLook(motionTarget(), false);
    update();
}

void GameEntityWidget::_watch()
{
    // Deleting the watcher drops the connections made with it as context, so a former entity that
    // others still hold no longer repaints this widget.
    delete m_watcher;
    m_watcher = new QObject(this);
    if (!m_entity)
        return;
    for (const fw::ObservableNotifier *n : { m_entity->hp.notifier(), m_entity->maxHp.notifier() })
        connect(n, &fw::ObservableNotifier::changed, m_watcher, [this] { update(); });
    for (const fw::ObservableNotifier *n : { m_entity->hitEffect.notifier(), m_entity->attackEffect.notifier() })
        connect(n, &fw::ObservableNotifier::changed, m_watcher, [this] {
            m_motion.setLook(motionTarget());
            update();
        });
}

QColor GameEntityWidget::hpBarColour() const
{
    // Exactly 30 of 100 points is already red, as is a widget without an entity.
    return m_entity && m_entity->hpPercent() > 0.3 ? WordGamesStyle::green() : WordGamesStyle::red();
}

ElementLook GameEntityWidget::motionTarget() const
{
    ElementLook look;
    if (!m_entity)
        return look;
    // A hit moves the figure back, keeping an attack's scale.
    if (m_entity->attackEffect() > 0) {
        // The hero attacks to the right and the monster to the left. With `padding` 40 the hero's
        // figure then spans 70 to 70 + 120 * 1.2 = 214, inside the widget's width of 224.
        look.scale = attackScale;
        look.shiftX = m_isHero ? 30 : -30;
    }
    if (m_entity->hitEffect() > 0)
        look.shiftX = m_isHero ? -10 : 10;
    return look;
}

void GameEntityWidget::paintEvent(QPaintEvent *)
{
    if (!m_entity)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shift is applied before the scale, so it stays in widget pixels and is not enlarged with
    // the figure.
    p.translate(padding + shiftX(), 0);
    p.scale(scale(), scale());
    const qreal w = figureWidth;
    // The hit-point bar.
    const QRectF track((w - 80) / 2, 0, 80, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(WordGamesStyle::lightGrey());
    p.drawRoundedRect(track, 4, 4);
    QRectF fill = track;
    // The bound keeps the fill inside the track even if `hp` is set above `maxHp`.
    fill.setWidth(track.width() * qBound(0.0, m_entity->hpPercent(), 1.0));
    p.setBrush(hpBarColour());
    p.drawRoundedRect(fill, 4, 4);
    // The circle with the emoji.
    const QRectF circle((w - 100) / 2, 16, 100, 100);
    p.setBrush(WordGamesStyle::withAlpha(WordGamesStyle::black(), 0.06));
    p.drawEllipse(circle.translated(0, 3));
    p.setBrush(
        m_entity->hitEffect() > 0 ? WordGamesStyle::withAlpha(WordGamesStyle::red(), 0.5) : QColor(Qt::transparent));
    p.drawEllipse(circle);
    p.setFont(AppFont::emojiFont(60));
    p.setPen(WordGamesStyle::black());
    TextPaint::draw(p, circle, Qt::AlignCenter, m_entity->emoji);
    // The name, dark on a white glow.
    const QRectF nameBox(0, 124, w, 24);
    p.setFont(AppFont::font(14, QFont::Bold));
    p.setPen(WordGamesStyle::withAlpha(WordGamesStyle::white(), 0.9));
    for (const QPointF d : { QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1) })
        TextPaint::draw(p, nameBox.translated(d), Qt::AlignCenter, m_entity->name);
    p.setPen(WordGamesStyle::darkSlate());
    TextPaint::draw(p, nameBox, Qt::AlignCenter, m_entity->name);
}
