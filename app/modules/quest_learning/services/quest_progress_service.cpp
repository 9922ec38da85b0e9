/*
 * Keeps a learner's course progress in three observable fields and mirrors them to the preferences
 * store: unlocked ids, completed ids and one record per level id. Loading reads the two lists
 * first, then the JSON text of records, and last reconciles the completed list with those records.
 * Changes go to memory first and are then written out by the save helpers. Those helpers throw
 * when no store is open, and loadProgress and saveProgress turn that into a log entry.
 */
#include "modules/quest_learning/services/quest_progress_service.h"

#include "base/outside_json.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QRegularExpression>

#include <exception>

namespace {

const QString kProgressTag = QStringLiteral("QuestProgressService");

void progressLog(const QString &message)
{
    LogUtils::printLog(kProgressTag, message);
}

// Rethrows the stored exception to reach its message, since an exception_ptr cannot be read
// directly. The pointer must not be null; the callers here pass std::current_exception() from
// inside a catch block, where one is in flight.
QString progressError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QStringList progressIdList(const QList<QString> &items)
{
    return QStringList(items.begin(), items.end());
}

} // namespace

QuestProgressService::QuestProgressService(SpService *store, QObject *parent)
    : QObject(parent), m_store(store)
{
}

QuestProgressService &QuestProgressService::to()
{
    return fw::Container::instance().find<QuestProgressService>();
}

// Looks for an existing service before making one, so each quest page shares the same lists and
// records and a later page does not start again from the stored copy.
QuestProgressService &QuestProgressService::ensureRegistered()
{
    fw::Container &container = fw::Container::instance();
    if (QuestProgressService *existing = container.tryFind<QuestProgressService>())
        return *existing;
    return container.put<QuestProgressService>(std::make_unique<QuestProgressService>(), {}, true);
}

SpService *QuestProgressService::store() const
{
    // m_store is a QPointer, so a store passed to the constructor and since destroyed reads as
    // null and the process-wide one is used instead. The result can still be null, which is why
    // callers test it.
    if (m_store)
        return m_store;
    return SpService::ready();
}

void QuestProgressService::loadProgress()
{
    SpService *sp = store();
    try {
        if (!sp)
            throw std::runtime_error("preferences store not open");
        const QStringList unlocked = sp->getList(QString::fromLatin1(unlockedKey));
        // An empty unlocked list is taken as a first run: level_1 is opened and written at once,
        // so the course has an entry point.
        if (unlocked.isEmpty()) {
            unlockedLevels.append(QStringLiteral("level_1"));
            _saveUnlockedLevels();
        } else {
            unlockedLevels.set(unlocked);
        }
        const QStringList completed = sp->getList(QString::fromLatin1(completedKey));
        if (!completed.isEmpty())
            completedLevels.set(completed);

        const QString text = sp->getString(QString::fromLatin1(progressKey));
        if (!text.isEmpty()) {
            const std::string utf8 = text.toStdString();
            std::string why;
            const Json doc = parseOutsideJson(utf8, why);
            // Only a JSON object can hold records keyed by level id. For other text levelProgress
            // keeps its present value, and the original is copied to the backup key.
            if (doc.is_discarded() || !doc.is_object()) {
                // Keep the text: the next save would otherwise replace it with what memory holds.
                _keepUnreadableProgress(
                    text, doc.is_discarded() ? QString::fromStdString(why) : QStringLiteral("not a JSON object"));
            } else {
                // Records are gathered in a local map and published with a single set, so
                // observers get one change and not one for each record.
                LevelProgressMap loaded;
                int faulty = 0;
                for (auto it = doc.begin(); it != doc.end(); ++it) {
                    const QString id = toQString(it.key());
                    // The inner try limits a bad record to itself. With ten records of which one
                    // fails, nine are loaded, faulty is 1, and the whole original text goes to the
                    // backup key so the tenth is not lost at the next save.
                    try {
                        loaded.insert(id, LevelProgressData::fromJson(it.value()));
                    } catch (...) {
                        ++faulty;
                        LogUtils::printErrorStack(QStringLiteral("跳过无法读取的关卡进度 ") + id + QStringLiteral(": ")
                                                      + progressError(std::current_exception()),
                                                  {}, QStringLiteral("QuestProgressService.loadProgress"));
                    }
                }
                if (faulty > 0)
                    _keepUnreadableProgress(text, QStringLiteral("%1 faulty record(s)").arg(faulty));
                levelProgress.set(std::move(loaded));
            }
        }
        // Must come after both the completed list and the records are in place, because it
        // compares the one with the other.
        _dropVisitsFromCompleted();
        progressLog(QStringLiteral("进度加载完成 - 已解锁: %1, 已完成: %2").arg(unlockedLevels.size()).arg(completedLevels.size()));
    } catch (...) {
        LogUtils::printErrorStack(QStringLiteral("加载进度失败: ") + progressError(std::current_exception()), {},
                                  QStringLiteral("QuestProgressService.loadProgress"));
    }
}

