#pragma once

// A benchmark's size from the environment: a positive whole number, else the default.

#include <QtGlobal>

namespace bench {

inline int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace bench
