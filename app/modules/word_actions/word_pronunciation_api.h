#pragma once

#include "base/http_response.h"
#include "base/json.h"
#include "base/model/api_response.h"
#include "modules/word_actions/word_pronunciation_model.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

using PronunciationListEnvelope = ApiResponse<WordPronunciationListResponse>;
using PronunciationListHttpResponse = HttpResponse<PronunciationListEnvelope>;
using PronunciationHintHttpResponse = HttpResponse<ApiResponse<Json>>;
using PronunciationDeleteHttpResponse = HttpResponse<ApiResponse<QString>>;

/// Client of the users' recordings on the application server. Every operation answers the HTTP
/// response with its decoded envelope and never throws: a failure becomes a response made here
/// (its status code and text say what failed). Callers judge success themselves.
class WordPronunciationApi {
public:
    static constexpr int pageSize = 20;
    static constexpr qint64 maxUploadBytes = 10485760;

    static inline const QString uploadPath = QStringLiteral("/api/word-pronunciations/upload");
    static inline const QString myQueryPath = QStringLiteral("/api/word-pronunciations/my/query");
    static inline const QString wordQueryPath = QStringLiteral("/api/word-pronunciations/word/query");
    static inline const QString myListPath = QStringLiteral("/api/word-pronunciations/my/list");
    static inline const QString deletePath = QStringLiteral("/api/word-pronunciations/delete");

    static WordPronunciationApi &instance();

    /// Sends the file as the form field "file" with the word id (and the duration when given) as
    /// query values. A file over 10 MiB (2201) or of another type than mp3, wav, m4a, aac or ogg
    /// (2202) is refused before any request; an unreadable file or a failed call gives 2200.
    /// `onProgress` gets the percentage sent, 0 to 100.
    QCoro::Task<PronunciationHintHttpResponse> uploadPronunciation(
        QString filePath, std::optional<qint64> duration, std::function<void(int)> onProgress, QString wordId);
    /// The signed-in user's recordings of a word, one page of 20 (from 1).
    QCoro::Task<PronunciationListHttpResponse> getMyPronunciations(QString wordId, int page);
    /// Every user's recordings of a word.
    QCoro::Task<PronunciationListHttpResponse> getWordPronunciations(QString wordId, int page);
    /// All of the signed-in user's recordings.
    QCoro::Task<PronunciationListHttpResponse> getMyAllPronunciations();
    QCoro::Task<PronunciationDeleteHttpResponse> deletePronunciation(qint64 pronunciationId);

    /// The body of "my/query" and "word/query": a bare list, or an envelope whose "data" is a
    /// list, an object of lists, or nothing. Throws when a record the list holds is undecodable.
    static PronunciationListEnvelope decodeQueryList(const Json *body);
    /// The body of "my/list": a bare list, or the standard envelope reading.
    static PronunciationListEnvelope decodeMyList(const Json *body);

private:
    WordPronunciationApi() = default;
    QCoro::Task<PronunciationListHttpResponse> query(QString path, QString wordId, int page);
};
