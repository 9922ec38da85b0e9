/*
 * Takes candidates in the order given until enough are accepted, then shuffles them, so the random
 * source decides only the order of the result and never which texts are in it. Texts are compared
 * in lower-cased, trimmed form, while the candidate itself is returned unchanged. A short or empty
 * list comes back when the candidates run out.
 */
#include "modules/learning_run/services/distractor_generator_service.h"

#include "modules/learning_run/learning_shuffle.h"
#include "utils/log_utils.h"
#include "widgets/effects/effect_random.h"

namespace {

void distractorLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("DistractorGeneratorService"), message);
}

QString distractorComparisonForm(const QString &text)
{
    return text.toLower().trimmed();
}

} // namespace

DistractorGeneratorService::DistractorGeneratorService(std::shared_ptr<EffectRandom> random)
    : m_random(random ? std::move(random) : std::make_shared<EffectRandom>())
{
}

QStringList DistractorGeneratorService::generateDistractors(const QSet<QString> &excluded,
    const QStringList &candidateTranslations, int count, const LearningWordData &word) const
{
    distractorLog(QStringLiteral("========== 开始生成干扰项 =========="));
    distractorLog(
        QStringLiteral("单词: ") + word.word() + QStringLiteral(", 需要干扰项数量: ") + QString::number(count));
    if (candidateTranslations.isEmpty()) {
        distractorLog(QStringLiteral("未提供词书翻译列表，无法生成干扰项"));
        return {};
    }
    // Excluded texts are normalised once, before the loop, so an excluded " Apple " also blocks
    // the candidate "apple".
    QSet<QString> excludedForms;
    for (const QString &text : excluded)
        excludedForms.insert(distractorComparisonForm(text));
    const QString answerForm = distractorComparisonForm(word.translation());

    QStringList chosen;
    QSet<QString> chosenForms;
    for (const QString &candidate : candidateTranslations) {
        if (candidate.trimmed().isEmpty())
            continue;
        const QString form = distractorComparisonForm(candidate);
        if (form == answerForm) {
            distractorLog(QStringLiteral("跳过与正确答案相同的翻译: \"") + candidate + QLatin1Char('"'));
            continue;
        }
        if (excludedForms.contains(form)) {
            distractorLog(QStringLiteral("跳过已排除的翻译: \"") + candidate + QLatin1Char('"'));
            continue;
        }
        if (chosenForms.contains(form))
            continue;
        chosen.append(candidate);
        chosenForms.insert(form);
        // Tested only after an append, so a count of 0 or less still lets one candidate in.
        if (chosen.size() >= count)
            break;
    }
    learningShuffle(chosen, *m_random);
    // Removes that extra candidate. The lower bound of 0 matters because mid() with a length of -1
    // would return the whole list.
    if (chosen.size() > count)
        chosen = chosen.mid(0, qMax(0, count));
    distractorLog(QStringLiteral("生成了 ") + QString::number(chosen.size()) + QStringLiteral(" 个干扰项: ")
        + chosen.join(QStringLiteral(", ")));
    return chosen;
}
