/*
 * Defines the program-wide globals and the TDM data module. TDM owns the connection and a map of
 * named statements keyed by upper-cased name, so every lookup ignores case. The constructor fills
 * the map through the two catalogue functions. stmt() and definition() throw db::Error for an
 * unknown name.
 */
#include "core/datamodule.h"

QString ConfigFile;
QString ProgDir;
TDM *DM = nullptr;
QString CurrentUser;
QString CurrentUserType;
bool AdminMode = false;
QString TempPath;
QString FontName;
qint32 FontSize = 0;
qint32 BarkodStartPos = 1;
qint32 BarkodEndPos = 13;

TDM::TDM()
{
    if (conDB.isOpen())
        conDB.close();
    AdminMode = false;
    registerMasterDataStatements(*this);
    registerStockStatements(*this);
}

TDM::~TDM()
{
    // Statements go before the connection they belong to.
    m_statements.clear();
}

void TDM::registerStatement(StatementDef def)
{
    const QString key = def.name.toUpper();
    auto statement = std::make_unique<db::Statement>(conDB, def.sql, def.params);
    for (const auto &[field, title] : def.titles)
        statement->setFieldTitle(field, title);
    // A second registration of the same name, in any letter case, replaces the first entry and
    // destroys its statement.
    m_statements[key] = Entry{std::move(def), std::move(statement)};
}

db::Statement &TDM::stmt(const QString &name)
{
    auto it = m_statements.find(name.toUpper());
    if (it == m_statements.end())
        throw db::Error(QStringLiteral("Ismeretlen lekérdezés: %1").arg(name));
    return *it->second.statement;
}

bool TDM::hasStatement(const QString &name) const
{
    return m_statements.count(name.toUpper()) != 0;
}

QStringList TDM::statementNames() const
{
    QStringList names;
    // Names come back in their registered spelling, ordered by their upper-cased keys.
    for (const auto &[key, entry] : m_statements)
        names << entry.def.name;
    return names;
}

const StatementDef &TDM::definition(const QString &name) const
{
    auto it = m_statements.find(name.toUpper());
    if (it == m_statements.end())
        throw db::Error(QStringLiteral("Ismeretlen lekérdezés: %1").arg(name));
    return it->second.def;
}
