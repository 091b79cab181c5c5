/*
 * Sets up one test database and one data module for each test suite, publishes the module through
 * DM with a fixed CurrentUser, and tears them down in reverse order. count and text run a select
 * and take the first column of the first row, giving 0 or an empty string when no row comes back.
 * ItemWindowDb adds the C locale and a temporary folder used as TempPath.
 */
#include "masterdata_support.h"

#include "platform/clock.h"
#include "support/transactioncheck.h"

std::unique_ptr<TestDatabase> MasterDataWindowsDb::s_db;
std::unique_ptr<TDM> MasterDataWindowsDb::s_dm;

void MasterDataWindowsDb::SetUpTestSuite()
{
    s_db = std::make_unique<TestDatabase>(QStringLiteral("mdwindows"));
    s_dm = std::make_unique<TDM>();
    s_dm->conDB.open(s_db->params());
    DM = s_dm.get();
    CurrentUser = QStringLiteral("tellam");
}

void MasterDataWindowsDb::TearDownTestSuite()
{
    // DM is cleared before the module it points to is destroyed.
    DM = nullptr;
    s_dm.reset();
    s_db.reset();
}

void MasterDataWindowsDb::TearDown()
{
    ExpectNoTransactionHeld(*s_db, DM->conDB);
}

int MasterDataWindowsDb::count(const QString &sql)
{
    db::Statement q(DM->conDB, sql);
    q.open();
    const int n = q.eof() ? 0 : q.field(0).asInteger();
    q.close();
    return n;
}

QString MasterDataWindowsDb::text(const QString &sql)
{
    db::Statement q(DM->conDB, sql);
    q.open();
    const QString s = q.eof() ? QString() : q.field(0).asString();
    q.close();
    return s;
}

std::unique_ptr<QTemporaryDir> ItemWindowDb::s_temp;

void ItemWindowDb::SetUpTestSuite()
{
    MasterDataWindowsDb::SetUpTestSuite();
    applocale::setLocale(QLocale::c());
    s_temp = std::make_unique<QTemporaryDir>();
    TempPath = s_temp->path() + QLatin1Char('/');
}

void ItemWindowDb::TearDownTestSuite()
{
    s_temp.reset();
    applocale::resetLocale();
    MasterDataWindowsDb::TearDownTestSuite();
}
