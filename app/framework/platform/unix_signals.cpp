/*
 * The handler sends the signal number as one byte through a socket pair, and a notifier on the
 * other end reads it in the event loop, where emitting a Qt signal is allowed.
 */
#include "framework/platform/unix_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace fw {

namespace {
int g_fds[2] = {-1, -1};

void onSignal(int sig)
{
    // Only async-signal-safe calls may run here, hence a bare write; SIGTERM travels as the byte
    // 15.
    const char c = char(sig);
    [[maybe_unused]] auto n = ::write(g_fds[0], &c, 1);
}
} // namespace

UnixSignalWatcher::UnixSignalWatcher(QObject *parent) : QObject(parent)
{
    // The pair outlives the watcher, so a later one reuses it; if creating it fails, no handler is
    // installed.
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalWatcher::readSignal);
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

UnixSignalWatcher::~UnixSignalWatcher()
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void UnixSignalWatcher::readSignal()
{
    char c = 0;
    if (::read(g_fds[1], &c, 1) == 1)
        Q_EMIT terminationRequested(int(c));
}

} // namespace fw
