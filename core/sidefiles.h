#pragma once

// The two small side files: "Login.ini" in the temporary directory (the last
// login name) and "Release.txt" beside the program (the release caption).

#include <QString>

#include <optional>

// "Login.ini" in TempPath: section Login, key UserID.
QString LoginIniFile();
QString ReadLastLoginUser();                      // empty when none is stored (or unreadable)
void WriteLastLoginUser(const QString &userId);   // throws ECoreError when it cannot be written

// Whether a new file can be created in the directory (tried, not guessed
// from the permission bits).
bool DirectoryWritable(const QString &directory);

// The trimmed text of "Release.txt" in programDir (the program file's own
// directory by default), or nothing when it is missing or blank.
std::optional<QString> ReadReleaseText(const QString &programDir = QString());
