/*
 * Fetches the session's words, cuts them into groups and reports the learner's results back to the
 * server. A load runs in `_fetch` and yields an outcome, which the caller publishes later through
 * `applyOutcome`; a save goes through `collectRecords` and then `_send`. Both coroutines are
 * static and get what they need as arguments, so neither reads a member of the service after a
 * suspension. Saves share one `Ledger`, which holds the confirmed results and the end of the
 * queue, and therefore run one after another.
 */
#include "modules/progressive_learning/services/progressive_learning_data_service.h"

#include "base/api/vocabulary_api.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/global.h"
#include "global/user_manager.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"
#include "widgets/effects/effect_random.h"

#include <QSet>

namespace {

void progressiveDataLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("ProgressiveLearningDataService"), message, {}, level);
}

// The key is the user id directly followed by the setting's name, so each account keeps its own
// choice. Without a registered preferences service the mode is off.
bool progressiveRandomMode()
{
    SpService *prefs = fw::Container::instance().tryFind<SpService>();
    return prefs && prefs->getBool(UserManager::instance().getUserid() + QStringLiteral("randomModeEnabled"), false);
}

// Called for codes other than 2000. A code not listed here falls back to `unknown`, so a new
// server code needs its own branch to get its own reason.
LearningEmptyReason progressiveReasonForCode(qint64 code)
{
    if (code == 6202 || code == 400)
        return LearningEmptyReason::dailyGoalCompleted;
    if (code == 2302)
        return LearningEmptyReason::noReviewContent;
    return LearningEmptyReason::unknown;
}

} // namespace

// The ledger is held by shared pointer because a running save keeps its own reference and may
// finish after the service is gone. `http` is kept as a plain pointer and is not owned.
ProgressiveLearningDataService::ProgressiveLearningDataService(HttpUtils *http, std::shared_ptr<EffectRandom> random)
    : m_http(http), m_random(random ? std::move(random) : std::make_shared<EffectRandom>()),
      m_ledger(std::make_shared<Ledger>())
{
}

QCoro::Task<ProgressiveLearningDataService::LoadOutcome> ProgressiveLearningDataService::loadLearningWords(
    int learningGoal, bool review, QString wordbookId)
{
    // Cleared before the request starts, so the reason of an earlier load does not stay visible
    // while this one runs.
    emptyReason.set(std::nullopt);
    return _fetch(m_http, learningGoal, review, std::move(wordbookId));
}

// Kept apart from the load because it writes to a member, so it may run only while the service
// still exists. An outcome with words carries no reason and leaves the observable empty.
void ProgressiveLearningDataService::applyOutcome(const LoadOutcome &outcome)
{
    emptyReason.set(outcome.reason);
}

