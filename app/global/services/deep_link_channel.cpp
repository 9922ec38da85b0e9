/*
 * Carries links between two processes of the application over a local socket, one link per line.
 * The sending side, handOver, blocks with time limits and needs no event loop; the receiving side
 * works through signals, from listen to _accept to _read, which emits linkReceived. Both sides
 * find each other by the name that serverName derives. Limits on line length and link count are
 * kept per connection, and breaking one drops that connection alone.
 */
#include "global/services/deep_link_channel.h"

#include "framework/app_paths.h"
#include "utils/log_utils.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QString kDeepLinkChannelTag = QStringLiteral("DeepLinkChannel");
const char *const kTakenProperty = "zorvikLinksTaken";
} // namespace

DeepLinkChannel::DeepLinkChannel(QObject *parent) : QObject(parent) {}

DeepLinkChannel::~DeepLinkChannel() = default;

QString DeepLinkChannel::serverName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    // The data folder is part of the key, so instances with different folders get separate
    // channels.
    const QByteArray key = (user + QLatin1Char('\n') + fw::AppPaths::root()).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("zorvik-links-") + QString::fromLatin1(digest);
}

bool DeepLinkChannel::handOver(const QStringList &links, const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(handOverLimitMs))
        return false;
    for (const QString &link : links) {
        QByteArray line = link.toUtf8();
        // A newline inside a link would reach the other side as two links.
        line.replace('\n', ' ');
        socket.write(line + '\n');
    }
    // The wait also returns false when nothing is left to write, so an empty buffer counts as
    // sent.
    const bool sent = socket.waitForBytesWritten(handOverLimitMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(handOverLimitMs);
    return sent;
}

bool DeepLinkChannel::listen(const QString &name)
{
    // A second call succeeds without looking at the name it was given.
    if (isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] { _accept(); });
    }
    // Listening replaces the socket path whatever is there, so ask first whether someone answers.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200)) {
            LogUtils::printLog(kDeepLinkChannelTag, QStringLiteral("已有实例在接收链接: ") + name,
                QStringLiteral("inUse"), LogLevel::warn);
            probe.abort();
            return false;
        }
    }
    // Nobody answers: whatever is at the path is what a crashed instance left behind.
    QLocalServer::removeServer(name);
    if (m_server->listen(name))
        return true;
    LogUtils::printLog(kDeepLinkChannelTag, QStringLiteral("无法监听链接通道: ") + m_server->errorString(),
        QStringLiteral("listen"), LogLevel::warn);
    return false;
}

bool DeepLinkChannel::isListening() const
{
    return m_server && m_server->isListening();
}

void DeepLinkChannel::_accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Data may have arrived before readyRead was connected, and no further signal would
        // announce it.
        _read(socket);
    }
}

void DeepLinkChannel::_read(QLocalSocket *socket)
{
    try {
        // _read runs once per arrival of data, so the count has to live on the socket to hold for
        // the whole connection.
        int taken = socket->property(kTakenProperty).toInt();
        while (socket->canReadLine()) {
            // Leaves room for 4096 bytes and a two-byte line ending. A line that doesn't fit comes
            // back without its newline, which the next test detects.
            const QByteArray raw = socket->readLine(maxLineBytes + 2);
            if (!raw.endsWith('\n')) {
                LogUtils::printLog(kDeepLinkChannelTag, QStringLiteral("链接过长，断开连接"), QStringLiteral("tooLong"),
                    LogLevel::warn);
                socket->abort();
                return;
            }
            const QByteArray line = raw.trimmed();
            if (line.isEmpty())
                continue;
            // The eighth link is still emitted; the ninth raises the count to 9 and ends the
            // connection. Blank lines were skipped above and don't count.
            if (++taken > maxLinksPerConnection) {
                LogUtils::printLog(kDeepLinkChannelTag, QStringLiteral("链接过多，断开连接"), QStringLiteral("tooMany"),
                    LogLevel::warn);
                socket->abort();
                return;
            }
            socket->setProperty(kTakenProperty, taken);
            Q_EMIT linkReceived(QString::fromUtf8(line));
        }
        // What remains is a line without its end; past the limit it is dropped rather than
        // buffered further.
        if (socket->bytesAvailable() > maxLineBytes) {
            LogUtils::printLog(
                kDeepLinkChannelTag, QStringLiteral("链接过长，断开连接"), QStringLiteral("tooLong"), LogLevel::warn);
            socket->abort();
        }
    } catch (...) {
        LogUtils::printLog(
            kDeepLinkChannelTag, QStringLiteral("读取链接失败"), QStringLiteral("read"), LogLevel::error);
        socket->abort();
    }
}
