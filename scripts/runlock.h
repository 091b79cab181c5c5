#pragma once

// One korvel-mkdb run at a time per database: an exclusive lock (flock) on a
// file of the machine's lock directory (/run/lock, else the temporary
// directory) named after the database. The same database, however it is
// written ("localhost:/x/y.fdb", "127.0.0.1:/x/y.fdb", "/x/y.fdb" or a
// relative path to it), gets the same file when it is on this machine. The
// lock goes with the process, also when it is killed.

#include <QString>

class RunLock {
public:
    enum class Result { Locked, HeldByAnother, Failed };
    // Takes the lock of this database; Failed leaves the reason in errno.
    Result tryLock(const QString &database);
    ~RunLock();

    // The file the lock of a database is taken on.
    static QString lockFile(const QString &database);

private:
    int m_fd = -1;
};
