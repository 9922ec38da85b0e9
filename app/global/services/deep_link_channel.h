#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

/// The road of links to the running application: one local socket per user and data folder. The
/// first instance listens; a later one started with links hands them over and ends. Each link is
/// one UTF-8 line.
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

    /// Sends `links` to a running instance; false when none answers. Blocks at most about a second.
    static bool handOver(const QStringList &links, const QString &name = serverName());

    /// Starts listening; false while another instance answers on the name. A socket file left by a
    /// crashed instance is replaced.
    bool listen(const QString &name = serverName());
    bool isListening() const;

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    void _accept();
    void _read(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
};
