#pragma once

#include "base/bean/analysis_data.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

class HttpUtils;
template <class T> struct HttpResponse;

/// A failed declension query; `what()` is the message shown to the user (UTF-8).
class DeclensionError : public std::runtime_error {
public:
    /// `message` is the app's or the server's own text for the learner.
    explicit DeclensionError(const QString &message) : DeclensionError(message, message) { }
    /// `logged` may hold the layers' words; the learner reads `shown`.
    DeclensionError(const QString &logged, QString shown, bool toasted = false)
        : std::runtime_error(logged.toStdString()), m_shown(std::move(shown)), m_toasted(toasted)
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
    const QString &shown() const { return m_shown; }
    /// Whether the service showed its own toast for it already.
    bool toasted() const { return m_toasted; }

private:
    QString m_shown;
    bool m_toasted = false;
};

/// The six case forms of one word from the morphology server ("POST /api/analyze"), with the
/// built-in pronoun table standing in when the server fails. One instance for the process.
class DeclensionService {
public:
    static inline const QString logTag = QStringLiteral("DeclensionService");
    /// The whole call, the HTTP client's own retries included.
    static constexpr qint64 requestLimitMs = 10000;
    static constexpr int maxWordLength = 50;
    static constexpr int loggedBodyChars = 500;

    static DeclensionService &_instance();
    /// The morphology server's origin (the same setting as MorphologyService's).
    static QString baseUrl();

    /// The analysis of the sanitised word. Throws DeclensionError: input errors at once (no
    /// request, no toast); server failures after an error toast, unless the pronoun table knows the
    /// word, which then answers instead.
    QCoro::Task<AnalysisData> analyze(QString word);

    static QString _sanitizeWord(const QString &text);
    /// Throws DeclensionError with the text the user sees.
    static void _validateInput(const QString &text);
    static QString _truncate(const QString &text);
    static QString _truncate(const QByteArray &body);
    static std::optional<AnalysisData> _tryLocalPronounData(const QString &word);

private:
    explicit DeclensionService(HttpUtils *client);
    /// What an answer means; throws DeclensionError (or a decoding error) for a failed call.
    static AnalysisData _readAnswer(HttpResponse<Json> &answer, const QString &word);
    static AnalysisData _readSuccess(HttpResponse<Json> &answer);
    static AnalysisData _readFailure(HttpResponse<Json> &answer, const QString &word);

    HttpUtils *m_client;
};
