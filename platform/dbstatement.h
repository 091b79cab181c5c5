#pragma once

#include "platform/dbfield.h"
#include "platform/dbparam.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace db {

class Connection;

class Statement {
public:
    // Parameters not given in decls take their type from the server's description.
    Statement(Connection &connection, QString sql, std::vector<ParamDecl> decls = {});
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    const QString &sql() const { return m_sql; }
    Connection &connection() const { return m_connection; }

    // Prepares now; otherwise the first use prepares. Throws on a bad statement.
    void prepare();

    // Parameters, by name without regard to case; an unknown name throws.
    Param &param(const QString &name);
    bool hasParam(const QString &name) const;
    const std::vector<Param> &params() const { return m_params; }
    void clearParams();

    // Select: open positions on the first row (eof() when there is none).
    void open();
    bool isOpen() const { return m_open; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_open && m_eof && m_rowNo == 0; }
    void next();
    void close();

    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int index) const;
    const Field &field(const QString &name) const;  // unknown name throws
    const Field *findField(const QString &name) const;
    QStringList fieldNames() const;

    // Insert, update, delete or any statement without a result: returns the rows affected.
    int execute();
    // The same where the count does not matter: it leaves out the question
    // that reads the count, one call (through a server, one round trip) less.
    void executeUncounted();
    int rowsAffected() const { return m_rowsAffected; }
    // How many times the statement was run (opened or executed) so far.
    int runCount() const { return m_runCount; }

    // Display titles of result fields, by field name (upper case).
    void setFieldTitle(const QString &field, const QString &title);
    QString fieldTitle(const QString &field) const;  // the field name when no title is set

    struct Impl;

private:
    void ensurePrepared();
    void beginRun();
    bool hasCursor() const;
    void bindParams();
    void fetchRow();
    void finishAutoTransaction(bool success);
    void run(bool countRows);
    void readRowsAffected();

    Connection &m_connection;
    QString m_sql;
    std::vector<ParamDecl> m_decls;
    std::vector<Param> m_params;         // one per distinct name, in first-appearance order
    std::vector<int> m_positions;        // for each '?' in the prepared text, the index into m_params
    std::vector<Field> m_fields;
    std::vector<std::pair<QString, QString>> m_titles;
    std::unique_ptr<Impl> m_impl;
    bool m_open = false;
    bool m_eof = true;
    int m_rowNo = 0;
    int m_rowsAffected = 0;
    int m_runCount = 0;
    bool m_ownTransaction = false;
};

} // namespace db
