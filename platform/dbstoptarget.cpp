/*
 * Publishes one connection for the whole process under a mutex, so that stop() from another thread
 * calls stopWork only while a StopTarget still names it.
 */
#include "platform/dbstoptarget.h"

#include "platform/dbconnection.h"

#include <mutex>

namespace db {

namespace {
std::mutex g_mutex;
Connection *g_target = nullptr;   // under g_mutex
} // namespace

StopTarget::StopTarget(Connection &connection)
{
    const std::lock_guard lock(g_mutex);
    g_target = &connection;
}

StopTarget::~StopTarget()
{
    const std::lock_guard lock(g_mutex);
    g_target = nullptr;
}

void StopTarget::stop(bool dropLink) noexcept
{
    const std::lock_guard lock(g_mutex);
    // The lock is held through stopWork, so a StopTarget's destructor cannot clear the target
    // while a stop is still using the connection.
    if (g_target)
        g_target->stopWork(dropLink);
}

} // namespace db