QCoro::Task<ProgressiveLearningDataService::LoadOutcome> ProgressiveLearningDataService::_fetch(
    HttpUtils *http, int learningGoal, bool review, QString wordbookId)
{
    LoadOutcome outcome;
    try {
        const bool randomMode = progressiveRandomMode();
        VocabularyApi api(http);
        QCoro::Task<HttpResponse<ApiResponse<LearningWordsResponse>>> request
            = api.getLearningWords(wordbookId, learningMode, learningGoal, review, randomMode);
        const HttpResponse<ApiResponse<LearningWordsResponse>> response = co_await std::move(request);
        const ApiResponse<LearningWordsResponse> *envelope = response.data ? &*response.data : nullptr;
        const std::optional<qint64> code
            = envelope && envelope->code ? std::optional<qint64>(qint64(*envelope->code)) : std::nullopt;
        // An empty optional never equals 2000, so a response without a body or without a code
        // takes the failure branch.
        if (code == 2000) {
            QList<LearningWordData> words = envelope->data ? envelope->data->words : QList<LearningWordData>();
            progressiveDataLog(QStringLiteral("成功获取 ") + QString::number(words.size()) + QStringLiteral(" 个单词"));
            // Success without data and success with an empty list end the same way: `words` stays
            // unset and the reason is filled. An outcome thus holds either words or a reason.
            if (words.isEmpty())
                outcome.reason = LearningEmptyReason::noLearningContent;
            else
                outcome.words = std::move(words);
        } else {
            const QString message = envelope && envelope->message && !envelope->message->isEmpty()
                ? *envelope->message
                : QStringLiteral("加载学习内容失败");
            progressiveDataLog(QStringLiteral("API业务失败: code=")
                    + (code ? QString::number(*code) : QStringLiteral("null")) + QStringLiteral(", message=") + message,
                LogLevel::warn);
            outcome.reason = code ? progressiveReasonForCode(*code) : LearningEmptyReason::unknown;
        }
    } catch (const std::exception &e) {
        progressiveDataLog(QStringLiteral("加载学习单词失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
        // Replaces the whole outcome, so nothing filled in before the exception reaches the
        // caller.
        outcome = LoadOutcome{ std::nullopt, LearningEmptyReason::unknown };
    }
    co_return outcome;
}

QList<ProgressiveGroupPtr> ProgressiveLearningDataService::createGroups(
    const QList<LearningWordData> &words, int groupSize) const
{
    const int size = qMax(1, groupSize);
    QList<ProgressiveGroupPtr> groups;
    // Example: 7 words with size 3 start at 0, 3 and 6 and give groups of 3, 3 and 1. An empty
    // word list gives no groups.
    for (qsizetype start = 0; start < words.size(); start += size) {
        QList<ProgressiveWordPtr> members;
        const qsizetype end = qMin<qsizetype>(start + size, words.size());
        for (qsizetype i = start; i < end; ++i)
            members.append(ProgressiveLearningWord::create(words.at(i)));
        groups.append(std::make_shared<ProgressiveLearningGroup>(std::move(members), m_random));
    }
    progressiveDataLog(QStringLiteral("创建了 ") + QString::number(groups.size()) + QStringLiteral(" 组，共 ")
        + QString::number(words.size()) + QStringLiteral(" 个单词"));
    return groups;
}

bool ProgressiveLearningDataService::isWordCorrectlyAnswered(const ProgressiveLearningWord &word)
{
    const QString &text = word.text();
    if (!word.userChoice) {
        progressiveDataLog(QStringLiteral("单词 ") + text + QStringLiteral(" 没有用户选择"));
        return false;
    }
    // Stage results count only under this rating; with another rating a failed stage does not
    // change the answer. The order of the three checks decides merely which failure is logged.
    if (*word.userChoice == UserChoice::unknown) {
        if (word.multipleChoiceCorrect == false) {
            progressiveDataLog(QStringLiteral("单词 ") + text + QStringLiteral(" 四选一答错"));
            return false;
        }
        if (word.spellingCorrect == false) {
            progressiveDataLog(QStringLiteral("单词 ") + text + QStringLiteral(" 拼写答错"));
            return false;
        }
        if (word.matchingCorrect == false) {
            progressiveDataLog(QStringLiteral("单词 ") + text + QStringLiteral(" 对对碰答错"));
            return false;
        }
    }
    progressiveDataLog(QStringLiteral("单词 ") + text + QStringLiteral(" 回答正确"));
    return true;
}

ProgressiveLearningDataService::RecordList ProgressiveLearningDataService::collectRecords(
    const QList<ProgressiveGroupPtr> &groups)
{
    RecordList records;
    QSet<QString> seen;
    for (const ProgressiveGroupPtr &group : groups) {
        if (!group)
            continue;
        for (const ProgressiveWordPtr &word : group->words) {
            // The interaction test comes before the id is marked as seen, so an untouched copy
            // does not block a later one: if a word is untouched in group 1 and answered in group
            // 2, the answer from group 2 is sent.
            if (!word->hasInteraction() || word->wordId().isEmpty() || seen.contains(word->wordId()))
                continue;
            seen.insert(word->wordId());
            records.append({ word->wordId(), isWordCorrectlyAnswered(*word) });
        }
    }
    return records;
}

QCoro::Task<bool> ProgressiveLearningDataService::saveLearningRecord(
    QList<ProgressiveGroupPtr> groups, bool review, QString wordbookId)
{
    // Taken now, before anything suspends: the caller may clear its groups right after.
    RecordList records = collectRecords(groups);
    progressiveDataLog(QStringLiteral("保存学习记录：本次会话交互单词=") + QString::number(records.size()));
    return _send(m_ledger, m_http, std::move(records), review, std::move(wordbookId));
}

QCoro::Task<bool> ProgressiveLearningDataService::_send(
    std::shared_ptr<Ledger> ledger, HttpUtils *http, RecordList records, bool review, QString wordbookId)
{
    // Returns before joining the queue, so an empty save neither waits nor holds up a later one.
    if (records.isEmpty()) {
        progressiveDataLog(QStringLiteral("没有有效的单词ID，跳过保存"));
        co_return false;
    }
    // One save at a time: a later one compares with what the earlier one got confirmed.
    std::optional<fw::Completion<bool>> previous = ledger->tail;
    // The tail is read and replaced with no suspension in between, so for saves A, B and C, B
    // waits for A and C waits for B. From here on each way out has to complete `mine`, or the next
    // save would wait for ever.
    fw::Completion<bool> mine;
    ledger->tail = mine;
    if (previous && !previous->isDone()) {
        auto waiting = previous->awaiter();
        co_await waiting;
    }

    QStringList ids;
    QList<bool> correct;
    // Has to run after the wait, when the ledger includes what the earlier save got confirmed.
    // Example: with w1 confirmed as right, the records w1 right and w2 wrong send only w2, while
    // w1 changed to wrong would be sent again.
    for (const auto &[id, right] : records) {
        const auto known = ledger->confirmed.constFind(id);
        if (known != ledger->confirmed.constEnd() && *known == right)
            continue;
        // The two lists are parallel: the same index means the same word, in the request and when
        // the ledger is filled.
        ids.append(id);
        correct.append(right);
    }
    if (ids.isEmpty()) {
        progressiveDataLog(QStringLiteral("学习记录均已保存，无需重复提交"));
        mine.complete(true);
        co_return true;
    }

    bool saved = false;
    try {
        // Counted before the request, so failed calls are included.
        ++ledger->calls;
        VocabularyApi api(http);
        QCoro::Task<HttpResponse<ApiResponse<bool>>> request
            = api.updateLearningRecords(correct, learningMode, review, ids, wordbookId);
        const HttpResponse<ApiResponse<bool>> response = co_await std::move(request);
        // Results enter the ledger only once the server answers true. After a failure they stay
        // unconfirmed, so the next save sends them again.
        if (response.data && response.data->data.value_or(false)) {
            for (qsizetype i = 0; i < ids.size(); ++i)
                ledger->confirmed.insert(ids.at(i), correct.at(i));
            progressiveDataLog(
                QStringLiteral("学习记录保存成功：") + QString::number(ids.size()) + QStringLiteral(" 个单词"));
            ToastUtils::showSuccess(QStringLiteral("学习进度已保存"));
            saved = true;
        } else {
            progressiveDataLog(QStringLiteral("学习记录保存失败: ")
                    + (response.data ? response.data->message.value_or(QStringLiteral("null"))
                                     : QStringLiteral("null")),
                LogLevel::warn);
            ToastUtils::showWarning(QStringLiteral("学习进度保存失败，但不影响学习"));
        }
    } catch (const std::exception &e) {
        progressiveDataLog(QStringLiteral("保存学习记录失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    // Placed after the catch so that the queue moves on when the request failed too.
    mine.complete(saved);
    co_return saved;
}

void ProgressiveLearningDataService::refreshVocabularyData(const QString &wordbookId)
{
    try {
        fw::Container &container = fw::Container::instance();
        // With the controller present only one book is refreshed, so an empty id leaves nothing to
        // do.
        if (VocabularyController *vocabulary = container.tryFind<VocabularyController>()) {
            if (wordbookId.isEmpty()) {
                progressiveDataLog(QStringLiteral(" 无词书ID，跳过刷新（可能是空学习记录）"));
                return;
            }
            progressiveDataLog(QStringLiteral("轻量级刷新：只更新词书 ") + wordbookId + QStringLiteral(" 的进度"));
            fw::fireAndForget(vocabulary->updateSingleBookProgress(wordbookId),
                QStringLiteral("ProgressiveLearningDataService.refreshVocabularyData"));
            return;
        }
        progressiveDataLog(QStringLiteral("VocabularyController 未注册，使用事件机制刷新"));
        // This signal carries no book id, so it is raised even when `wordbookId` is empty. Nothing
        // happens if the flag is not registered.
        if (auto *flag = container.tryFind<fw::Observable<bool>>(Global::learningCompletedTag))
            flag->set(true);
    } catch (const std::exception &e) {
        progressiveDataLog(QStringLiteral("刷新数据失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}
