#pragma once

// What other threads may touch of a connection: its stop switch and the
// handle of its attachment, as the owning thread publishes it.
//
// Everything else of a connection belongs to the thread that uses it. The
// stop path (the watcher of a termination signal) reads only what lives
// here, through atomics: the owning thread publishes the handle after an
// attach and withdraws it once the detach has returned, so the link can
// still be cut while a rollback or a detach waits for a silent server. A
// handle read just before its withdrawal names an attachment that is gone:
// the client library looks every handle up in its own table (handles are not
// reused) and answers such a one with an error, which is dropped here.

#include <ibase.h>

#include <atomic>

namespace db {

class WorkStop {
public:
    // The owning thread: the attachment it now uses, 0 once there is none.
    void publish(isc_db_handle handle) noexcept { m_handle.store(handle); }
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
    void cancelWith(int option) noexcept;

    std::atomic<isc_db_handle> m_handle{0};
    std::atomic<bool> m_stopped{false};
};

} // namespace db
