/*
 * Collects the judgements of a flashcard run in two lists that never share an id, and moves them
 * through an upload. A save asks `_due` for the records to send, `_send` marks them as in flight
 * and awaits the request, and `_settle` then clears the marks and, on success, the judgements that
 * were sent. Unsaved judgements can also be parked in `m_setAside`, which feeds the same path.
 * Because judging may go on while a request runs, the steps after the wait compare both id and
 * result before they remove anything.
 */
#include "modules/flashcard_learning/services/flashcard_learning_stats_service.h"

#include "framework/async.h"
#include "framework/container.h"
#include "global/global.h"
#include "global/services/learning_record_sync_service.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

namespace {

void flashcardStatsLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("FlashcardLearningStatsService"), message, {}, level);
}

QString flashcardWireMode(bool isSentenceMode)
{
    return isSentenceMode ? QStringLiteral("combined") : QStringLiteral("flashcard");
}

} // namespace

FlashcardLearningStatsService::FlashcardLearningStatsService(QObject *parent) : QObject(parent)
{
}

void FlashcardLearningStatsService::markAsMastered(const QString &id)
{
    // Taken out of the other list first, so an id is never mastered and unmastered at once.
    unmasteredWordIds.update([&](QList<QString> &l) { l.removeAll(id); });
    // Judging the same card as mastered twice leaves the list and the count as they are.
    if (!masteredWordIds.value().contains(id)) {
        masteredWordIds.append(id);
        masteredCount.set(masteredCount.value() + 1);
    }
    flashcardStatsLog(
        QStringLiteral("标记为已掌握: ") + id + QStringLiteral(", 掌握数量: ") + QString::number(masteredCount()));
}

void FlashcardLearningStatsService::markAsUnmastered(const QString &id)
{
    masteredWordIds.update([&](QList<QString> &l) { l.removeAll(id); });
    if (!unmasteredWordIds.value().contains(id))
        unmasteredWordIds.append(id);
    flashcardStatsLog(QStringLiteral("标记为未掌握: ") + id + QStringLiteral(", 未掌握数量: ")
        + QString::number(unmasteredWordIds.size()));
}

void FlashcardLearningStatsService::undoLastLearning(const QString &id)
{
    // The count goes down only when the id is still in the mastered list; undoing an unmastered or
    // unknown id leaves it alone.
    if (masteredWordIds.value().contains(id)) {
        masteredWordIds.update([&](QList<QString> &l) { l.removeAll(id); });
        if (masteredCount() > 0)
            masteredCount.set(masteredCount() - 1);
    }
    unmasteredWordIds.update([&](QList<QString> &l) { l.removeAll(id); });
    flashcardStatsLog(QStringLiteral("撤销学习记录: ") + id);
}

void FlashcardLearningStatsService::resetStats()
{
    masteredCount.set(0);
    masteredWordIds.clear();
    unmasteredWordIds.clear();
    _pendingRefreshBookId.reset();
}

double FlashcardLearningStatsService::accuracyRate() const
{
    const int m = masteredCount();
    const int u = int(unmasteredWordIds.size());
    // The check avoids 0/0, and the cast keeps the division from being done in integers: 3
    // mastered and 1 unmastered give 3.0 / 4 * 100 = 75.
    return m + u == 0 ? 0.0 : double(m) / (m + u) * 100.0;
}

QPair<QStringList, QList<bool>> FlashcardLearningStatsService::uploadLists(
    const QStringList &mastered, const QStringList &unmastered)
{
    QStringList ids = mastered;
    ids += unmastered;
    // Both lists are matched by position, so they must grow in the same order: mastered [a, b] and
    // unmastered [c] give ids [a, b, c] with [true, true, false].
    QList<bool> correct(mastered.size(), true);
    correct += QList<bool>(unmastered.size(), false);
    return { ids, correct };
}

