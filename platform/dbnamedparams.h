#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Splits ":NAME" parameters out of an SQL text: returns the text with '?' in
// their place and the names in order of appearance (upper case). Quoted
// strings, quoted identifiers and comments are left alone.
struct ParsedSql {
    QString sql;
    QStringList names;
};
ParsedSql parseNamedParams(const QString &sql);

} // namespace db
