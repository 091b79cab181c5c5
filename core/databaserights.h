#pragma once

// The rights of the program's own database user.
//
// A site does not hand the server's superuser to the people who run the
// program: the program logs in as a plain server user (no administrator),
// who gets exactly what the program's statements need on the one database:
// reading and writing our tables (the movement names only reading, the
// unused payment modes nothing), the generators, our functions and
// procedures. No rights on the database's structure: such a user cannot
// create, alter or drop anything, and sees nothing of other databases on the
// server.

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace dbrights {

// A server user name fit for the text of a GRANT: a letter, then letters,
// digits, "_" or "$", at most 31 characters (no quoting needed).
bool IsPlainUserName(const QString &name);

// Gives the user the program's rights on the connected database (run as its
// owner or the server's administrator), in one transaction; running it again
// changes nothing. Returns one Hungarian line saying what was granted. A name
// that IsPlainUserName refuses throws db::Error before anything is done.
QString GrantProgramRights(db::Connection &connection, const QString &user);

} // namespace dbrights
