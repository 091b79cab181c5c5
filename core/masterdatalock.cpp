/*
 * Holds the master-data lock wait in seconds (default 10); values below 1 become 1.
 */
#include "core/masterdatalock.h"

namespace {
int g_seconds = 10;
} // namespace

int MasterDataLockTimeout()
{
    return g_seconds;
}

void SetMasterDataLockTimeout(int seconds)
{
    g_seconds = seconds > 0 ? seconds : 1;
}