FlashcardLearningStatsService::Records FlashcardLearningStatsService::_due(bool withLists) const
{
    Records out;
    const auto take = [&](const QString &id, bool result) {
        // Skipped only when the running upload carries the same result. If an id was sent as
        // unmastered and has since been judged mastered, the new result is still due.
        const auto flying = m_inFlight.constFind(id);
        if (flying != m_inFlight.constEnd() && *flying == result)
            return;
        // One record per id: the first one added stays. The lists are read before the set-aside
        // records, so a fresh judgement added here wins over an older parked one.
        for (const auto &r : out)
            if (r.first == id)
                return;
        out.append({ id, result });
    };
    if (withLists) {
        const auto [ids, correct] = uploadLists(masteredWordIds.value(), unmasteredWordIds.value());
        for (qsizetype i = 0; i < ids.size(); ++i)
            take(ids.at(i), correct.at(i));
    }
    for (const auto &[id, result] : m_setAside)
        take(id, result);
    return out;
}

int FlashcardLearningStatsService::dueCount(bool withLists) const
{
    return int(_due(withLists).size());
}

void FlashcardLearningStatsService::setAsideUnsaved()
{
    const auto [ids, correct] = uploadLists(masteredWordIds.value(), unmasteredWordIds.value());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        bool replaced = false;
        // A newer judgement overwrites the parked one for the same id, so `m_setAside` holds each
        // id once.
        for (auto &r : m_setAside)
            if (r.first == ids.at(i)) {
                r.second = correct.at(i);
                replaced = true;
            }
        if (!replaced)
            m_setAside.append({ ids.at(i), correct.at(i) });
    }
    // Only the id lists are emptied; `masteredCount` keeps its value, so the number on screen does
    // not drop.
    masteredWordIds.clear();
    unmasteredWordIds.clear();
    if (!m_setAside.isEmpty())
        flashcardStatsLog(QStringLiteral("未保存的学习记录留待下次保存: ") + QString::number(m_setAside.size()));
}

QCoro::Task<> FlashcardLearningStatsService::saveLearningRecord(bool isReviewMode, bool isSentenceMode, QString bookId)
{
    _pendingRefreshBookId = bookId;
    Records records = _due(true);
    // This is also the case when the lists still hold ids but a running upload already carries all
    // of them with the same results.
    if (records.isEmpty()) {
        flashcardStatsLog(QStringLiteral("跳过保存学习记录: 无答题记录"));
        _pendingRefreshBookId.reset();
        co_return;
    }
    flashcardStatsLog(QStringLiteral("开始保存学习记录: ") + QString::number(records.size())
        + QStringLiteral(" 个单词, 词书ID: ") + bookId);
    QCoro::Task<> sending = _send(QPointer<FlashcardLearningStatsService>(this), std::move(records), isReviewMode,
        flashcardWireMode(isSentenceMode), bookId);
    co_await std::move(sending);
}

QCoro::Task<> FlashcardLearningStatsService::saveSetAside(bool isReviewMode, bool isSentenceMode, QString bookId)
{
    // `false` leaves the two lists out, which keeps the practice judgements from being uploaded.
    Records records = _due(false);
    if (records.isEmpty()) {
        flashcardStatsLog(QStringLiteral("练习复习模式：跳过保存学习记录"));
        co_return;
    }
    _pendingRefreshBookId = bookId;
    flashcardStatsLog(QStringLiteral("保存此前未保存的学习记录: ") + QString::number(records.size()));
    QCoro::Task<> sending = _send(QPointer<FlashcardLearningStatsService>(this), std::move(records), isReviewMode,
        flashcardWireMode(isSentenceMode), bookId);
    co_await std::move(sending);
}

