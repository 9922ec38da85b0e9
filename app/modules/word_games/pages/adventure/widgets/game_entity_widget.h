#pragma once

#include "modules/word_games/views/element_look_blend.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class GameEntity;

/// The figure of one fighter: hit-point bar, the emoji in a circle (red while hit) and the name;
/// it leans towards the opponent while attacking and away from it while hit, moving there and
/// back over `motionMs`.
class GameEntityWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int figureWidth = 120;
    static constexpr int figureHeight = 148;
    /// Room on each side of the figure for its leaning and its larger size while attacking.
    static constexpr int padding = 40;
    static constexpr qreal attackScale = 1.2;
    static constexpr int motionMs = 200;

    GameEntityWidget(std::shared_ptr<GameEntity> entity, bool isHero, QWidget *parent = nullptr);

    void setEntity(std::shared_ptr<GameEntity> entity);
    const std::shared_ptr<GameEntity> &entity() const { return m_entity; }
    bool isHero() const { return m_isHero; }
    /// The hit-point bar's fill colour now (green above 30 %, red from 30 % down).
    QColor hpBarColour() const;
    /// The horizontal shift and the scale of the figure drawn now.
    qreal shiftX() const { return m_motion.shown().shiftX; }
    qreal scale() const { return m_motion.shown().scale; }
    /// Where the figure is moving to: the shift and scale of the entity's effects.
    ElementLook motionTarget() const;

    QSize sizeHint() const override
    {
        return { 2 * padding + int(figureWidth * attackScale), int(figureHeight * attackScale) + 4 };
    }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _watch();

    std::shared_ptr<GameEntity> m_entity;
    bool m_isHero;
    QObject *m_watcher = nullptr;
    ElementLookBlend m_motion;
};
