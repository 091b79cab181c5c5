/*
 * Creates the per-suite database file, names it by suite and process id, and chooses embedded or
 * server access by the environment. The same class also reads a connection's attachment id and
 * ends an attachment from a separate administrator connection. SelectedRows flattens query results
 * into text rows for before-and-after comparisons.
 */
#include "support/testdb.h"

#include "platform/passwordhash.h"
#include "platform/sqlscript.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QDateTime>

#include <unistd.h>

QString TestDatabase::schemaFile()
{
    return QStringLiteral(KORVEL_SOURCE_DIR "/sql/schema.sql");
}

bool TestDatabase::throughServer()
{
    return !qEnvironmentVariableIsEmpty("KORVEL_TEST_SERVER");
}

TestDatabase::TestDatabase(const QString &name)
    : TestDatabase(name, [](db::Connection &c) { sqlscript::runFile(c, schemaFile()); })
{
}

TestDatabase::TestDatabase(const QString &name, const std::function<void(db::Connection &)> &build)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/korvel-tests");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    // The process id keeps concurrent runs of the same suite on separate files, and the remove
    // drops any leftover file of that name.
    m_path = QStringLiteral("%1/%2-%3.fdb").arg(dir, name).arg(::getpid());
    QFile::remove(m_path);
    if (throughServer()) {
        m_params.database = qEnvironmentVariable("KORVEL_TEST_SERVER") + QLatin1Char(':') + m_path;
        m_params.userName = qEnvironmentVariable("KORVEL_TEST_USER", QStringLiteral("SYSDBA"));
        m_params.password = qEnvironmentVariable("KORVEL_TEST_PASSWORD", QStringLiteral("masterkey"));
    } else {
        m_params.database = m_path;
        m_params.userName = QStringLiteral("SYSDBA");
    }
    db::Connection c;
    c.createDatabase(m_params);
    // The administrator row is inserted after build, so whatever build makes must include TUSERS.
    build(c);
    db::Statement admin(c, QStringLiteral("INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS, FIDO) "
                                          "VALUES (:USERID, :PASSWORD, :TIPUS, :IDO)"));
    admin.param(QStringLiteral("USERID")).setAsString(QStringLiteral("tellam"));
    admin.param(QStringLiteral("PASSWORD")).setAsString(passwordhash::hash(adminPassword()));
    admin.param(QStringLiteral("TIPUS")).setAsString(QStringLiteral("Administrator"));
    // A fixed timestamp keeps this row the same on every run.
    admin.param(QStringLiteral("IDO")).setAsDateTime(QDateTime(QDate(2003, 1, 1), QTime(20, 0)));
    admin.execute();
    c.close();
}

TestDatabase::~TestDatabase()
{
    // Only the local path is removed, which is the same file the server was given.
    QFile::remove(m_path);
}

qint64 TestDatabase::attachmentId(db::Connection &connection)
{
    // RDB$DATABASE has a single row, so the query yields exactly one id.
    db::Statement q(connection, QStringLiteral("SELECT CURRENT_CONNECTION AS A FROM RDB$DATABASE"));
    q.open();
    const qint64 id = q.field("A").asInteger();
    q.close();
    return id;
}

void TestDatabase::killAttachment(qint64 id) const
{
    db::Connection admin;
    connect(admin);
    // Deleting the MON$ATTACHMENTS row ends that attachment on the server, while the deleting
    // connection itself stays up.
    admin.executeImmediate(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(id));
}

QStringList SelectedRows(db::Connection &connection, const QString &select)
{
    db::Statement q(connection, select);
    QStringList rows;
    for (q.open(); !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << q.field(i).asString();
        // A "|" inside a cell is not escaped, so two different rows can join to the same text.
        rows << cells.join(QLatin1Char('|'));
    }
    q.close();
    return rows;
}
