#pragma once

// What other threads may touch of a connection: its stop switch and the
// handle of its attachment, as the owning thread publishes it.
//
// Everything else of a connection belongs to the thread that uses it. The
// stop path (the watcher of a termination signal) reads only what lives
// here. A cancel is the one call of the client library made for another
// thread's attachment, and the library allows it only while that attachment
// lives: it must not overlap the detach, which frees what the cancel uses.
// So the owning thread withdraws the handle before it detaches, and the
// withdrawal waits for a cancel under way to return. Until then the handle
// stays published, so a rollback waiting for a silent server can still have
// its link cut.

#include <ibase.h>

#include <atomic>
#include <mutex>

namespace db {

class WorkStop {
public:
    // The owning thread: the attachment it now uses.
    void publish(isc_db_handle handle) noexcept;
    // The owning thread, before it detaches: no cancel reaches the handle
    // any more (one under way has returned).
    void withdraw() noexcept;
    // The owning thread, opening again: work may start once more.
    void reset() noexcept { m_stopped.store(false); }

    // Any thread. From now on nothing new starts (stopped()); the call the
    // owning thread waits in is cancelled on the server (dropLink: its
    // network link is cut, for a server that does not answer).
    void stop(bool dropLink) noexcept;
    // Any thread: the statement running is cancelled on the server, and
    // work may go on afterwards.
    void cancel() noexcept;

    bool stopped() const noexcept { return m_stopped.load(); }

private:
    void cancelWith(ISC_USHORT option) noexcept;
    // The network link cut: the client library closes the socket the owning
    // thread's call may be waiting on, its own way of cutting a call short.
    // A function of its own (never inlined), so that the one report of the
    // thread sanitizer this causes on purpose, and only that one, can be
    // named (tests/platform/tsan.supp).
    [[gnu::noinline]] void cutLink() noexcept;

    std::mutex m_mutex;               // held by a cancel and by a change of the handle
    isc_db_handle m_handle = 0;       // under m_mutex
    std::atomic<bool> m_stopped{false};
};

} // namespace db
