#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class GameEntity;

/// The figure of one fighter: hit-point bar, the emoji in a circle (red while hit) and the name;
/// it leans towards the opponent while attacking and away from it while hit.
class GameEntityWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int figureWidth = 120;

    GameEntityWidget(std::shared_ptr<GameEntity> entity, bool isHero, QWidget *parent = nullptr);

    void setEntity(std::shared_ptr<GameEntity> entity);
    const std::shared_ptr<GameEntity> &entity() const { return m_entity; }
    bool isHero() const { return m_isHero; }
    /// The hit-point bar's fill colour now (green above 30 %, red from 30 % down).
    QColor hpBarColour() const;
    /// The horizontal shift and the scale of the figure now.
    qreal shiftX() const;
    qreal scale() const;

    QSize sizeHint() const override { return { figureWidth + 40, 160 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _watch();

    std::shared_ptr<GameEntity> m_entity;
    bool m_isHero;
    QObject *m_watcher = nullptr;
};
