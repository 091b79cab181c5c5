#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// ISO-8859-2 (Latin-2), the 8-bit character set of every text this program
// stores, exports or sends to the database.
namespace latin2 {

// Encodes text; std::nullopt when a character has no ISO-8859-2 byte.
std::optional<QByteArray> encode(const QString &text);

// Encodes text, replacing characters outside ISO-8859-2 with '?'.
// Only for places where a lossy form is acceptable (file names in messages).
QByteArray encodeLossy(const QString &text);

QString decode(const QByteArray &bytes);
QString decode(const char *bytes, int length);

// The first character of text that ISO-8859-2 cannot hold, if any.
std::optional<QChar> firstUnencodable(const QString &text);

} // namespace latin2
