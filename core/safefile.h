#pragma once

// A file written whole or not at all: the bytes go to a temporary file in the
// same folder, which takes the file's name only when everything is written.
// On any failure the former file of that name stays as it was. Errors are
// EInOutError naming the file and the system's reason (a full disk says so).

#include <QByteArray>
#include <QSaveFile>
#include <QString>

class TSafeFile {
public:
    // Who may read the file once it is in place: what the umask leaves (or
    // what the former file of that name allowed), or its owner alone (0600,
    // also when it replaces a file open to others).
    enum class Access { Usual, OwnerOnly };

    // Throws when the temporary file cannot be created.
    explicit TSafeFile(const QString &fileName, Access access = Access::Usual);
    TSafeFile(const TSafeFile &) = delete;
    TSafeFile &operator=(const TSafeFile &) = delete;

    void write(const QByteArray &bytes);
    // Puts the complete file in place. Without it (or when it fails) the
    // temporary file is dropped and the former file stays.
    void commit();

    QString fileName() const { return m_file.fileName(); }

private:
    QSaveFile m_file;
};

// Writes bytes as the whole new content of fileName, as TSafeFile does.
void WriteFileWhole(const QString &fileName, const QByteArray &bytes,
                    TSafeFile::Access access = TSafeFile::Access::Usual);

// Puts an open QSaveFile in place only when every byte has reached the disk.
// QSaveFile::commit() alone would not do: writes smaller than its buffer fail
// only when flushed inside commit(), which then still renames the short file
// over the former one and reports success. So the buffer is flushed and
// synced first and the error state checked on both sides of the commit. On
// failure the writing is cancelled (the former file stays) and EInOutError
// names the file and the system's reason.
void CommitWhole(QSaveFile &file);
