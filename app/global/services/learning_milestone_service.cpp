/*
 * Judges a fixed table of milestones against a statistics record and keeps unlock and share marks
 * in the preference store. Detection tests each table entry, skips those already marked, and marks
 * the rest before returning them. Unlock marks live both in memory and in the store, whereas share
 * marks are read from the store alone. The store pointer is guarded and may be null: detection
 * then still works for the life of the service, and the sharing calls do nothing.
 */
#include "global/services/learning_milestone_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/learning_statistics_palette.h"
#include "global/services/learning_statistics_service.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

namespace {

// The milestone id is appended to these two prefixes to form the stored key, so changing a prefix
// or an id orphans the marks already written under it.
const QString kUnlockPrefix = QStringLiteral("learning_milestone_");
const QString kSharePrefix = QStringLiteral("share_reward_");
const QString kShareDate = QStringLiteral("daily_share_date");
const QString kFirstShare = QStringLiteral("daily_first_share");

void milestoneLog(const QString &message)
{
    LogUtils::printLog(LearningMilestoneService::logTag, message);
}

} // namespace

LearningMilestoneService::LearningMilestoneService(SpService *milestonePrefs, QObject *parent)
    : QObject(parent), m_prefs(milestonePrefs), m_milestones(milestoneTable())
{
}

SpService *LearningMilestoneService::prefs() const
{
    return m_prefs;
}

LearningMilestoneService *LearningMilestoneService::to()
{
    return fw::Container::instance().tryFind<LearningMilestoneService>();
}

// Entries are ordered by type and then by rising threshold, and detection returns them in this
// order. The ids are part of the stored keys and must stay unique, or two milestones would share
// one mark.
QList<LearningMilestone> LearningMilestoneService::milestoneTable()
{
    namespace P = LearningStatisticsPalette;
    const QString fire = QStringLiteral("local_fire_department");
    const QString books = QStringLiteral("library_books");
    const QString star = QStringLiteral("star");
    using T = MilestoneType;
    return {
        { QStringLiteral("streak_7"), T::continuousDays, 7, QStringLiteral("七日坚持"), QStringLiteral("连续学习7天"),
            fire, P::streak, P::streakLight },
        { QStringLiteral("streak_30"), T::continuousDays, 30, QStringLiteral("月度坚持"),
            QStringLiteral("连续学习30天"), fire, P::streak, P::streakLight },
        { QStringLiteral("streak_100"), T::continuousDays, 100, QStringLiteral("百日坚持"),
            QStringLiteral("连续学习100天"), fire, P::streak, P::streakLight },
        { QStringLiteral("streak_365"), T::continuousDays, 365, QStringLiteral("年度坚持"),
            QStringLiteral("连续学习365天"), fire, P::streak, P::streakLight },
        { QStringLiteral("words_100"), T::totalWords, 100, QStringLiteral("百词达人"),
            QStringLiteral("累计学习100个单词"), books, P::words, P::wordsLight },
        { QStringLiteral("words_500"), T::totalWords, 500, QStringLiteral("五百词达人"),
            QStringLiteral("累计学习500个单词"), books, P::words, P::wordsLight },
        { QStringLiteral("words_1000"), T::totalWords, 1000, QStringLiteral("千词达人"),
            QStringLiteral("累计学习1000个单词"), books, P::words, P::wordsLight },
        { QStringLiteral("words_5000"), T::totalWords, 5000, QStringLiteral("五千词达人"),
            QStringLiteral("累计学习5000个单词"), books, P::words, P::wordsLight },
        { QStringLiteral("mastery_60"), T::masteryRate, 60, QStringLiteral("掌握新手"), QStringLiteral("掌握率达到60%"),
            star, P::mastery, P::masteryLight },
        { QStringLiteral("mastery_80"), T::masteryRate, 80, QStringLiteral("掌握达人"), QStringLiteral("掌握率达到80%"),
            star, P::mastery, P::masteryLight },
        { QStringLiteral("mastery_95"), T::masteryRate, 95, QStringLiteral("掌握大师"), QStringLiteral("掌握率达到95%"),
            star, P::mastery, P::masteryLight },
    };
}

