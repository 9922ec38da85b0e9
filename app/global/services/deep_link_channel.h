#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QSocketNotifier;

/// The road of links to the running application: one local socket per user and data folder. The
/// first instance listens; a later one started with links hands them over and ends. Each link is
/// one UTF-8 line.
///
/// A plain Unix-domain socket at the temporary folder's path of the name, the path and the lines
/// that Qt's local sockets use (so instances of other versions still reach each other), but on a
/// socket notifier: listening at start does not load Qt Network.
class DeepLinkChannel : public QObject {
    Q_OBJECT
public:
    /// Longer lines are no link of ours: the connection is dropped.
    static constexpr int maxLineBytes = 4096;
    /// Links taken from one connection; the rest are dropped.
    static constexpr int maxLinksPerConnection = 8;
    static constexpr int handOverLimitMs = 1000;

    explicit DeepLinkChannel(QObject *parent = nullptr);
    ~DeepLinkChannel() override;

    /// "zorvik-links-" and a digest of the user and the data folder (ZORVIK_HOME).
    static QString serverName();
    /// The socket's file: the name in the temporary folder.
    static QString socketPath(const QString &name = serverName());

    /// Sends `links` to a running instance; false when none answers. Blocks at most about a second.
    static bool handOver(const QStringList &links, const QString &name = serverName());

    /// Starts listening; false while another instance answers on the name. A socket file left by a
    /// crashed instance is replaced. The socket is the user's alone.
    bool listen(const QString &name = serverName());
    bool isListening() const;

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    class Connection;

    void _accept();
    void _read(Connection *connection);
    void _drop(Connection *connection);

    int m_fd = -1;
    QString m_path;
    QSocketNotifier *m_notifier = nullptr;
};
