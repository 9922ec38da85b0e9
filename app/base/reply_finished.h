#pragma once

#include <QNetworkReply>
#include <QObject>

#include <coroutine>
#include <memory>

/// `co_await replyFinished(reply)`: resumes once the reply has finished (at once when it already
/// has). Ours rather than QCoro's network awaiter, so that nothing links QCoro's network library.
/// The coroutine resumes inside the reply's finished signal, as before; a reply destroyed
/// unfinished never resumes it, so callers keep the reply until it finishes.
class ReplyFinished {
public:
    explicit ReplyFinished(QNetworkReply *reply) : m_reply(reply) {}

    bool await_ready() const { return !m_reply || m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [waiter, connection] {
            QObject::disconnect(*connection);
            waiter.resume();
        });
    }
    void await_resume() const noexcept {}

private:
    QNetworkReply *m_reply;
};

inline ReplyFinished replyFinished(QNetworkReply *reply)
{
    return ReplyFinished(reply);
}
