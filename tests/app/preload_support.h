#pragma once

// The LD_PRELOAD list that loads the scripted storekeeper
// (libkorvel_scripted_user.so of the build in binaryDir) into the real
// program. A program built with AddressSanitizer refuses to start unless the
// sanitizer's runtime is the first library of all, so when this test program
// runs with that runtime, the same runtime comes first in the list.

#include <QString>

QString ScriptedUserPreload(const QString &binaryDir);
