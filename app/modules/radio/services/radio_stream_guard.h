#pragma once

#include <QString>

/// Which stream addresses that came from the directory (its search, its by-name answer, the kept
/// store of resolved addresses) may reach a player. The directory is outside input: an entry can
/// name any address, so only http(s) with a host on the public network pass, and an address is
/// never longer than a real one.
class RadioStreamGuard {
public:
    /// Longer addresses are refused (real ones stay under a few hundred characters).
    static constexpr qsizetype maxAddressChars = 2048;

    /// Why `address` must not play, or an empty text when it may: not http(s) with a host, too
    /// long, or a host on this machine, a link-local or a private network (by name or by address
    /// in any of its spellings). Loopback hosts pass while tests allow them.
    static QString refusal(const QString &address);
    /// Whether the host is this machine, link-local, private, shared or unspecified.
    static bool isLocalHost(const QString &host);

    /// Lets loopback stream hosts through (tests only: their stream hosts are loopback fakes).
    static void allowLoopbackForTests(bool allowed);
    static bool loopbackAllowed();
};
