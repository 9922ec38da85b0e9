#pragma once

#include "widgets/effects/effect_random.h"

#include <QList>

#include <utility>

/// Fisher–Yates over `items`: every order equally likely, drawn from `random`.
template <class T>
void questShuffle(QList<T> &items, EffectRandom &random)
{
    for (qsizetype i = items.size() - 1; i > 0; --i) {
        const qsizetype j = random.nextInt(int(i + 1));
        if (j != i)
            std::swap(items[i], items[j]);
    }
}