void QuestProgressService::_dropVisitsFromCompleted()
{
    // Earlier versions listed every opened level as completed. An id whose record says the test
    // was never passed is only a visit; an id without a readable record is kept.
    QList<QString> kept;
    // With level_1, level_2 and level_3 listed, a record for level_2 that is not completed and no
    // record for level_3, the result is level_1 and level_3.
    for (const QString &id : completedLevels()) {
        const LevelProgressData *record = levelProgress().value(id);
        if (!record || record->isCompleted)
            kept.append(id);
    }
    // Ids are only ever left out, so equal sizes mean nothing changed and the write can be
    // skipped.
    if (kept.size() == completedLevels.size())
        return;
    progressLog(QStringLiteral("已完成列表中移除仅访问的关卡: %1").arg(completedLevels.size() - kept.size()));
    completedLevels.set(kept);
    _saveCompletedLevels();
}

void QuestProgressService::_keepUnreadableProgress(const QString &text, const QString &reason)
{
    LogUtils::printErrorStack(QStringLiteral("闯关进度无法完整读取 (%1)，原文已保存到 %2")
                                  .arg(reason, QString::fromLatin1(progressBackupKey)),
                              {}, QStringLiteral("QuestProgressService.loadProgress"));
    if (SpService *sp = store())
        fw::fireAndForget(sp->setString(QString::fromLatin1(progressBackupKey), text),
                          QStringLiteral("QuestProgressService._keepUnreadableProgress"));
}

void QuestProgressService::markLevelAsVisited(const QString &levelId)
{
    // An existing record is left alone, so reopening a passed level does not wipe its score or
    // completion.
    if (levelProgress().contains(levelId))
        return;
    LevelProgressData record;
    record.levelId = levelId;
    // A visit is only a visit: the completed list follows a passed test (completeLevel).
    levelProgress.update([&](LevelProgressMap &map) { map.insert(levelId, record); });
    saveProgress();
    progressLog(QStringLiteral("标记关卡为已访问: ") + levelId);
}

void QuestProgressService::completeLevel(const QString &levelId, int score, int correctCount, int totalCount)
{
    if (!completedLevels().contains(levelId))
        completedLevels.append(levelId);
    const QDateTime now = fw::Clock::instance().now();
    // Looked up before the new record is inserted, because the attempt count continues from the
    // old one. The new record describes the latest run, not the best one.
    const LevelProgressData *previous = levelProgress().value(levelId);
    LevelProgressData record;
    record.levelId = levelId;
    record.isCompleted = true;
    record.score = score;
    record.correctCount = correctCount;
    record.totalCount = totalCount;
    record.completedAt = now;
    // A level without a record starts at 1; a record with 2 attempts becomes 3.
    record.attempts = previous ? previous->attempts + 1 : 1;
    levelProgress.update([&](LevelProgressMap &map) { map.insert(levelId, record); });
    if (const std::optional<QString> next = _getNextLevelId(levelId))
        unlockLevel(*next);
    saveProgress();
    // Zero questions gives 0.0 instead of a division by zero. The cast keeps the fraction: 8 of 10
    // gives 80.0, where integer division would give 0.
    const double rate = totalCount > 0 ? double(correctCount) / totalCount * 100.0 : 0.0;
    progressLog(QStringLiteral("完成关卡: %1, 得分: %2, 正确率: %3%").arg(levelId).arg(score).arg(rate, 0, 'f', 1));
}

