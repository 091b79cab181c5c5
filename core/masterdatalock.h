#pragma once

// How long a save or delete of master data (the lists, the item window, the
// settings and users) waits for a row that another user's transaction holds.
// Past it the server gives up and the window says that someone else is
// changing the row (core/dbrefusal.h); nothing is written.

// Seconds; the transaction's lock timeout.
int MasterDataLockTimeout();
// For tests, which cannot wait the full time.
void SetMasterDataLockTimeout(int seconds);
