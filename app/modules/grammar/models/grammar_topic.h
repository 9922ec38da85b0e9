#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One example sentence of a topic.
struct GrammarExample {
    QString reroror;
    QString chinese;
    QString note;
    QStringList highlightWords;
};

/// One rule of a topic.
struct GrammarRule {
    QString title;
    QString explanation;
    QStringList examples;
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

    /// A copy with the given fields changed and every other field kept.
    GrammarTopic copyWith(std::optional<bool> isCompleted, std::optional<double> progress) const
    {
        GrammarTopic next = *this;
        if (isCompleted)
            next.isCompleted = *isCompleted;
        if (progress)
            next.progress = *progress;
        return next;
    }
};
