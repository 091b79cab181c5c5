#pragma once

// "The application is told to end": the request is remembered and the event
// loop quits as soon as it runs, so a window being created can still finish.

#include <functional>
#include <memory>

namespace db {
class Connection;
class StopTarget;
}
namespace dialogs {
class DialogService;
}

namespace shell {

void requestApplicationEnd();
bool applicationEndRequested();
void resetApplicationEnd();   // for tests

// SIGINT and SIGTERM end the program cleanly, also while a statement runs or
// waits for another user's row, and when the server stops answering.
//
// blockTerminationSignals, first thing in main before any thread starts,
// blocks them in every thread, so that no handler (the database client
// installs its own at every attach) ever sees them. catchTerminationSignals,
// once the application object exists, takes them in a thread of its own. On
// the first signal:
//  - nothing more is shown to the user (quietAfterSignal);
//  - the work on the connection a SignalStopsWork names is stopped: the
//    statement running is cancelled on the server, and nothing further
//    starts on the connection (db::Connection::stopWork);
//  - the event loop runs cleanUp (roll back, close the connection), leaves
//    every running event loop, a modal box's as well, and the program ends
//    with exit code 0.
// When the clean-up has not finished within kServerAnswerTime (the server
// does not answer, or goes on computing a query the cancel did not reach),
// the connection's network link is cut; a program still running kGiveUpTime
// after the signal ends at once, with exit code 1 unless the clean-up was
// done. The calls into the database client run in a thread of their own, so
// that deadline holds even when one of them does not return. A second
// signal ends the process at once in the same way (exit code 1 unless the
// clean-up was done), not by the signal's default action.
// Writing to a socket the other side has closed fails with an error instead
// of killing the process with SIGPIPE (set here as well).
void blockTerminationSignals();
void catchTerminationSignals(std::function<void()> cleanUp);

inline constexpr int kServerAnswerTime = 1500;   // milliseconds
inline constexpr int kGiveUpTime = 4000;         // milliseconds

// Whether a termination signal came (any thread may ask).
bool terminationSignalled();

// The dialog service that, once a termination signal came, shows nothing:
// every box answers as if closed, every file dialog as if cancelled.
std::unique_ptr<dialogs::DialogService> quietAfterSignal(std::unique_ptr<dialogs::DialogService> service);

// While it lives, a termination signal stops the work on this connection.
class SignalStopsWork {
public:
    explicit SignalStopsWork(db::Connection &connection);
    ~SignalStopsWork();
    SignalStopsWork(const SignalStopsWork &) = delete;
    SignalStopsWork &operator=(const SignalStopsWork &) = delete;

private:
    std::unique_ptr<db::StopTarget> m_target;
};

// Ends the process after start-up has returned (every connection detached)
// with _exit: no exit-time clean-up of the database client library runs.
[[noreturn]] void leaveProgram(int exitCode);

} // namespace shell
