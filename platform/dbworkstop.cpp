/*
 * Keeps the stop flag and a published attachment handle. Every cancel and every change of the
 * handle takes one mutex, and stop sets the flag before it cancels.
 */
#include "platform/dbworkstop.h"

namespace db {

void WorkStop::publish(isc_db_handle handle) noexcept
{
    const std::lock_guard lock(m_mutex);
    m_handle = handle;
}

void WorkStop::withdraw() noexcept
{
    // cancelWith treats a zero handle as none, so withdrawing is publishing zero under the same
    // mutex.
    publish(0);
}

void WorkStop::stop(bool dropLink) noexcept
{
    m_stopped.store(true);
    if (dropLink)
        cutLink();
    else
        cancelWith(fb_cancel_raise);
}

void WorkStop::cutLink() noexcept
{
    cancelWith(fb_cancel_abort);
}

void WorkStop::cancel() noexcept
{
    cancelWith(fb_cancel_raise);
}

void WorkStop::cancelWith(ISC_USHORT option) noexcept
{
    const std::lock_guard lock(m_mutex);
    if (!m_handle)
        return;
    // A copy: the client library may write into the handle it is given.
    isc_db_handle handle = m_handle;
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &handle, option);
}

} // namespace db
