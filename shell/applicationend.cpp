#include "shell/applicationend.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace shell {

namespace {
bool g_endRequested = false;

int g_signalPipe[2] = {-1, -1};
std::function<void()> g_cleanUp;

extern "C" void onTerminationSignal(int signo)
{
    // Only async-signal-safe calls here. The next signal takes the default
    // action, in case the event loop never gets to run again.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signo, &dfl, nullptr);
    const char byte = char(signo);
    const int saved = errno;
    (void)!::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

void endOnSignal(int fd)
{
    char buf[16];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
    if (g_cleanUp) {
        try {
            g_cleanUp();
        } catch (...) {
            // Ending anyway: the server rolls back what a closed attachment left.
        }
    }
    requestApplicationEnd();
    // Leaves every running event loop, a modal dialog's (the login) as well;
    // one started later returns at once.
    QCoreApplication::exit(0);
}

bool makeSignalPipe()
{
    if (g_signalPipe[0] >= 0)
        return true;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return false;
    }
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [](QSocketDescriptor fd) { endOnSignal(int(fd)); });
    return true;
}

} // namespace

void requestApplicationEnd()
{
    if (g_endRequested)
        return;
    g_endRequested = true;
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool applicationEndRequested()
{
    return g_endRequested;
}

void resetApplicationEnd()
{
    g_endRequested = false;
}

void catchTerminationSignals(std::function<void()> cleanUp)
{
    ::signal(SIGPIPE, SIG_IGN);
    if (!QCoreApplication::instance() || !makeSignalPipe())
        return;
    g_cleanUp = std::move(cleanUp);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signo : {SIGINT, SIGTERM})
        ::sigaction(signo, &action, nullptr);
}

void leaveProgram(int exitCode)
{
    // Every attachment is detached by now (the server keeps nothing of this
    // process). The client library's own shutdown is not run: after an
    // attachment closed by a signal it crashes (in fb_shutdown, whether
    // called here or by the library's exit-time clean-up), and there is
    // nothing left for it to do.
    std::fflush(nullptr);
    ::_exit(exitCode);
}

} // namespace shell
