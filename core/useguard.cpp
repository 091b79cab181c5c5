#include "core/useguard.h"

#include "core/datamodule.h"
#include "core/masterdatalock.h"

UseGuardTransaction::UseGuardTransaction(TDM &dm, const QStringList &usedIn)
    : db::Transaction(dm.conDB, MasterDataLockTimeout(), usedIn)
{
}