// Thresholds are inclusive, so a streak of exactly 7 days reaches streak_7.
bool LearningMilestoneService::_checkMilestoneReached(const LearningMilestone &m, const LearningStatisticsDto &s)
{
    switch (m.type) {
    case MilestoneType::continuousDays:
        return s.continuousLearningDays >= m.threshold;
    case MilestoneType::totalWords:
        return s.totalLearnedWords >= m.threshold;
    case MilestoneType::masteryRate:
        // Without learned words there is no rate to compute; leaving here avoids dividing by zero.
        if (s.totalLearnedWords == 0)
            return false;
        // The rate is rounded to a whole percent before the comparison: 597 mastered of 1000 is
        // 59.7, becomes 60 and reaches mastery_60, while 594 gives 59 and does not.
        return LearningStatisticsService::roundHalfAway(
                   double(s.totalMasteredWords) / double(s.totalLearnedWords) * 100.0)
            >= m.threshold;
    }
    return false;
}

bool LearningMilestoneService::_isMilestoneUnlocked(const QString &id) const
{
    // The in-memory set is asked first, because a mark whose store write is still running may not
    // be readable yet. It also stands in for the store when that is null.
    return m_unlocked.contains(id) || (m_prefs && m_prefs->getBool(kUnlockPrefix + id));
}

bool LearningMilestoneService::_hasSharedMilestone(const QString &id) const
{
    return m_prefs && m_prefs->getBool(kSharePrefix + id);
}

// One call can return several milestones: a 30 day streak with no marks yields streak_7 and
// streak_30 together. The caller has to present what it gets, since a later call skips them.
QList<LearningMilestone> LearningMilestoneService::detectNewMilestones(const LearningStatisticsDto &statistics)
{
    QList<LearningMilestone> found;
    for (const LearningMilestone &m : m_milestones) {
        if (!_checkMilestoneReached(m, statistics) || _isMilestoneUnlocked(m.id))
            continue;
        // Marking in memory comes before the unawaited store write, so a repeated call in between
        // cannot report the milestone again.
        m_unlocked.insert(m.id);
        if (m_prefs)
            fw::fireAndForget(
                m_prefs->setBool(kUnlockPrefix + m.id, true), QStringLiteral("LearningMilestoneService.mark"));
        found.append(m);
        milestoneLog(QStringLiteral("检测到新里程碑: ") + m.title);
    }
    return found;
}

// Changes no marks. Reached and unlocked are judged separately, so a milestone unlocked earlier
// stays unlocked when the statistics later fall below its threshold.
QList<MilestoneStatus> LearningMilestoneService::getMilestoneStatuses(const LearningStatisticsDto &statistics) const
{
    QList<MilestoneStatus> out;
    out.reserve(m_milestones.size());
    for (const LearningMilestone &m : m_milestones)
        out.append({ m, _checkMilestoneReached(m, statistics), _isMilestoneUnlocked(m.id), _hasSharedMilestone(m.id) });
    return out;
}

// The id is taken by value because the coroutine uses it again after the wait, when a caller's
// string might be gone.
QCoro::Task<> LearningMilestoneService::markMilestoneShared(QString id)
{
    if (!m_prefs)
        co_return;
    co_await m_prefs->setBool(kSharePrefix + id, true);
    milestoneLog(QStringLiteral("里程碑已分享: ") + id);
}

QCoro::Task<> LearningMilestoneService::markSharedToday()
{
    // A guarded copy in the coroutine frame lets the code after the first wait check the store
    // without touching this object, which may have been destroyed meanwhile.
    QPointer<SpService> sp = m_prefs;
    if (!sp)
        co_return;
    const QString today = fw::Clock::instance().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    // The date goes first. If the work stops before the flag is written for the first time,
    // hasSharedToday still answers false, as it needs both values.
    co_await sp->setString(kShareDate, today);
    if (!sp)
        co_return;
    co_await sp->setBool(kFirstShare, true);
    milestoneLog(QStringLiteral("今日首次分享已记录"));
}

bool LearningMilestoneService::hasSharedToday() const
{
    if (!m_prefs)
        return false;
    const QString today = fw::Clock::instance().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    // The flag is not reset at midnight; comparing the stored date with today's is what makes
    // yesterday's share stop counting.
    return m_prefs->getString(kShareDate) == today && m_prefs->getBool(kFirstShare);
}
