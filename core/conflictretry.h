#pragma once

// Work that met another user's work in flight on the same rows (a conflict
// reported at once, or past a lock timeout) is rolled back and run again
// after a short, uneven pause, so that the two do not meet again at once;
// the whole stays within a deadline. Neither side ever waits for the other
// on the server, so no two wait for each other until the server's deadlock
// scan ends it.

#include <QElapsedTimer>

class ConflictRetry {
public:
    // The deadline: seconds from now.
    explicit ConflictRetry(int seconds);

    // Whole seconds left (at least 1): a lock timeout that ends a wait on
    // the server no later than the deadline (rounded up to a second).
    int remainingSeconds() const;

    // Before running the work again: pauses and returns true, or returns
    // false when the deadline has passed (then the work gives up).
    bool pause();


private:
    QElapsedTimer m_clock;
    qint64 m_deadlineMs;
    int m_attempts = 1;
};
