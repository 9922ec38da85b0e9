#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

/// One single-choice question of a grammar test. Immutable: copies share one record, so a test
/// may hold the same record at several positions; answers belong to the controller, by position.
class GrammarQuestion {
public:
    GrammarQuestion(
        QString id, QString topicId, QString question, QStringList options, qint64 correctIndex, QString explanation);

    const QString &id() const { return d->id; }
    const QString &topicId() const { return d->topicId; }
    const QString &question() const { return d->question; }
    const QStringList &options() const { return d->options; }
    qint64 correctIndex() const { return d->correctIndex; }
    const QString &explanation() const { return d->explanation; }

    /// The same question under another topic (generated exercises and fall-backs take the asked id).
    GrammarQuestion withTopicId(const QString &topicId) const;

    /// Equality is identity: two records are one question only when they are the same record.
    bool isSameRecord(const GrammarQuestion &other) const { return d == other.d; }
    /// Field-by-field equality, for comparing two loads of the same data.
    bool hasSameContent(const GrammarQuestion &other) const;

private:
    struct Data {
        QString id;
        QString topicId;
        QString question;
        QStringList options;
        qint64 correctIndex;
        QString explanation;
    };
    std::shared_ptr<const Data> d;
};

using GrammarQuestionList = QList<GrammarQuestion>;
