/*
 * Decides whether a stream address may be handed to a player, and names the first reason against
 * it. refusal() tests the length, then the scheme and host, then passes the host to isLocalHost(),
 * which compares names by their spelling and IP literals by their ranges. One process-wide flag,
 * false at the start, decides whether loopback hosts pass.
 */
#include "modules/radio/services/radio_stream_guard.h"

#include "framework/platform/stream_player.h"

#include <QHostAddress>
#include <QUrl>

#include <atomic>

namespace {

// Atomic, so the flag can be read on one thread while another sets it.
std::atomic<bool> &loopbackStreamsFlag()
{
    static std::atomic<bool> allowed{ false };
    return allowed;
}

bool inGuardRange(const QHostAddress &address, const char *subnet)
{
    return address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(subnet)));
}

bool isLoopbackAddress(const QHostAddress &address)
{
    return address.isLoopback();
}

/// Local, link-local, private, shared (carrier NAT), benchmark, multicast or unspecified.
bool isNonPublicAddress(const QHostAddress &address)
{
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        static const char *const ranges[] = { "0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "169.254.0.0/16",
            "172.16.0.0/12", "192.0.0.0/24", "192.168.0.0/16", "198.18.0.0/15", "224.0.0.0/3" };
        for (const char *range : ranges)
            if (inGuardRange(address, range))
                return true;
        return false;
    }
    static const char *const ranges[] = { "::/128", "fc00::/7", "fe80::/10", "fec0::/10", "ff00::/8" };
    for (const char *range : ranges)
        if (inGuardRange(address, range))
            return true;
    return false;
}

} // namespace

void RadioStreamGuard::allowLoopbackForTests(bool allowed)
{
    loopbackStreamsFlag() = allowed;
}

bool RadioStreamGuard::loopbackAllowed()
{
    return loopbackStreamsFlag();
}

bool RadioStreamGuard::isLocalHost(const QString &host)
{
    QString name = host.toLower();
    // "localhost." and "[::1]" name the same hosts as "localhost" and "::1"; the dot and brackets
    // must go before the comparisons and setAddress() below.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    const bool loopbackName = name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost"));
    if (loopbackName)
        return !loopbackAllowed();
    QHostAddress address;
    // Not an IP literal, so only the name can tell; an empty host counts as local.
    if (!address.setAddress(name))
        return name.isEmpty() || name.endsWith(QLatin1String(".local")) || name.endsWith(QLatin1String(".internal"));
    // "::ffff:10.0.0.1" reaches the IPv4 host it names.
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped && address.protocol() == QAbstractSocket::IPv6Protocol)
        address = QHostAddress(v4);
    if (isLoopbackAddress(address))
        return !loopbackAllowed();
    return isNonPublicAddress(address);
}

QString RadioStreamGuard::refusal(const QString &address)
{
    // Tested before parsing, so an oversized text never reaches QUrl.
    if (address.size() > maxAddressChars)
        return QStringLiteral("地址过长（%1 个字符）").arg(address.size());
    const QUrl url(address);
    if (!fw::StreamPlayer::acceptsAddress(url))
        return QStringLiteral("不是HTTP(S)地址");
    if (isLocalHost(url.host()))
        return QStringLiteral("本机或内网地址");
    return {};
}
