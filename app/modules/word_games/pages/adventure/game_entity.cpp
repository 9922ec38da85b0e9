/*
 * Takes hit points away and raises the hit and attack effects to 1.0; a one-shot timer lowers each
 * effect to 0.0 after `effectMs`.
 */
#include "modules/word_games/pages/adventure/game_entity.h"

#include "framework/clock.h"

#include <QPointer>

GameEntity::GameEntity(QString id, QString name, QString emoji, int hp, QObject *parent)
    : QObject(parent), id(std::move(id)), name(std::move(name)), emoji(std::move(emoji)), maxHp(hp), hp(hp)
{
}

void GameEntity::takeDamage(int amount)
{
    // With 5 points left, damage of 8 gives 0, and isDead() then holds.
    hp.set(qMax(0, hp() - amount));
    hitEffect.set(1.0);
    QPointer<GameEntity> self(this);
    fw::Clock::instance().singleShot(effectMs, this, [self] {
        if (self)
            self->hitEffect.set(0.0);
    });
}

void GameEntity::attack()
{
    attackEffect.set(1.0);
    QPointer<GameEntity> self(this);
    fw::Clock::instance().singleShot(effectMs, this, [self] {
        if (self)
            self->attackEffect.set(0.0);
    });
}