// Static, with the service passed as a QPointer, because the service may be destroyed while the
// request runs. The other parameters are taken by value, so they live in the coroutine itself and
// stay usable afterwards.
QCoro::Task<> FlashcardLearningStatsService::_send(
    QPointer<FlashcardLearningStatsService> self, Records records, bool review, QString learningMode, QString bookId)
{
    // Marked before the first wait. A second save started during the request finds these marks in
    // `_due` and does not send the same results again.
    for (const auto &[id, result] : records)
        self->m_inFlight.insert(id, result);
    QStringList ids;
    QList<bool> correct;
    for (const auto &[id, result] : records) {
        ids.append(id);
        correct.append(result);
    }
    // Stays false when the request throws, so an exception ends in the same warning and the same
    // settling as a refused save.
    bool saved = false;
    try {
        LearningRecordSyncService &sync = LearningRecordSyncService::to();
        QCoro::Task<bool> request = sync.saveLearningRecord(bookId, correct, review, learningMode, ids);
        saved = co_await std::move(request);
    } catch (const std::exception &e) {
        flashcardStatsLog(QStringLiteral("保存学习记录失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    if (saved)
        ToastUtils::showSuccess(QStringLiteral("学习进度已保存"));
    else
        ToastUtils::showWarning(QStringLiteral("学习进度保存失败，请检查网络连接"));
    // The wait above is where the service can vanish, so members may be touched only after this
    // check. The book id used here is the coroutine's own copy.
    if (!self) {
        // The run's route is gone, the wordbook's progress on the wordbooks tab is not.
        if (saved)
            _refreshWordbookProgress(bookId);
        co_return;
    }
    self->_settle(records, saved);
    if (saved)
        self->_refreshVocabularyData();
    flashcardStatsLog(QStringLiteral("学习完成 - 掌握: ") + QString::number(self->masteredCount()));
}

void FlashcardLearningStatsService::_settle(const Records &sent, bool saved)
{
    for (const auto &[id, result] : sent) {
        // The mark is removed only if it still holds the result that was sent. Say an id goes out
        // as true and, before the answer, again as false: the second upload has overwritten the
        // mark with false, so the first one leaves it for the second to clear.
        const auto flying = m_inFlight.constFind(id);
        if (flying != m_inFlight.constEnd() && *flying == result)
            m_inFlight.remove(id);
        // After a failure only the mark goes. The judgement stays where it was, and the next
        // `_due` picks it up again.
        if (!saved)
            continue;
        // Only what was sent, and only while it still reads as sent: a later judgement stays due.
        if (result && masteredWordIds.value().contains(id))
            masteredWordIds.update([&](QList<QString> &l) { l.removeAll(id); });
        if (!result && unmasteredWordIds.value().contains(id))
            unmasteredWordIds.update([&](QList<QString> &l) { l.removeAll(id); });
        // A parked record whose result was replaced during the upload does not match and waits for
        // the next save.
        m_setAside.removeIf([&](const QPair<QString, bool> &r) { return r.first == id && r.second == result; });
    }
}

void FlashcardLearningStatsService::_refreshVocabularyData()
{
    _refreshWordbookProgress(_pendingRefreshBookId);
    _pendingRefreshBookId.reset();
}

void FlashcardLearningStatsService::_refreshWordbookProgress(const std::optional<QString> &bookId)
{
    try {
        fw::Container &container = fw::Container::instance();
        // With a controller registered, only the given book is refreshed, and without a book id
        // nothing is. The flag further down is raised only when there is no controller.
        if (VocabularyController *vocabulary = container.tryFind<VocabularyController>()) {
            if (bookId && !bookId->isEmpty()) {
                flashcardStatsLog(QStringLiteral("轻量级刷新：只更新词书 ") + *bookId + QStringLiteral(" 的进度"));
                fw::fireAndForget(vocabulary->updateSingleBookProgress(*bookId),
                    QStringLiteral("FlashcardLearningStatsService._refreshVocabularyData"));
            } else {
                flashcardStatsLog(QStringLiteral(" 无词书ID，跳过刷新（可能是空学习记录）"));
            }
            return;
        }
        flashcardStatsLog(QStringLiteral("VocabularyController 未注册，使用事件机制刷新"));
        if (auto *flag = container.tryFind<fw::Observable<bool>>(Global::learningCompletedTag))
            flag->set(true);
    } catch (const std::exception &e) {
        flashcardStatsLog(QStringLiteral("刷新数据失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}
