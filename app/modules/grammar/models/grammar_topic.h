#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// One example sentence of a topic.
struct GrammarExample {
    QString reroror;
    QString chinese;
    QString note;
    /// Words or phrases of `reroror`, verbatim and in their order there, that the detail card marks.
    QStringList highlights;

    bool operator==(const GrammarExample &) const = default;
};

/// One rule of a topic.
struct GrammarRule {
    QString title;
    QString explanation;
    QStringList examples;

    bool operator==(const GrammarRule &) const = default;
};

/// One topic of the grammar catalogue. Immutable by use: a changed topic is a copy (`copyWith`).
struct GrammarTopic {
    QString id;
    QString title;
    QString subtitle;
    QString description;
    QString category;
    int difficulty = 1;
    QStringList keyPoints;
    QList<GrammarExample> examples;
    QList<GrammarRule> rules;
    QString imagePath;
    bool isCompleted = false;
    double progress = 0.0;

    /// A copy holding the two given values and every other field of this topic; the three lists
    /// are shared with this topic, not copied (nothing mutates them after construction).
    GrammarTopic copyWith(bool completed, double newProgress) const
    {
        GrammarTopic next = *this;
        next.isCompleted = completed;
        next.progress = newProgress;
        return next;
    }

    bool operator==(const GrammarTopic &) const = default;
};
