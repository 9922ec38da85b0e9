/*
 * Checks how links travel from one process to a running instance over a local socket, with sender
 * and listener both living in this test process. The static handOver connects by a name that
 * depends on the data folder and writes one link per line, and a listening DeepLinkChannel emits
 * linkReceived for the lines it accepts. Delivery is asynchronous, so tests wait on a received
 * list or a log line before they check results. The last test goes through DeepLinkService, which
 * owns such a channel and turns a link into navigation.
 */
#include "config/routes.h"
#include "global/services/deep_link_channel.h"
#include "global/services/deep_link_service.h"
#include "links_fixture.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

using testsupport::waitUntil;

namespace {

class DeepLinkChannelTest : public LinksFixture {};

TEST_F(DeepLinkChannelTest, NameFollowsTheDataFolder)
{
    const QString first = DeepLinkChannel::serverName();
    EXPECT_TRUE(first.startsWith(QStringLiteral("zorvik-links-")));
    // Listener and sender each work out the name on their own, so it must stay the same between
    // calls or they would never meet.
    EXPECT_EQ(DeepLinkChannel::serverName(), first);
    testenv::freshZorvikHome();
    EXPECT_NE(DeepLinkChannel::serverName(), first);
}

TEST_F(DeepLinkChannelTest, HandOverWithoutARunningInstanceFails)
{
    EXPECT_FALSE(DeepLinkChannel::handOver({QStringLiteral("zorvik://dictionary?q=a")}));
}

TEST_F(DeepLinkChannelTest, LinksReachTheListeningInstanceInOrder)
{
    DeepLinkChannel channel;
    ASSERT_TRUE(channel.listen());
    QStringList received;
    QObject::connect(&channel, &DeepLinkChannel::linkReceived, &channel,
                     [&received](const QString &link) { received << link; });
    // The second link has another scheme and must arrive too: the channel passes lines on
    // unfiltered and leaves judging them to its receiver.
    const QStringList links{QStringLiteral("zorvik://dictionary?q=%E4%BD%A0"), QStringLiteral("reroror://invite/X")};
    ASSERT_TRUE(DeepLinkChannel::handOver(links));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, links);

    // A second listener on the same name does not take over from a live one.
    DeepLinkChannel second;
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(channel.isListening());
}

TEST_F(DeepLinkChannelTest, OversizedOrFloodingSendersAreCutOff)
{
    DeepLinkChannel channel;
    ASSERT_TRUE(channel.listen());
    QStringList received;
    QObject::connect(&channel, &DeepLinkChannel::linkReceived, &channel,
                     [&received](const QString &link) { received << link; });

    LogCapture log(QStringLiteral("DeepLinkChannel"));
    // The prefix alone is 22 bytes, so the line is 22 bytes over maxLineBytes even before its
    // newline.
    const QString huge = QStringLiteral("zorvik://dictionary?q=") + QString(DeepLinkChannel::maxLineBytes, QLatin1Char('a'));
    // True here means only that the sender delivered its bytes; the listener still drops the link.
    ASSERT_TRUE(DeepLinkChannel::handOver({huge}));
    // Waiting for the log line first gives the emptiness check meaning, since the list is also
    // empty before the data has been read.
    ASSERT_TRUE(waitUntil([&] { return log.countStartingWith(QStringLiteral("链接过长")) == 1; }));
    EXPECT_TRUE(received.isEmpty());

    QStringList many;
    for (int i = 0; i < DeepLinkChannel::maxLinksPerConnection + 5; ++i)
        many << QStringLiteral("zorvik://dictionary?q=%1").arg(i);
    ASSERT_TRUE(DeepLinkChannel::handOver(many));
    ASSERT_TRUE(waitUntil([&] { return log.countStartingWith(QStringLiteral("链接过多")) == 1; }));
    // Links up to the limit are kept in order and the five beyond it are dropped.
    EXPECT_EQ(received, many.mid(0, DeepLinkChannel::maxLinksPerConnection));

    // Garbage bytes are no crash; the channel still serves the next sender.
    QLocalSocket raw;
    raw.connectToServer(DeepLinkChannel::serverName());
    ASSERT_TRUE(raw.waitForConnected(1000));
    // The explicit length is needed because the third byte is NUL; without it QByteArray would
    // stop after two bytes and send no newline.
    raw.write(QByteArray("\xff\xfe\x00\x01\n\n", 6));
    raw.flush();
    raw.disconnectFromServer();
    received.clear();
    ASSERT_TRUE(DeepLinkChannel::handOver({QStringLiteral("zorvik://dictionary?q=ok")}));
    // Looks for the link itself instead of counting, so the result doesn't depend on whether the
    // garbage line was emitted as well.
    ASSERT_TRUE(waitUntil([&] { return received.contains(QStringLiteral("zorvik://dictionary?q=ok")); }));
}

TEST_F(DeepLinkChannelTest, StaleSocketFileIsReplaced)
{
    // What a crashed instance leaves: the socket path exists, nobody answers on it.
    QFile stale(QDir::tempPath() + QLatin1Char('/') + DeepLinkChannel::serverName());
    // Opening for writing creates an empty ordinary file at the socket's path, which blocks a
    // plain bind but accepts no connection.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    DeepLinkChannel channel;
    ASSERT_TRUE(channel.listen());
    QStringList received;
    QObject::connect(&channel, &DeepLinkChannel::linkReceived, &channel,
                     [&received](const QString &link) { received << link; });
    ASSERT_TRUE(DeepLinkChannel::handOver({QStringLiteral("zorvik://x")}));
    EXPECT_TRUE(waitUntil([&] { return received.size() == 1; }));
}

