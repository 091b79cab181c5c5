#pragma once

// The data module: the program's one database connection and its catalogue of
// named, fixed statements, plus the program-wide state.

#include "platform/database.h"

#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

struct StatementDef {
    QString name;                                       // "qUser", "tKoltseghelyek", ...
    QString sql;                                        // exactly the text sent to the server
    std::vector<db::ParamDecl> params;                  // declared parameter types
    std::vector<std::pair<QString, QString>> titles;    // result field -> display title
};

class TDM {
public:
    TDM();   // DataModuleCreate: the connection stays closed, AdminMode becomes false
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    db::Connection conDB;

    // The named statement; an unknown name throws db::Error.
    db::Statement &stmt(const QString &name);
    db::Statement &operator[](const QString &name) { return stmt(name); }
    bool hasStatement(const QString &name) const;
    QStringList statementNames() const;
    const StatementDef &definition(const QString &name) const;

    void registerStatement(StatementDef def);

private:
    struct Entry {
        StatementDef def;
        std::unique_ptr<db::Statement> statement;
    };
    std::map<QString, Entry> m_statements; // key: name in upper case
};

// Statement catalogues, registered by the TDM constructor.
void registerMasterDataStatements(TDM &dm);  // settings, users, master data, items
void registerStockStatements(TDM &dm);       // stock rows and movements

// Program-wide state.
extern QString ConfigFile;
extern QString ProgDir;
extern TDM *DM;
extern QString CurrentUser;
extern QString CurrentUserType;   // TUSERS.FTIPUS of the logged-in user
extern bool AdminMode;
extern QString TempPath;          // always ends in "/"
extern QString FontName;
extern qint32 FontSize;
extern qint32 BarkodStartPos;
extern qint32 BarkodEndPos;
