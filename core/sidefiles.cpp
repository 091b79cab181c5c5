/*
 * Reads and writes the last login name in Login.ini under TempPath, which must be set first. It
 * tests whether a directory accepts new files by actually creating one. It also reads the release
 * caption beside the program, accepting UTF-8 or Latin-2 text.
 */
#include "core/sidefiles.h"

#include "core/datamodule.h"
#include "core/inifile.h"
#include "platform/latin2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QStringDecoder>

#include <stdexcept>

namespace {
const QString kLoginSection = QStringLiteral("Login");
const QString kUserIdKey = QStringLiteral("UserID");
}

QString LoginIniFile()
{
    return TempPath + QStringLiteral("Login.ini");
}

QString ReadLastLoginUser()
{
    try {
        // Any std::exception while reading gives an empty name, so a missing or damaged file never
        // blocks the login dialog.
        return TIniFile(LoginIniFile()).readString(kLoginSection, kUserIdKey);
    } catch (const std::exception &) {
        return QString();
    }
}

void WriteLastLoginUser(const QString &userId)
{
    TIniFile ini(LoginIniFile());
    ini.writeString(kLoginSection, kUserIdKey, userId);
    // The file is saved only when the ini reports a change.
    if (ini.needsSave())
        ini.save();
}

bool DirectoryWritable(const QString &directory)
{
    // The probe file gets a unique name from the pattern, and QTemporaryFile removes it again when
    // the probe goes out of scope.
    QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".korvel-probe-XXXXXX")));
    return probe.open();
}

std::optional<QString> ReadReleaseText(const QString &programDir)
{
    const QString dir = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    QFile file(dir + QStringLiteral("/Release.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // If any byte sequence is not valid UTF-8, the whole file is decoded as Latin-2 instead.
    if (utf8.hasError())
        text = latin2::decode(bytes);
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}
