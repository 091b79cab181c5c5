#pragma once

// A fresh database per test suite, built from sql/schema.sql.
//
// By default the file opens through the embedded engine. When the environment
// has KORVEL_TEST_SERVER (for example "localhost"), the database is created and
// opened through that server as "localhost:/path", with the user and password
// of KORVEL_TEST_USER / KORVEL_TEST_PASSWORD (default SYSDBA / masterkey).

#include "platform/database.h"

#include <QString>
#include <QStringList>

#include <functional>

class TestDatabase {
public:
    // Creates <tmp>/korvel-tests/<name>-<pid>.fdb from the schema and adds the
    // administrator row "tellam" with the password adminPassword() (hashed).
    explicit TestDatabase(const QString &name);
    // The same, with the tables made by build instead of the schema script.
    TestDatabase(const QString &name, const std::function<void(db::Connection &)> &build);
    ~TestDatabase();   // drops the database file

    const db::ConnectionParams &params() const { return m_params; }
    QString path() const { return m_path; }
    static QString adminPassword() { return QStringLiteral("x"); }

    // Opens a new connection to the database.
    void connect(db::Connection &connection) const { connection.open(m_params); }

    // The server's id of a connection's attachment, and ending one from
    // another connection as an administrator would (the way a connection is
    // lost while the server stays up).
    static qint64 attachmentId(db::Connection &connection);
    void killAttachment(qint64 id) const;

    static QString schemaFile();
    static bool throughServer();

private:
    QString m_path;
    db::ConnectionParams m_params;
};

// The rows a select returns, each as its columns' texts joined by "|": what a
// refused action must leave exactly as it was.
QStringList SelectedRows(db::Connection &connection, const QString &select);
