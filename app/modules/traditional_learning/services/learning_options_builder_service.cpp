/*
 * Assembles a word's answer options in stages: the correct option is settled first, the word's own
 * distractors are filtered against it, and a shortfall is filled from other words' translations
 * through the distractor generator. The merge then drops repeats, pads with placeholders and
 * shuffles. The shuffle and a default generator draw from the same random source.
 */
#include "modules/traditional_learning/services/learning_options_builder_service.h"

#include "modules/learning_run/learning_shuffle.h"
#include "modules/learning_run/services/distractor_generator_service.h"
#include "utils/log_utils.h"
#include "widgets/effects/effect_random.h"

#include <QSet>

namespace {

constexpr int kOptionsWanted = 4;
constexpr int kDistractorsWanted = 3;

void optionsBuilderLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("LearningOptionsBuilderService"), message, {}, LogLevel::warn);
}

QString optionsComparisonForm(const QString &text)
{
    return text.toLower().trimmed();
}

// Takes the first option marked correct; without one, makes it from the translation, with the part
// of speech as its explanation when there is one.
LearningOption optionsCorrectOf(const LearningWordData &word)
{
    for (const LearningOption &option : word.options())
        if (option.isCorrect)
            return option;
    LearningOption made;
    made.text = word.translation();
    made.isCorrect = true;
    if (word.partOfSpeech())
        made.explanation = QStringLiteral("词性: ") + *word.partOfSpeech();
    return made;
}

} // namespace

LearningOptionsBuilderService::FallbackCandidates LearningOptionsBuilderService::FallbackCandidates::from(
    const QList<LearningWordData> &words)
{
    FallbackCandidates out;
    out.entries.reserve(words.size());
    for (const LearningWordData &w : words)
        if (!w.translation().trimmed().isEmpty())
            out.entries.append({ w.word(), w.translation() });
    return out;
}

LearningOptionsBuilderService::LearningOptionsBuilderService(
    std::shared_ptr<DistractorGeneratorService> distractors, std::shared_ptr<EffectRandom> random)
    : m_random(random ? std::move(random) : std::make_shared<EffectRandom>())
{
    // Assigned in the body because m_distractors is declared before m_random: in the initializer
    // list a default generator would be handed m_random before it is initialised.
    m_distractors = distractors ? std::move(distractors) : std::make_shared<DistractorGeneratorService>(m_random);
}

QList<LearningOption> LearningOptionsBuilderService::buildOptionsForWord(
    const QList<LearningWordData> &allWords, const LearningWordData &word) const
{
    return buildOptionsForWord(FallbackCandidates::from(allWords), word);
}

QList<LearningOption> LearningOptionsBuilderService::buildOptionsForWord(
    const FallbackCandidates &candidates, const LearningWordData &word) const
{
    const LearningOption correct = optionsCorrectOf(word);
    QStringList distractors;
    if (word.distractors()) {
        for (const QString &text : *word.distractors()) {
            if (text == correct.text || text == word.translation() || text.toLower() == correct.text)
                continue;
            distractors.append(text);
        }
    }
    if (distractors.size() < kDistractorsWanted) {
        // With one distractor kept from the word, missing is 2. Texts beyond three are not cut
        // off, so a question can end up with more than four options.
        const int missing = kDistractorsWanted - int(distractors.size());
        // The generator takes the first usable candidates in run order: walk the run only until
        // enough are found, with the generator's own tests, and hand it just those.
        const QString answerForm = optionsComparisonForm(word.translation());
        const QString excludedForm = optionsComparisonForm(correct.text);
        QStringList usable;
        QSet<QString> seen;
        bool anyOther = false;
        for (const auto &[otherWord, translation] : candidates.entries) {
            if (otherWord == word.word())
                continue;
            // Set before the translation is tested, so the warning below means that no other word
            // has an entry, not that every translation was rejected.
            anyOther = true;
            const QString form = optionsComparisonForm(translation);
            // The forms ignore case and outer spaces, so "Дом " and "дом" count as one candidate,
            // while the text appended stays as it was.
            if (form == answerForm || form == excludedForm || seen.contains(form))
                continue;
            seen.insert(form);
            usable.append(translation);
            if (usable.size() >= missing)
                break;
        }
        if (!anyOther)
            optionsBuilderLog(QStringLiteral("没有可用的备选翻译: ") + word.word());
        else
            distractors += m_distractors->generateDistractors({ correct.text }, usable, missing, word);
    }

    QList<LearningOption> options{ correct };
    QSet<QString> texts{ correct.text };
    for (const QString &text : distractors) {
        // The word's own distractors already passed this test above, so a hit here comes from the
        // generator.
        if (text == correct.text || text == word.translation()) {
            optionsBuilderLog(QStringLiteral("跳过与正确答案相同的干扰项: ") + text);
            continue;
        }
        if (texts.contains(text))
            continue;
        texts.insert(text);
        options.append(LearningOption{ text, false, QString(), std::nullopt });
    }
    // The number is the list's size before the append: with two options present, "选项2" and "选项3"
    // are added.
    while (options.size() < kOptionsWanted)
        options.append(
            LearningOption{ QStringLiteral("选项") + QString::number(options.size()), false, QString(), std::nullopt });
    // The correct option stands first until here, so the shuffle has to come last; afterwards
    // isCorrect is what identifies it.
    learningShuffle(options, *m_random);
    return options;
}
