#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class EffectRandom;

/// Misspelt forms of a Reroror word for spelling questions: letters swapped for ones that sound
/// or look alike (never the first letter), else common endings added.
class LetterReplacementHelper {
public:
    /// The word and, as a rule, three misspelt forms, shuffled with `random` (entropy when null).
    static QStringList generateOptionsWithVariants(const QString &word, EffectRandom *random = nullptr);
    /// One misspelt form, the same for the same word and seed; "" below three characters.
    static QString generateWordVariant(const QString &word, int seed);

    /// Lower-case letter -> its look-alikes, in order (33 letters).
    static const QHash<QChar, QString> &confusionTable();
    /// The endings tried when too few swaps differ (14).
    static const QStringList &endings();
};
