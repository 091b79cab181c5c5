#pragma once

// The connection a stop thread (the watcher of a termination signal) may stop.
//
// A stop thread must not reach a connection that is being destroyed: it
// reaches the one a StopTarget names only under the same lock the StopTarget
// takes when it goes, so the connection outlives every stop made through it.
// What the stop itself touches of the connection is its stop switch
// (platform/dbworkstop.h), which is safe against the owning thread's detach.
// One target at a time, for the whole process.

namespace db {

class Connection;

class StopTarget {
public:
    // While it lives, stop() reaches this connection.
    explicit StopTarget(Connection &connection);
    ~StopTarget();
    StopTarget(const StopTarget &) = delete;
    StopTarget &operator=(const StopTarget &) = delete;

    // Any thread: the work on the named connection, if any, is stopped
    // (Connection::stopWork).
    static void stop(bool dropLink) noexcept;
};

} // namespace db