std::optional<QString> QuestProgressService::_getNextLevelId(const QString &levelId)
{
    // The pattern is not anchored, so the number is found anywhere in the id: "level_7" leads to
    // "level_8". An id without such a part has no next level.
    static const QRegularExpression pattern(QStringLiteral("level_(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(levelId);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = match.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt; // more digits than an integer holds
    return QStringLiteral("level_%1").arg(n + 1);
}

void QuestProgressService::unlockLevel(const QString &levelId)
{
    if (unlockedLevels().contains(levelId))
        return;
    unlockedLevels.append(levelId);
    _saveUnlockedLevels();
    progressLog(QStringLiteral("解锁关卡: ") + levelId);
}

void QuestProgressService::unlockAllLevels()
{
    // Ids already present are skipped, so the list gains no duplicates and keeps its order.
    for (int n = 1; n <= 30; ++n) {
        const QString id = QStringLiteral("level_%1").arg(n);
        if (unlockedLevels().contains(id))
            continue;
        unlockedLevels.append(id);
        _saveUnlockedLevels();
        progressLog(QStringLiteral("解锁关卡: ") + id);
    }
    progressLog(QStringLiteral("已解锁所有30个关卡"));
}

void QuestProgressService::resetAllProgress()
{
    // level_1 stays unlocked, the same state loadProgress sets up on a first run.
    unlockedLevels.set({QStringLiteral("level_1")});
    completedLevels.set({});
    levelProgress.set({});
    saveProgress();
    progressLog(QStringLiteral("已重置所有进度"));
}

void QuestProgressService::saveProgress()
{
    // The helpers run in order inside one try, so a throw from one skips those after it and the
    // error is logged here, not passed to the caller.
    try {
        _saveUnlockedLevels();
        _saveCompletedLevels();
        _saveDetailedProgress();
        progressLog(QStringLiteral("进度已保存"));
    } catch (...) {
        LogUtils::printErrorStack(QStringLiteral("保存进度失败: ") + progressError(std::current_exception()), {},
                                  QStringLiteral("QuestProgressService.saveProgress"));
    }
}

void QuestProgressService::_saveUnlockedLevels()
{
    SpService *sp = store();
    if (!sp)
        throw std::runtime_error("preferences store not open");
    fw::fireAndForget(sp->setList(QString::fromLatin1(unlockedKey), progressIdList(unlockedLevels())),
                      QStringLiteral("QuestProgressService._saveUnlockedLevels"));
}

void QuestProgressService::_saveCompletedLevels()
{
    SpService *sp = store();
    if (!sp)
        throw std::runtime_error("preferences store not open");
    fw::fireAndForget(sp->setList(QString::fromLatin1(completedKey), progressIdList(completedLevels())),
                      QStringLiteral("QuestProgressService._saveCompletedLevels"));
}

void QuestProgressService::_saveDetailedProgress()
{
    SpService *sp = store();
    if (!sp)
        throw std::runtime_error("preferences store not open");
    // Starts as an explicit object so that an empty map is written as {}. A default Json value
    // would be written as null, which loadProgress refuses as not an object.
    Json doc = Json::object();
    for (const auto &[id, record] : levelProgress().entries())
        doc[id.toStdString()] = record.toJson();
    fw::fireAndForget(sp->setString(QString::fromLatin1(progressKey), toQString(doc.dump())),
                      QStringLiteral("QuestProgressService._saveDetailedProgress"));
}
