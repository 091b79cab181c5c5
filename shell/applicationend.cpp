#include "shell/applicationend.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace shell {

namespace {
bool g_endRequested = false;
}

void requestApplicationEnd()
{
    if (g_endRequested)
        return;
    g_endRequested = true;
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool applicationEndRequested()
{
    return g_endRequested;
}

void resetApplicationEnd()
{
    g_endRequested = false;
}

} // namespace shell
