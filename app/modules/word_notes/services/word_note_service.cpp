/*
 * Fetches the user's notes and keeps the list in memory, so that sections showing different words
 * are served by one request. `getNotesByWordId` goes through `getMyNotes`, which answers from the
 * kept list, waits for a running fetch or sends the request itself. The three changing calls drop
 * the kept list when they succeed, so the next read sees the server's state. The list, its time
 * and its user id belong together: they are set together after a good fetch and cleared together.
 */
#include "modules/word_notes/services/word_note_service.h"

#include "framework/clock.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"

#include <exception>

WordNoteService &WordNoteService::instance()
{
    static WordNoteService service;
    return service;
}

WordNoteService::WordNoteService(HttpUtils *client) : m_client(client ? client : &HttpUtils::instance())
{
}

// Another user's list is not erased here, only passed over until a new fetch overwrites it. The
// age must be below the lifetime: a list kept at 1,000,000 ms still answers at 1,299,999 and no
// longer at 1,300,000.
bool WordNoteService::_isCacheValid() const
{
    if (!m_cachedNotes || !m_cacheTimeMs)
        return false;
    if (m_cacheUserId != UserManager::instance().getUserid())
        return false;
    return fw::Clock::instance().nowMs() - *m_cacheTimeMs < cacheLifetimeMs;
}

void WordNoteService::_clearCache()
{
    m_cachedNotes.reset();
    m_cacheTimeMs.reset();
    m_cacheUserId.clear();
    LogUtils::printLog(logTag, QStringLiteral("笔记缓存已清除"));
}

WordNoteService::ListAnswer WordNoteService::_fromCache(const QList<WordNote> &notes)
{
    ListAnswer answer;
    answer.statusCode = 200;
    answer.statusMessage = QStringLiteral("OK (from cache)");
    ApiResponse<QList<WordNote>> envelope;
    envelope.success = true;
    envelope.code = 2000;
    envelope.message = QStringLiteral("获取成功（缓存）");
    envelope.data = notes;
    answer.data = std::move(envelope);
    return answer;
}

QCoro::Task<WordNoteService::ListAnswer> WordNoteService::getMyNotes()
{
    // Both conditions are tested again after each wait. If the running fetch failed or was
    // refused, the first caller to wake finds no valid list and no fetch, leaves the loop and
    // sends its own request, while the others go on waiting for that one.
    for (;;) {
        if (_isCacheValid())
            co_return _fromCache(*m_cachedNotes);
        if (!m_isFetching)
            break;
        // Another section is fetching the same list: its answer is about to be kept.
        auto waiting = fw::Clock::instance().sleep(waitStepMs);
        co_await std::move(waiting);
    }

    // No `co_await` may come between the test in the loop and this line, or two callers could both
    // see no fetch running and both send one.
    m_isFetching = true;
    PostArgs<ApiResponse<QList<WordNote>>> args;
    args.decoder = &WordNoteListModelFactory::fromJson;
    // The exception is held back so that the flag is cleared on failure too. Were it to stay set,
    // later callers without a valid list would wait in the loop forever.
    std::exception_ptr failure;
    ListAnswer answer;
    try {
        auto request = m_client->post<ApiResponse<QList<WordNote>>>(listPath, Json::object(), std::move(args));
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    m_isFetching = false;
    if (failure)
        std::rethrow_exception(failure);

    const bool kept = answer.isOk() && answer.data && answer.data->success == true && answer.data->data;
    if (kept) {
        m_cachedNotes = *answer.data->data;
        m_cacheTimeMs = fw::Clock::instance().nowMs();
        m_cacheUserId = UserManager::instance().getUserid();
    }
    co_return answer;
}

QCoro::Task<WordNoteService::ListAnswer> WordNoteService::getNotesByWordId(QString wordId)
{
    auto fetching = getMyNotes();
    const ListAnswer all = co_await std::move(fetching);

    ListAnswer answer;
    answer.statusCode = all.statusCode;
    answer.statusMessage = all.statusMessage;
    ApiResponse<QList<WordNote>> envelope;
    if (all.isOk() && all.data && all.data->success == true && all.data->data) {
        QList<WordNote> mine;
        for (const WordNote &note : *all.data->data) {
            // A note without a `wordId` matches nothing, not even an empty `wordId` argument,
            // since an absent optional never equals a value.
            if (note.wordId == wordId)
                mine.append(note);
        }
        envelope.success = true;
        envelope.message = all.data->message;
        envelope.code = all.data->code;
        envelope.data = std::move(mine);
    } else {
        // The HTTP status copied above stays as it was, so a list refused under status 200 still
        // has `isOk()` true here; callers must look at `success` too.
        envelope.success = false;
        envelope.data = QList<WordNote>{};
        envelope.code = all.data ? all.data->code : std::nullopt;
        const std::optional<QString> message = all.data ? all.data->message : std::nullopt;
        envelope.message = message ? *message : QStringLiteral("获取笔记失败");
    }
    answer.data = std::move(envelope);
    co_return answer;
}

QCoro::Task<WordNoteService::NoteAnswer> WordNoteService::createWordNote(CreateWordNoteRequest request)
{
    PostArgs<ApiResponse<WordNote>> args;
    args.decoder = &CreateWordNoteModelFactory::fromJson;
    auto sending = m_client->post<ApiResponse<WordNote>>(createPath, request.toJson(), std::move(args));
    NoteAnswer answer = co_await std::move(sending);
    // The HTTP status alone decides: an answer whose envelope reports a refusal drops the list as
    // well, which costs at most one extra fetch.
    if (answer.isOk())
        _clearCache();
    co_return answer;
}

QCoro::Task<WordNoteService::HintAnswer> WordNoteService::updateWordNote(UpdateWordNoteRequest request)
{
    PostArgs<ApiResponse<Json>> args;
    args.decoder = &HintModelFactory::fromJson;
    auto sending = m_client->post<ApiResponse<Json>>(updatePath, request.toJson(), std::move(args));
    HintAnswer answer = co_await std::move(sending);
    if (answer.isOk())
        _clearCache();
    co_return answer;
}

QCoro::Task<WordNoteService::HintAnswer> WordNoteService::deleteWordNote(qint64 noteId)
{
    HttpDecoder<ApiResponse<Json>> decoder = &HintModelFactory::fromJson;
    auto sending = m_client->deleteRequest<ApiResponse<Json>>(deletePath + QString::number(noteId), decoder);
    HintAnswer answer = co_await std::move(sending);
    if (answer.isOk())
        _clearCache();
    co_return answer;
}
