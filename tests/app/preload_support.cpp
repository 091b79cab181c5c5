/*
 * Builds the LD_PRELOAD value for the scripted storekeeper: first the AddressSanitizer runtime
 * this process has loaded, if any, then the build's scripted-user library, joined by colons.
 */
#include "preload_support.h"

#include <QStringList>

#include <link.h>

namespace {

// The file of the AddressSanitizer runtime loaded into this process; empty
// when there is none.
QString addressSanitizerRuntime()
{
    QString found;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QString name = QString::fromLocal8Bit(info->dlpi_name ? info->dlpi_name : "");
            // Only the file name after the last slash is compared, so a versioned name such as
            // libasan.so.8 matches too; returning 1 stops the walk at the first match.
            if (name.section(QLatin1Char('/'), -1).startsWith(QLatin1String("libasan.so"))) {
                *static_cast<QString *>(data) = name;
                return 1;
            }
            return 0;
        },
        &found);
    return found;
}

} // namespace

QString ScriptedUserPreload(const QString &binaryDir)
{
    QStringList preload;
    if (const QString runtime = addressSanitizerRuntime(); !runtime.isEmpty())
        preload << runtime;
    preload << binaryDir + QStringLiteral("/tests/app/libkorvel_scripted_user.so");
    return preload.join(QLatin1Char(':'));
}
