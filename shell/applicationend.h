#pragma once

// "The application is told to end": the request is remembered and the event
// loop quits as soon as it runs, so a window being created can still finish.

#include <functional>

namespace shell {

void requestApplicationEnd();
bool applicationEndRequested();
void resetApplicationEnd();   // for tests

// SIGINT and SIGTERM end the program cleanly: the signal handler only writes
// to a pipe; the event loop then runs cleanUp (roll back, close the
// connection) and ends the program like requestApplicationEnd. A second
// signal before that ends the process at once. Call it again after every
// attach to the database: the database client takes these signals for itself
// at its first attach. Needs the application object.
// Writing to a socket the other side has closed fails with an error instead
// of killing the process with SIGPIPE (set here as well).
void catchTerminationSignals(std::function<void()> cleanUp);

// Ends the process after start-up has returned (every connection detached)
// with _exit: no exit-time clean-up of the database client library runs.
[[noreturn]] void leaveProgram(int exitCode);

} // namespace shell
