/*
 * Times the deadline from construction; remainingSeconds and pause read that same clock, and pause
 * counts attempts to stretch its random sleep.
 */
#include "core/conflictretry.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

ConflictRetry::ConflictRetry(int seconds) : m_deadlineMs(qint64(std::max(seconds, 1)) * 1000)
{
    m_clock.start();
}

int ConflictRetry::remainingSeconds() const
{
    const qint64 left = m_deadlineMs - m_clock.elapsed();
    return int(std::max<qint64>(1, (left + 999) / 1000));
}

bool ConflictRetry::pause()
{
    const qint64 left = m_deadlineMs - m_clock.elapsed();
    if (left <= 0)
        return false;
    // Growing with the attempts, up to about a tenth of a second.
    const int step = std::min(m_attempts, 5);
    // Attempt 1 sleeps 5 to 19 ms, attempt 5 onward 25 to 95 ms, cut to what is left.
    const qint64 ms = std::min<qint64>(left, QRandomGenerator::global()->bounded(5, 20) * step);
    QThread::msleep(ulong(ms));
    ++m_attempts;
    return true;
}
