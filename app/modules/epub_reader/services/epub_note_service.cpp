#include "modules/epub_reader/services/epub_note_service.h"

#include "framework/clock.h"
#include "modules/epub_reader/services/epub_key_chain.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <algorithm>

namespace {

void logError(const QString &what)
{
    LogUtils::printLog(EpubNoteService::tag, what, {}, LogLevel::error);
    LogUtils::printErrorStack(EpubNoteService::tag + QStringLiteral(": ") + what, {});
}

} // namespace

QCoro::Task<QList<EpubNoteModel>> EpubNoteService::getAllNotes()
{
    SpService *sp = SpService::ready();
    if (!sp) {
        logError(QStringLiteral("加载笔记失败: 偏好存储不可用"));
        co_return QList<EpubNoteModel>{};
    }
    QList<EpubNoteModel> notes;
    try {
        for (const QString &element : sp->getList(notesKey)) {
            try {
                notes.append(EpubNoteModel::fromJson(Json::parse(element.toStdString())));
            } catch (const std::exception &e) {
                LogUtils::printLog(
                    tag, QStringLiteral("解析笔记数据失败: ") + QString::fromUtf8(e.what()), {}, LogLevel::warn);
            }
        }
    } catch (const std::exception &e) {
        logError(QStringLiteral("加载笔记失败: ") + QString::fromUtf8(e.what()));
        co_return QList<EpubNoteModel>{};
    }
    LogUtils::printLog(tag, QStringLiteral("加载了 %1 条笔记").arg(notes.size()));
    co_return notes;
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
    std::stable_sort(notes.begin(), notes.end(),
        [](const EpubNoteModel &a, const EpubNoteModel &b) { return a.startPosition < b.startPosition; });
    co_return notes;
}

QCoro::Task<bool> EpubNoteService::_saveAllNotes(const QList<EpubNoteModel> &notes)
{
    QStringList texts;
    for (const EpubNoteModel &n : notes)
        texts.append(QString::fromStdString(n.toJson().dump()));
    SpService *sp = SpService::ready();
    if (!sp) {
        logError(QStringLiteral("保存笔记列表失败: 偏好存储不可用"));
        co_return false;
    }
    const bool ok = co_await sp->setList(notesKey, texts);
    if (!ok)
        LogUtils::printLog(tag, QStringLiteral("保存笔记列表失败: 存储写入失败"), {}, LogLevel::error);
    co_return ok;
}

QCoro::Task<bool> EpubNoteService::saveNote(EpubNoteModel note)
{
    EpubKeyChain::Turn turn = co_await EpubKeyChain::acquire(notesKey);
    QList<EpubNoteModel> notes = co_await getAllNotes();
    const auto it = std::find_if(notes.begin(), notes.end(), [&](const EpubNoteModel &n) { return n.id == note.id; });
    if (it != notes.end())
        *it = note;
    else
        notes.append(note);
    const bool ok = co_await _saveAllNotes(notes);
    co_return ok;
}

QCoro::Task<bool> EpubNoteService::_removeWhere(std::function<bool(const EpubNoteModel &)> matches)
{
    EpubKeyChain::Turn turn = co_await EpubKeyChain::acquire(notesKey);
    QList<EpubNoteModel> notes = co_await getAllNotes();
    notes.removeIf(matches);
    const bool ok = co_await _saveAllNotes(notes);
    co_return ok;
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
    static qint64 last = 0;
    qint64 now = fw::Clock::instance().nowMs();
    if (now <= last)
        now = last + 1;
    last = now;
    return QString::number(now);
}
