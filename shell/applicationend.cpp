#include "shell/applicationend.h"

#include "platform/database.h"
#include "platform/dbstoptarget.h"
#include "platform/dialogservice.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace shell {

namespace {
bool g_endRequested = false;

// How far the program got after a termination signal.
enum class Phase { Running, Signalled, CleanedUp };
std::atomic<Phase> g_phase{Phase::Running};
std::function<void()> g_cleanUp;

sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// In the event loop, whichever is running: the statement that was running
// has failed by now (its error is not shown) and its transaction is rolled
// back.
void endOnSignal()
{
    if (g_cleanUp) {
        try {
            g_cleanUp();
        } catch (...) {
            // Ending anyway: the server rolls back what a closed attachment left.
        }
    }
    g_phase = Phase::CleanedUp;
    requestApplicationEnd();
    // Leaves every running event loop, a modal dialog's (the login) as well;
    // one started later returns at once.
    QCoreApplication::exit(0);
}

// Past the deadline, or at a second signal: at once, with exit code 0 only
// when the clean-up was done (the server holds nothing of the program).
[[noreturn]] void endAtOnce()
{
    std::_Exit(g_phase == Phase::CleanedUp ? 0 : 1);
}

// After the first signal, in a thread of its own: every call into the
// database client library that ending needs. The statement running is
// cancelled; one that only reaches the server after this finds nothing to
// cancel, but nothing new starts meanwhile, and the link is cut when the
// clean-up has not come within kServerAnswerTime.
void stopWorkInTime(std::chrono::steady_clock::time_point signalled)
{
    db::StopTarget::stop(false);
    std::this_thread::sleep_until(signalled + std::chrono::milliseconds(kServerAnswerTime));
    if (g_phase != Phase::CleanedUp)
        db::StopTarget::stop(true);
}

// The watcher thread: waits for the first signal, then sees the program to
// its end. It never calls the client library itself, so the deadline holds
// even when a call there does not return.
void watchSignals()
{
    const sigset_t set = terminationSignals();
    int signo = 0;
    while (::sigwait(&set, &signo) != 0) {
    }
    using namespace std::chrono;
    const auto start = steady_clock::now();
    g_phase = Phase::Signalled;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &endOnSignal, Qt::QueuedConnection);
    std::thread(stopWorkInTime, start).detach();

    for (;;) {
        if (steady_clock::now() - start >= milliseconds(kGiveUpTime))
            endAtOnce();
        const timespec tick{0, 50 * 1000 * 1000};
        if (::sigtimedwait(&set, nullptr, &tick) > 0)
            endAtOnce();
    }
}

class QuietAfterSignal : public dialogs::DialogService {
public:
    explicit QuietAfterSignal(std::unique_ptr<dialogs::DialogService> shown) : m_shown(std::move(shown)) {}
    dialogs::Button message(const dialogs::MessageRequest &request) override
    {
        return terminationSignalled() ? request.escapeButton : m_shown->message(request);
    }
    QString openFileName(const dialogs::FileRequest &request) override
    {
        return terminationSignalled() ? QString() : m_shown->openFileName(request);
    }
    QString saveFileName(const dialogs::FileRequest &request) override
    {
        return terminationSignalled() ? QString() : m_shown->saveFileName(request);
    }

private:
    std::unique_ptr<dialogs::DialogService> m_shown;
};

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

void blockTerminationSignals()
{
    ::signal(SIGPIPE, SIG_IGN);
    const sigset_t set = terminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void catchTerminationSignals(std::function<void()> cleanUp)
{
    g_cleanUp = std::move(cleanUp);
    std::thread(watchSignals).detach();
}

bool terminationSignalled()
{
    return g_phase != Phase::Running;
}

std::unique_ptr<dialogs::DialogService> quietAfterSignal(std::unique_ptr<dialogs::DialogService> service)
{
    return std::make_unique<QuietAfterSignal>(std::move(service));
}

SignalStopsWork::SignalStopsWork(db::Connection &connection) : m_target(std::make_unique<db::StopTarget>(connection))
{
}

SignalStopsWork::~SignalStopsWork() = default;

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
