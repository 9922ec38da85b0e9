/*
 * Reads and edits the stored note list, going back to storage on each call. The queries narrow
 * down what `getAllNotes` returns, while saving and deleting hand an edit to `_changeNotes`, which
 * runs it between a read and a write. A standard exception on either path is logged and becomes an
 * empty list or false.
 */
#include "modules/epub_reader/services/epub_note_service.h"

#include "framework/clock.h"
#include "modules/epub_reader/services/epub_key_chain.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <algorithm>
#include <optional>

namespace {

void logError(const QString &what)
{
    LogUtils::printLog(EpubNoteService::tag, what, {}, LogLevel::error);
    LogUtils::printErrorStack(EpubNoteService::tag + QStringLiteral(": ") + what, {});
}

} // namespace

QCoro::Task<QList<EpubNoteModel>> EpubNoteService::getAllNotes()
{
    try {
        QList<EpubNoteModel> notes = StoredNotes::read(notesKey, tag, QStringLiteral("解析笔记数据失败: ")).records;
        LogUtils::printLog(tag, QStringLiteral("加载了 %1 条笔记").arg(notes.size()));
        co_return notes;
    } catch (const std::exception &e) {
        logError(QStringLiteral("加载笔记失败: ") + QString::fromUtf8(e.what()));
    }
    co_return QList<EpubNoteModel>{};
}

QCoro::Task<QList<EpubNoteModel>> EpubNoteService::getNotesByBookId(QString bookId)
{
    QList<EpubNoteModel> notes = co_await getAllNotes();
    notes.removeIf([&](const EpubNoteModel &n) { return n.bookId != bookId; });
    std::stable_sort(notes.begin(), notes.end(),
        [](const EpubNoteModel &a, const EpubNoteModel &b) { return a.createTime < b.createTime; });
    co_return notes;
}

QCoro::Task<QList<EpubNoteModel>> EpubNoteService::getNotesByChapter(QString bookId, qint64 chapterIndex)
{
    QList<EpubNoteModel> notes = co_await getNotesByBookId(bookId);
    notes.removeIf([&](const EpubNoteModel &n) { return n.chapterIndex != chapterIndex; });
    // The input is already sorted by `createTime` and the sort is stable, so notes at one position
    // stay oldest first: position 40 at time 1, 10 at time 3 and 40 at time 2 become 10, 40 (time
    // 1), 40 (time 2).
    std::stable_sort(notes.begin(), notes.end(),
        [](const EpubNoteModel &a, const EpubNoteModel &b) { return a.startPosition < b.startPosition; });
    co_return notes;
}

QCoro::Task<bool> EpubNoteService::_changeNotes(QString what, std::function<void(QList<EpubNoteModel> &)> change)
{
    // Held until the coroutine ends, so past the write; given up earlier, another change could
    // read the old list and then write over this one.
    EpubKeyChain::Turn turn = co_await EpubKeyChain::acquire(notesKey);
    std::optional<QString> failure;
    try {
        // A list that cannot be read is not written over.
        StoredNotes stored = StoredNotes::read(notesKey, tag, QStringLiteral("解析笔记数据失败: "));
        change(stored.records);
        const bool ok = co_await stored.write(notesKey);
        if (!ok)
            LogUtils::printLog(tag, QStringLiteral("保存笔记列表失败: 存储写入失败"), {}, LogLevel::error);
        co_return ok;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    logError(what + QStringLiteral("失败: 笔记列表无法读取，未写入: ") + failure.value_or(QString()));
    co_return false;
}

QCoro::Task<bool> EpubNoteService::saveNote(EpubNoteModel note)
{
    // The note is captured by value because the edit may run after a wait for the key, when this
    // function has already returned its task.
    return _changeNotes(QStringLiteral("保存笔记"), [note](QList<EpubNoteModel> &notes) {
        const auto it
            = std::find_if(notes.begin(), notes.end(), [&](const EpubNoteModel &n) { return n.id == note.id; });
        if (it != notes.end())
            *it = note;
        else
            notes.append(note);
    });
}

QCoro::Task<bool> EpubNoteService::_removeWhere(std::function<bool(const EpubNoteModel &)> matches)
{
    // When nothing matches, the unchanged list is still written, so the result tells whether the
    // write worked, not whether a note was removed.
    return _changeNotes(
        QStringLiteral("删除笔记"), [matches](QList<EpubNoteModel> &notes) { notes.removeIf(matches); });
}

QCoro::Task<bool> EpubNoteService::deleteNote(QString noteId)
{
    return _removeWhere([noteId](const EpubNoteModel &n) { return n.id == noteId; });
}

QCoro::Task<bool> EpubNoteService::deleteNotesByBookId(QString bookId)
{
    return _removeWhere([bookId](const EpubNoteModel &n) { return n.bookId == bookId; });
}

QString EpubNoteService::generateNoteId()
{
    // Shared by all instances, so ids keep rising within one run: calls at 1000, 1000 and 1000 ms
    // give 1000, 1001 and 1002, and one at 1001 ms then gives 1003.
    static qint64 last = 0;
    qint64 now = fw::Clock::instance().nowMs();
    if (now <= last)
        now = last + 1;
    last = now;
    return QString::number(now);
}
