#pragma once

#include "widgets/effects/effect_random.h"

#include <QList>

#include <utility>

/// Fisher-Yates over `items` with `random`, so a seeded source replays the same order.
template <typename T> void learningShuffle(QList<T> &items, EffectRandom &random)
{
    for (qsizetype i = items.size() - 1; i > 0; --i) {
        const qsizetype j = random.nextInt(int(i + 1));
        if (j != i)
            std::swap(items[i], items[j]);
    }
}
