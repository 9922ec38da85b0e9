/*
 * Carries links between instances of the app over a Unix-domain socket. A later start calls
 * `handOver`, which connects, writes one line per link and closes. The listening instance wakes
 * through socket notifiers: `_accept` wraps each new socket in a `Connection`, and `_read` gathers
 * bytes there, cuts them at newlines and emits `linkReceived`. Both ends meet only if `serverName`
 * and `socketPath` give them the same path.
 */
#include "global/services/deep_link_channel.h"

#include "framework/app_paths.h"
#include "utils/log_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QString kDeepLinkChannelTag = QStringLiteral("DeepLinkChannel");

// Reads `errno`, so call it before any other system call can overwrite the failing one's code.
QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// The address of `path`; false when it does not fit.
bool addressOf(const QString &path, sockaddr_un &address)
{
    // The size test uses `>=` to leave one byte for the closing zero, which the cleared struct
    // already holds: in a 108-byte `sun_path`, 107 bytes fit and 108 do not.
    const QByteArray bytes = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

/// A connected socket to `path` (blocking, sends time out after `limitMs`), or -1.
int connectTo(const QString &path, int limitMs)
{
    sockaddr_un address;
    if (!addressOf(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Splits milliseconds into seconds and microseconds: 200 becomes {0, 200000}, 1000 becomes {1,
    // 0}.
    const timeval limit{ limitMs / 1000, (limitMs % 1000) * 1000 };
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    int rc;
    do
        rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

/// One sender: its socket, what it sent so far of an unfinished line, and how many links it gave.
class DeepLinkChannel::Connection : public QObject {
public:
    // `fd` is declared before `notifier`, so it is set when the notifier is built on it. The
    // object owns the descriptor from here on.
    Connection(int fd, QObject *parent) : QObject(parent), fd(fd), notifier(fd, QSocketNotifier::Read, this) {}
    ~Connection() override
    {
        // Off the event loop before the number can be handed to another socket.
        notifier.setEnabled(false);
        ::close(fd);
    }

    const int fd;
    QSocketNotifier notifier;
    QByteArray pending;
    int taken = 0;
};

DeepLinkChannel::DeepLinkChannel(QObject *parent) : QObject(parent) {}

DeepLinkChannel::~DeepLinkChannel()
{
    // An instance that never listened must not unlink the path, since the file there may belong to
    // the one that does.
    if (m_fd < 0)
        return;
    // The notifier goes before its descriptor is closed, so it never watches a closed number.
    delete m_notifier;
    ::close(m_fd);
    ::unlink(QFile::encodeName(m_path).constData());
}

QString DeepLinkChannel::serverName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    // The same user and data folder give the same name in every process. The 16 hex digits keep it
    // at 29 characters, which helps the path fit a socket address.
    const QByteArray key = (user + QLatin1Char('\n') + fw::AppPaths::root()).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("zorvik-links-") + QString::fromLatin1(digest);
}

QString DeepLinkChannel::socketPath(const QString &name)
{
    // An absolute name is used as the path itself, outside the temporary folder.
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name;
}

// True means the socket took all the bytes, not that the receiver has acted on them. With no links
// it only tells whether an instance answers.
bool DeepLinkChannel::handOver(const QStringList &links, const QString &name)
{
    const int fd = connectTo(socketPath(name), handOverLimitMs);
    if (fd < 0)
        return false;
    QByteArray lines;
    for (const QString &link : links) {
        QByteArray line = link.toUtf8();
        // A newline inside a link would split it in two at the receiver.
        line.replace('\n', ' ');
        lines += line + '\n';
    }
    qsizetype sent = 0;
    while (sent < lines.size()) {
        // `MSG_NOSIGNAL` turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process. A timed-out send also ends the loop, and the result is false.
        const ssize_t n = ::send(fd, lines.constData() + sent, size_t(lines.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += n;
    }
    ::close(fd);
    return sent == lines.size();
}

bool DeepLinkChannel::listen(const QString &name)
{
    // A second call keeps the current socket, whatever `name` it passes.
    if (isListening())
        return true;
    const QString path = socketPath(name);
    sockaddr_un address;
    if (!addressOf(path, address)) {
        LogUtils::printLog(kDeepLinkChannelTag, QStringLiteral("无法监听链接通道: 路径过长 ") + path,
            QStringLiteral("listen"), LogLevel::warn);
        return false;
    }
    // Binding needs the path free, so ask first whether someone answers on it.
    if (const int probe = connectTo(path, 200); probe >= 0) {
        ::close(probe);
        LogUtils::printLog(kDeepLinkChannelTag, QStringLiteral("已有实例在接收链接: ") + name, QStringLiteral("inUse"),
            LogLevel::warn);
        return false;
    }
    // Nobody answers: whatever is at the path is what a crashed instance left behind.
    ::unlink(address.sun_path);
    // Non-blocking, because `_accept` loops until no connection is waiting and would otherwise
    // freeze the event loop.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Nobody can connect between bind and listen, so the mode is the user's before anyone can.
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0
        && ::chmod(address.sun_path, S_IRWXU) == 0 && ::listen(fd, 50) == 0;
    if (!ok) {
        LogUtils::printLog(kDeepLinkChannelTag, QStringLiteral("无法监听链接通道: ") + lastError(),
            QStringLiteral("listen"), LogLevel::warn);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(address.sun_path);
        }
        return false;
    }
    // Set only once every step has succeeded, so `isListening` and the destructor never see a
    // half-open channel.
    m_fd = fd;
    m_path = path;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { _accept(); });
    return true;
}

bool DeepLinkChannel::isListening() const
{
    return m_fd >= 0;
}

void DeepLinkChannel::_accept()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        auto *connection = new Connection(fd, this);
        connect(&connection->notifier, &QSocketNotifier::activated, this, [this, connection] { _read(connection); });
        // Reads at once what the sender may already have written.
        _read(connection);
    }
}

void DeepLinkChannel::_drop(Connection *connection)
{
    connection->notifier.setEnabled(false);
    // Deletion is deferred because `_read` may be running from this connection's own notifier
    // signal.
    connection->deleteLater();
}

void DeepLinkChannel::_read(Connection *connection)
{
    try {
        bool ended = false;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(connection->fd, buffer, sizeof(buffer));
            if (n > 0) {
                connection->pending.append(buffer, n);
                // More than a line's worth waiting is cut off below; no need to read on.
                if (connection->pending.size() > maxLineBytes * 2)
                    break;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // End of stream or a real error ends the connection; EAGAIN only means nothing more
            // has arrived yet.
            ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        QByteArray &pending = connection->pending;
        qsizetype from = 0;
        // With "a\nb" pending, "a" is emitted, `from` becomes 2, and "b" stays for the next read.
        for (qsizetype end; (end = pending.indexOf('\n', from)) >= 0; from = end + 1) {
            if (end - from > maxLineBytes) {
                LogUtils::printLog(kDeepLinkChannelTag, QStringLiteral("链接过长，断开连接"), QStringLiteral("tooLong"),
                    LogLevel::warn);
                _drop(connection);
                return;
            }
            const QByteArray line = pending.mid(from, end - from).trimmed();
            if (line.isEmpty())
                continue;
            // Blank lines were skipped above and do not count. The ninth link drops the
            // connection; the eight before it have already been emitted.
            if (++connection->taken > maxLinksPerConnection) {
                LogUtils::printLog(kDeepLinkChannelTag, QStringLiteral("链接过多，断开连接"), QStringLiteral("tooMany"),
                    LogLevel::warn);
                _drop(connection);
                return;
            }
            Q_EMIT linkReceived(QString::fromUtf8(line));
        }
        pending.remove(0, from);
        // Limits a line whose newline has not come, so a sender cannot grow the buffer without
        // end.
        if (pending.size() > maxLineBytes) {
            LogUtils::printLog(
                kDeepLinkChannelTag, QStringLiteral("链接过长，断开连接"), QStringLiteral("tooLong"), LogLevel::warn);
            _drop(connection);
            return;
        }
        // Text left without a closing newline is discarded here; `handOver` ends every link with
        // one.
        if (ended)
            _drop(connection);
    } catch (...) {
        LogUtils::printLog(
            kDeepLinkChannelTag, QStringLiteral("读取链接失败"), QStringLiteral("read"), LogLevel::error);
        _drop(connection);
    }
}
