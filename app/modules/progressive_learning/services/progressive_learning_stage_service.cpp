/*
 * Decides whether the group moves straight past a stage. shouldSkipStage first asks the per-user
 * settings for the two stages that can be switched off, spelling and sentence fill, and then
 * checks whether the group has words for its current stage. Each skip writes a log line with its
 * reason. Nothing is stored here: the settings come from SpService through the container, and the
 * words come from the group.
 */
#include "modules/progressive_learning/services/progressive_learning_stage_service.h"

#include "framework/container.h"
#include "global/user_manager.h"
#include "modules/progressive_learning/models/progressive_learning_group.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

namespace {

void progressiveStageLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("ProgressiveLearningStageService"), message);
}

// The key is the current user's id directly followed by the name, so each account has its own
// switch. With no SpService registered the answer is false, and the stage is kept.
bool progressiveStageSetting(const char *name)
{
    SpService *prefs = fw::Container::instance().tryFind<SpService>();
    if (!prefs)
        return false;
    return prefs->getBool(UserManager::instance().getUserid() + QLatin1String(name), false);
}

} // namespace

bool ProgressiveLearningStageService::shouldSkipSpellingStage() const
{
    return progressiveStageSetting(spellingSkippedKey);
}

bool ProgressiveLearningStageService::shouldSkipSentenceReconstructionStage() const
{
    return progressiveStageSetting(sentenceSkippedKey);
}

bool ProgressiveLearningStageService::shouldSkipStage(LearningStage stage, ProgressiveLearningGroup &group) const
{
    // The group is asked about its own current stage, not about the `stage` argument, so the two
    // must agree or the wrong list decides.
    const auto emptyWith = [&group](const char *line) {
        if (!group.getWordsForCurrentStage().isEmpty())
            return false;
        progressiveStageLog(QString::fromUtf8(line));
        return true;
    };
    switch (stage) {
    case LearningStage::wordDetail:
    case LearningStage::completed:
        return false;
    case LearningStage::listening:
        return emptyWith("听音选词阶段没有需要学习的单词，直接跳过");
    case LearningStage::multipleChoice:
        return emptyWith("四选一阶段没有需要学习的单词，直接跳过");
    case LearningStage::reviewWrong:
        return emptyWith("四选一回顾阶段没有需要复习的单词，直接跳过");
    case LearningStage::spelling:
        if (shouldSkipSpellingStage()) {
            progressiveStageLog(QStringLiteral("用户设置跳过拼写阶段，直接进入例句填空"));
            return true;
        }
        return emptyWith("拼写阶段没有需要学习的单词（所有单词都选择熟悉），直接跳过进入例句填空");
    case LearningStage::reviewSpellingWrong:
        return emptyWith("拼写回顾阶段没有需要复习的单词，直接跳过");
    case LearningStage::sentenceFill:
        if (shouldSkipSentenceReconstructionStage()) {
            progressiveStageLog(QStringLiteral("用户设置跳过例句重组阶段，直接进入对对碰"));
            return true;
        }
        return emptyWith("例句填空阶段没有需要学习的单词，直接跳过");
    case LearningStage::matching:
        return emptyWith("对对碰阶段没有需要学习的单词，直接跳过");
    }
    // Reached only by a value outside the cases above, which is then not skipped.
    return false;
}
