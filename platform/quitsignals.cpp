/*
 * Turns the quit signals into bytes on a socket pair: the handler writes one byte to one end, and
 * the other end stays readable until Clear drains it. Install must run first; until it succeeds,
 * Pending reports nothing and Descriptor gives -1. An Install after a successful one does nothing.
 */
#include "quitsignals.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the signal handler, [1] is read by whoever waits.
int fds[2] = {-1, -1};

void onQuitSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fds[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

void QuitSignals::Install()
{
    if (fds[1] >= 0)
        return;
    // Non-blocking, so the handler never stalls on a full socket and Clear's read loop stops once
    // the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        fds[0] = fds[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction inherited = {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

int QuitSignals::Descriptor()
{
    return fds[1];
}

bool QuitSignals::Pending(int timeoutMs)
{
    if (fds[1] < 0)
        return false;
    pollfd fd = {fds[1], POLLIN, 0};
    return ::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN) != 0;
}

void QuitSignals::Clear()
{
    if (fds[1] < 0)
        return;
    char buffer[16];
    while (::read(fds[1], buffer, sizeof buffer) > 0) {
    }
}
