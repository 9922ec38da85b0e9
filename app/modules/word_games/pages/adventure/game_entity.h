#pragma once

#include "framework/observable.h"

#include <QObject>
#include <QString>

/// One fighter of the adventure: the hero or a monster.
class GameEntity : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 effectMs = 300;

    GameEntity(QString id, QString name, QString emoji, int hp, QObject *parent = nullptr);

    const QString id;
    const QString name;
    const QString emoji;
    fw::Observable<int> maxHp;
    fw::Observable<int> hp;
    fw::Observable<double> hitEffect{ 0.0 };
    fw::Observable<double> attackEffect{ 0.0 };

    double hpPercent() const { return maxHp() > 0 ? double(hp()) / double(maxHp()) : 0.0; }
    bool isDead() const { return hp() < 1; }

    /// Loses `amount` hit points (not below 0) and shows the hit for a moment.
    void takeDamage(int amount);
    /// Shows the attack for a moment.
    void attack();
};
