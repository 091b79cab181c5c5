#pragma once

// The permission bits of a file (0600, 0644, ...), -1 when it does not exist.

#include <QFile>
#include <QString>

#include <sys/stat.h>

inline int FileMode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// A file of that name open to everyone's reading, as an earlier version left it.
inline void WriteFileOpenToOthers(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write("-- former\n");
        f.close();
    }
    ::chmod(QFile::encodeName(path).constData(), 0644);
}
