#include "platform/dbworkstop.h"

namespace db {

void WorkStop::stop(bool dropLink) noexcept
{
    m_stopped.store(true);
    cancelWith(dropLink ? fb_cancel_abort : fb_cancel_raise);
}

void WorkStop::cancel() noexcept
{
    cancelWith(fb_cancel_raise);
}

void WorkStop::cancelWith(int option) noexcept
{
    // A copy: the client library may write into the handle it is given.
    isc_db_handle handle = m_handle.load();
    if (!handle)
        return;
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &handle, static_cast<ISC_USHORT>(option));
}

} // namespace db
