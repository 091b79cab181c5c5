#include "core/safefile.h"

#include "core/coreerrors.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// The system's reason for the last failure of file: the operating system's
// description of the failed call's errno, else Qt's own text. Qt's text does
// not always carry it: a write cut short by a file-size limit leaves Qt with
// only "Unknown error" (in the user's language, once translated).
QString reason(const QFileDevice &file, int savedErrno)
{
    return savedErrno ? QString::fromLocal8Bit(std::strerror(savedErrno)) : file.errorString();
}

} // namespace

TSafeFile::TSafeFile(const QString &fileName, Access access) : m_file(fileName)
{
    const auto fail = [this, &fileName](int savedErrno) {
        const QString why = reason(m_file, savedErrno);
        m_file.cancelWriting();
        throw EInOutError(QStringLiteral("Nem sikerült létrehozni a fájlt: \"%1\". %2").arg(fileName, why));
    };
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly))
        fail(errno);
    // The temporary file carries the mode to the file's name when it is put in place.
    errno = 0;
    if (access == Access::OwnerOnly && !m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(errno);
}

void TSafeFile::write(const QByteArray &bytes)
{
    errno = 0;
    if (m_file.write(bytes) != bytes.size()) {
        const int saved = errno;
        const QString why = reason(m_file, saved);
        m_file.cancelWriting();
        throw EInOutError(QStringLiteral("Hiba a fájl írása közben: \"%1\". %2").arg(m_file.fileName(), why));
    }
}

void TSafeFile::commit()
{
    CommitWhole(m_file);
}

void WriteFileWhole(const QString &fileName, const QByteArray &bytes, TSafeFile::Access access)
{
    TSafeFile file(fileName, access);
    file.write(bytes);
    file.commit();
}

void CommitWhole(QSaveFile &file)
{
    const auto fail = [&file](int savedErrno) {
        const QString why = reason(file, savedErrno);
        file.cancelWriting();
        throw EInOutError(QStringLiteral("Hiba a fájl írása közben: \"%1\". %2").arg(file.fileName(), why));
    };
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError)
        fail(errno);
    // A file system may report a failed write only when the data goes to the
    // disk (quota, network file systems).
    errno = 0;
    if (file.handle() >= 0 && ::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        fail(errno);
    errno = 0;
    if (!file.commit() || file.error() != QFileDevice::NoError) {
        const int saved = errno;
        throw EInOutError(
            QStringLiteral("Hiba a fájl írása közben: \"%1\". %2").arg(file.fileName(), reason(file, saved)));
    }
}
