/*
 * Builds each question as one const record behind a shared pointer, so copying a question copies
 * the pointer, and a new topic id means a new record.
 */
#include "modules/grammar/models/grammar_question.h"

GrammarQuestion::GrammarQuestion(
    QString id, QString topicId, QString question, QStringList options, qint64 correctIndex, QString explanation)
    : d(std::make_shared<const Data>(Data{ std::move(id), std::move(topicId), std::move(question), std::move(options),
        correctIndex, std::move(explanation) }))
{
}

GrammarQuestion GrammarQuestion::withTopicId(const QString &topicId) const
{
    // An unchanged topic hands back the same record, so isSameRecord stays true; a rebuilt one
    // would count as another question.
    if (topicId == d->topicId)
        return *this;
    return GrammarQuestion(d->id, topicId, d->question, d->options, d->correctIndex, d->explanation);
}

bool GrammarQuestion::hasSameContent(const GrammarQuestion &other) const
{
    return d->id == other.d->id && d->topicId == other.d->topicId && d->question == other.d->question
        && d->options == other.d->options && d->correctIndex == other.d->correctIndex
        && d->explanation == other.d->explanation;
}
