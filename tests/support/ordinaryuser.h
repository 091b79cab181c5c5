#pragma once

// File-access rights of an ordinary user for a scope. Tests often run as root,
// who may write any file; inside this scope root's effective user and group are
// "nobody", so a file or folder without write permission refuses writing. For
// any other user nothing changes.

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

class AsOrdinaryUser {
public:
    AsOrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody || ::setegid(nobody->pw_gid) != 0)
            return;
        m_switched = ::seteuid(nobody->pw_uid) == 0;
        if (!m_switched)
            (void)::setegid(0);
    }
    ~AsOrdinaryUser()
    {
        if (m_switched) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

    // Lets every user read (and enter) a file or folder, and nobody write it.
    static void readableByAll(const QString &path)
    {
        const bool dir = QFileInfo(path).isDir();
        QFile::Permissions p = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (dir)
            p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QFile::setPermissions(path, p);
    }

private:
    bool m_switched = false;
};
