#include "scripts/runlock.h"

#include "scripts/databaseplace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The database's file as this machine names it; a remote server's path
// keeps its host.
QString placeOf(const QString &database)
{
    const DatabasePlace place = PlaceOf(database);
    if (!place.remoteHost.isEmpty())
        return place.remoteHost + QLatin1Char(':') + QDir::cleanPath(place.path);
    const QFileInfo file(place.path);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName();
}

} // namespace

QString RunLock::lockFile(const QString &database)
{
    const QString dir = QFileInfo(QStringLiteral("/run/lock")).isWritable() ? QStringLiteral("/run/lock") : QDir::tempPath();
    const QByteArray key = QCryptographicHash::hash(placeOf(database).toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return dir + QStringLiteral("/korvel-mkdb-") + QString::fromLatin1(key) + QStringLiteral(".lock");
}

RunLock::Result RunLock::tryLock(const QString &database)
{
    const QByteArray path = QFile::encodeName(lockFile(database));
    // Readable by all whatever the umask, so that every user's run can take
    // the lock; opened without creating first (in a sticky directory a file
    // of another user may not be opened for creation).
    for (;;) {
        m_fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd >= 0 || errno != ENOENT)
            break;
        m_fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (m_fd >= 0) {
            (void)::fchmod(m_fd, 0644);
            break;
        }
        if (errno != EEXIST)
            break;
    }
    if (m_fd < 0)
        return Result::Failed;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return Result::Locked;
    const int reason = errno;
    ::close(m_fd);
    m_fd = -1;
    errno = reason;
    return reason == EWOULDBLOCK ? Result::HeldByAnother : Result::Failed;
}

RunLock::~RunLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
