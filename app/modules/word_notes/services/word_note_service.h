#pragma once

#include "base/api/model_factories.h"
#include "base/http_utils.h"
#include "base/model/api_response.h"
#include "modules/word_notes/models/word_note.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

/// Client of the notes endpoints: the user's whole notes list with one request, kept five minutes
/// for the user it was fetched for; the notes of one word filtered from it; create, update and
/// delete, each dropping the kept list after an answer with status 200–299. It shows no messages
/// (the notes section and the edit sheet do).
///
/// Concurrent `getMyNotes` callers share one request: while one runs, the others look again every
/// 100 ms and then read the kept list. Only an envelope that reports success is kept, so a refused
/// list is asked for again by the next caller rather than read as "no notes" for five minutes.
class WordNoteService {
public:
    using ListAnswer = HttpResponse<ApiResponse<QList<WordNote>>>;
    using NoteAnswer = HttpResponse<ApiResponse<WordNote>>;
    using HintAnswer = HttpResponse<ApiResponse<Json>>;

    static inline const QString logTag = QStringLiteral("WordNoteService");
    static inline const QString listPath = QStringLiteral("/api/word-notes/my/list");
    static inline const QString createPath = QStringLiteral("/api/word-notes/create");
    static inline const QString updatePath = QStringLiteral("/api/word-notes/update");
    /// Followed by the note id.
    static inline const QString deletePath = QStringLiteral("/api/word-notes/");
    static constexpr qint64 cacheLifetimeMs = 5 * 60 * 1000;
    static constexpr qint64 waitStepMs = 100;

    /// The process-wide instance, made on first use over the shared client.
    static WordNoteService &instance();

    explicit WordNoteService(HttpUtils *client = nullptr);

    QCoro::Task<ListAnswer> getMyNotes();
    /// The notes whose `wordId` equals `wordId` exactly, in list order; a failed list gives
    /// `success` false, an empty list and the server's message (else "获取笔记失败").
    QCoro::Task<ListAnswer> getNotesByWordId(QString wordId);
    QCoro::Task<NoteAnswer> createWordNote(CreateWordNoteRequest request);
    QCoro::Task<HintAnswer> updateWordNote(UpdateWordNoteRequest request);
    /// Sent once, never retried.
    QCoro::Task<HintAnswer> deleteWordNote(qint64 noteId);

    /// Whether a list request runs now.
    bool isFetching() const { return m_isFetching; }
    /// Whether a kept list would answer now.
    bool hasValidCache() const { return _isCacheValid(); }
    /// Drops the kept list (the clear-cache action and tests).
    void invalidateCache() { _clearCache(); }

private:
    bool _isCacheValid() const;
    void _clearCache();
    static ListAnswer _fromCache(const QList<WordNote> &notes);

    HttpUtils *m_client;
    std::optional<QList<WordNote>> m_cachedNotes;
    std::optional<qint64> m_cacheTimeMs;
    QString m_cacheUserId;
    bool m_isFetching = false;
};
