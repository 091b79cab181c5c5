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
    // Throws when the temporary file cannot be created.
    explicit TSafeFile(const QString &fileName);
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
void WriteFileWhole(const QString &fileName, const QByteArray &bytes);