// Instances of other versions listen and send with Qt's local sockets: both ways still meet.
TEST_F(DeepLinkChannelTest, QtLocalSocketsOfOtherVersionsMeetTheChannel)
{
    {
        // The inner scope matters: this server must be destroyed and release the name before the
        // channel below can listen on it.
        QLocalServer older;
        older.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(older.listen(DeepLinkChannel::serverName())) << older.errorString().toStdString();
        EXPECT_EQ(older.fullServerName(), DeepLinkChannel::socketPath());
        DeepLinkChannel channel;
        EXPECT_FALSE(channel.listen()) << "took the name from a live instance";
        QByteArray got;
        QObject::connect(&older, &QLocalServer::newConnection, &older, [&older, &got] {
            QLocalSocket *socket = older.nextPendingConnection();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &got] { got += socket->readAll(); });
        });
        const QStringList links{ QStringLiteral("zorvik://dictionary?q=%E4%BD%A0"), QStringLiteral("zorvik://a\nb") };
        ASSERT_TRUE(DeepLinkChannel::handOver(links));
        // Two newlines, not three: a newline inside a link would split it in two on the wire, so
        // "a\nb" is sent as "a b".
        ASSERT_TRUE(waitUntil([&] { return got.count('\n') == 2; }));
        EXPECT_EQ(got, QByteArray("zorvik://dictionary?q=%E4%BD%A0\nzorvik://a b\n"));
    }

    DeepLinkChannel channel;
    ASSERT_TRUE(channel.listen());
    QStringList received;
    QObject::connect(&channel, &DeepLinkChannel::linkReceived, &channel,
                     [&received](const QString &link) { received << link; });
    // Written in two pieces, the line split across them, then the sender goes. The first piece is
    // read by the time another sender's link arrives behind it.
    QLocalSocket newer;
    newer.connectToServer(DeepLinkChannel::serverName());
    ASSERT_TRUE(newer.waitForConnected(1000));
    newer.write("zorvik://dic");
    // waitForBytesWritten returns false when nothing is left to write, so an empty write buffer
    // also counts as sent.
    ASSERT_TRUE(newer.waitForBytesWritten(1000) || newer.bytesToWrite() == 0);
    ASSERT_TRUE(DeepLinkChannel::handOver({ QStringLiteral("zorvik://first") }));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received, QStringList{ QStringLiteral("zorvik://first") }) << "half a line taken as a link";
    newer.write("tionary?q=b\r\n\nzorvik://x\n");
    newer.flush();
    newer.disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, (QStringList{ QStringLiteral("zorvik://first"), QStringLiteral("zorvik://dictionary?q=b"),
                            QStringLiteral("zorvik://x") }));
}

TEST_F(DeepLinkChannelTest, TheSocketIsTheUsersAloneAndGoesWithTheChannel)
{
    const QString path = DeepLinkChannel::socketPath();
    {
        DeepLinkChannel channel;
        ASSERT_TRUE(channel.listen());
        const QFileInfo socket(path);
        ASSERT_TRUE(socket.exists()) << path.toStdString();
        // The mask picks out read and write for group and others, and none of those bits may be
        // set.
        EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
        EXPECT_TRUE(socket.permissions() & QFile::WriteOwner);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(DeepLinkChannel::handOver({ QStringLiteral("zorvik://x") }));
}

TEST_F(DeepLinkChannelTest, LinkGivenWhileTheAppRunsIsHandled)
{
    auto &service = fw::Container::instance().put<DeepLinkService>(std::make_unique<DeepLinkService>());
    showOnly(Routes::home);
    // The service's channel is looked at only after the manual clock has passed its start delay.
    advance(DeepLinkService::initDelayMs);
    ASSERT_NE(service.channel(), nullptr);
    ASSERT_TRUE(service.channel()->isListening());

    LogCapture log(QStringLiteral("DeepLinkService"));
    ASSERT_TRUE(DeepLinkChannel::handOver({QStringLiteral("zorvik://dictionary?q=%E4%BD%A0%E5%A5%BD")}));
    ASSERT_TRUE(waitUntil([&] { return service.pendingLink().has_value(); }));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("收到深度链接: zorvik://dictionary?q=%E4%BD%A0%E5%A5%BD")));
    advance(700);
    EXPECT_EQ(nav().currentRoute(), Routes::dictionary);
    // The log keeps the link percent-encoded, while the page argument is decoded:
    // %E4%BD%A0%E5%A5%BD becomes 你好.
    EXPECT_EQ(searchWord(), QStringLiteral("你好"));

    // A WeChat callback arriving this way is left alone.
    service.clearPendingLink();
    ASSERT_TRUE(DeepLinkChannel::handOver({QStringLiteral("weixin://oauth?code=1")}));
    // The log line shows that the link was processed; checking pendingLink straight after handOver
    // could pass merely because nothing had arrived yet.
    ASSERT_TRUE(waitUntil([&] { return log.countStartingWith(QStringLiteral("检测到微信回调链接，跳过处理: ")) == 1; }));
    EXPECT_FALSE(service.pendingLink().has_value());
}

} // namespace
