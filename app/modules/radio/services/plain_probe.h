#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

class QNetworkAccessManager;

/// One bare request on a client of its own (none of the app server's headers, no redirects
/// followed, no cookies), ending at the head of the answer. Its two limits run on fw::Clock:
/// opening (until the request is sent) and waiting for the answer's head.
class PlainProbe : public QObject {
    Q_OBJECT
public:
    enum class Outcome { answered, certificate, socket, protocol, timeout, other };

    struct Result {
        Outcome outcome = Outcome::other;
        std::optional<int> status;
        /// The answer's "content-type", lower case; empty when absent.
        QString contentType;
        /// What went wrong, for the log.
        QString error;
    };

    explicit PlainProbe(QObject *parent = nullptr);
    ~PlainProbe() override;

    QCoro::Task<Result> send(QUrl url, QByteArray method, QString userAgent, qint64 openLimitMs, qint64 answerLimitMs);

    /// The kind of a failed request.
    static Outcome outcomeOf(QNetworkReply::NetworkError error, bool sslErrors);
    static QString outcomeName(Outcome outcome);

private:
    QNetworkAccessManager *m_nam = nullptr;
};
