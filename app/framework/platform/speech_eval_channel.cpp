/*
 * Shapes channel errors, passes engine events to the installed handler, and supplies a channel
 * whose calls always fail. Exceptions from a handler end in the log, while those of a call reach
 * whoever awaits its task.
 */
#include "framework/platform/speech_eval_channel.h"

#include "framework/async.h"
#include "framework/log_sink.h"

#include <exception>

namespace fw {

// The base class is initialised first, so its text is built before both strings are moved into the
// members.
SpeechEvalChannelError::SpeechEvalChannelError(QString code, QString message)
    : std::runtime_error((code + QStringLiteral("(") + message + QStringLiteral(")")).toStdString()),
      m_code(std::move(code)), m_message(std::move(message))
{
}

SpeechEvalChannel::SpeechEvalChannel(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
}

void SpeechEvalChannel::deliver(const QString &method, const QVariantMap &arguments)
{
    if (!m_handler)
        return;
    // Copied first: a handler may install another handler while it runs.
    const IncomingHandler handler = m_handler;
    try {
        handler(method, arguments);
    } catch (...) {
        taggedLog(QStringLiteral("SpeechEvalChannel"),
            QStringLiteral("事件处理失败: ") + method + QStringLiteral(": ")
                + describeException(std::current_exception()),
            {}, LogSeverity::error);
    }
}

QCoro::Task<QVariant> MissingEngineChannel::invokeMethod(QString method, QVariantMap arguments)
{
    Q_UNUSED(arguments);
    throw SpeechEvalChannelError(QStringLiteral("MissingPluginException"),
        QStringLiteral("No implementation found for method ") + method + QStringLiteral(" on channel ") + name());
    // Never reached, but a co_return makes this function a coroutine, so the exception is stored
    // in the task instead of leaving the call itself.
    co_return QVariant();
}

} // namespace fw
