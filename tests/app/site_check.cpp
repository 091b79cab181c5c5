// Run by scripts/site-check.sh on a site set up by the README, as an ordinary
// user (not by CTest): the program's own start-up with the installation
// settings of /etc/korvel, then, with the login it wrote, what a storekeeper
// does: the layout check, a login, a goods receipt and the three queries.
//
//   app_site_check --gtest_filter=SiteCheck.OutsideTheGroupIsToldToJoin   (a user outside the group)
//   app_site_check --gtest_filter=SiteCheck.MemberStartsAndWorks          (a member of the group)
//
// HOME must be an empty folder of the user.

#include "core/databaselayout.h"
#include "core/datamodule.h"
#include "core/inifile.h"
#include "core/masterdataobjects.h"
#include "core/mozgas.h"
#include "core/mozgasstatements.h"
#include "core/raktarihely.h"
#include "core/startup.h"
#include "core/torzselem.h"
#include "core/usercheck.h"
#include "platform/clock.h"
#include "queries/frmanyagmozgasquery.h"
#include "queries/frmkeszletquery.h"
#include "queries/frmmunkalapanyagquery.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString configFile()
{
    return qEnvironmentVariable("HOME") + QStringLiteral("/.korvel/korvel.ini");
}

StartupOptions siteOptions(std::function<int()> work)
{
    StartupOptions options = DefaultStartupOptions({QStringLiteral("korvel.ini")});
    options.setApplicationFont = [](const QFont &font) { QApplication::setFont(font); };
    options.runMainWindow = std::move(work);
    return options;
}

void exec(const QString &sql)
{
    DM->conDB.executeImmediate(sql);
}

// A storekeeper's day through the data module, logged in as the site's database user.
void storekeeper()
{
    TIniFile config(configFile());
    db::ConnectionParams params;
    params.database = config.readString(QStringLiteral("Database"), QStringLiteral("DATABASE"));
    params.userName = config.readString(QStringLiteral("Database"), QStringLiteral("USERNAME"));
    params.password = config.readString(QStringLiteral("Database"), QStringLiteral("PASSWORD"));
    EXPECT_NE(params.userName.toUpper(), QStringLiteral("SYSDBA")) << "the site hands out the server's superuser";
    DM->conDB.open(params);
    ASSERT_TRUE(dblayout::CheckAfterConnect(DM->conDB, params.database));
    engine::BindEngineStatements(*DM);

    // A user of the program, as the users tab adds one, then the login.
    const QString tag = QString::number(::getpid());
    const QString userId = QStringLiteral("site-check-") + tag;
    const QString password = QStringLiteral("jelszó-") + tag;
    db::Statement &add = DM->stmt(QStringLiteral("iUser"));
    add.param(QStringLiteral("USERID")).setAsString(userId);
    add.param(QStringLiteral("PASSWORD")).setAsString(usercheck::PasswordToStore(password));
    add.param(QStringLiteral("TIPUS")).setAsString(QStringLiteral("Raktáros"));
    add.param(QStringLiteral("IDO")).setAsDateTime(QDateTime::currentDateTime());
    add.param(QStringLiteral("USER")).setAsString(QStringLiteral("tellam"));
    add.execute();
    EXPECT_TRUE(usercheck::CheckLogin(*DM, userId, password).ok);
    EXPECT_FALSE(usercheck::CheckLogin(*DM, userId, QStringLiteral("rossz")).ok);
    CurrentUser = userId;

    // Master data for one item (names of their own for every run), then its receipt.
    const QString warehouse = QStringLiteral("Ellenőrző raktár ") + tag;
    exec(QStringLiteral("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('%1', 1)").arg(warehouse));
    exec(QStringLiteral("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szállító %1', 1)").arg(tag));
    exec(QStringLiteral("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Csoport %1', 0)").arg(tag));
    exec(QStringLiteral("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) SELECT 'Típus', FAZONOSITO FROM TCSOPORTOK "
                        "WHERE FNEV = 'Csoport %1'").arg(tag));
    exec(QStringLiteral("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('Áfa %1', 27)").arg(tag));
    const QString code = QStringLiteral("SC-") + tag;
    exec(QStringLiteral("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, "
                        "FDEFBESZAR, FEGYSEG) SELECT '%1', 'R-%1', 'Ellenőrző tétel', P.FAZONOSITO, P.FAZONOSITO, "
                        "T.FAZONOSITO, A.FAZONOSITO, 12.5, 'DB' FROM TPARTNEREK P, TTIPUSOK T, TCSOPORTOK C, "
                        "TAFATIPUSOK A WHERE P.FNEV = 'Szállító %2' AND C.FNEV = 'Csoport %2' AND "
                        "T.FCSOPORT = C.FAZONOSITO AND A.FNEV = 'Áfa %2'").arg(code, tag));

    TPartnerList partners;
    partners.LoadFromDB(DM->stmt(QStringLiteral("tPartnerek")));
    TCsoportList groups;
    groups.LoadFromDB(DM->stmt(QStringLiteral("tCsoportok")));
    TTipusList types;
    types.LoadFromDB(groups, DM->stmt(QStringLiteral("tTipusok")));
    TAltKtghList places;
    places.LoadFromDB(DM->stmt(QStringLiteral("tKoltseghelyek")));
    TAfaTipusokList vat;
    vat.LoadFromDB(DM->stmt(QStringLiteral("tAfaTipusok")));
    TTulajdonsagList properties;
    properties.LoadFromDB(DM->stmt(QStringLiteral("tTulajdonsagok")));
    auto item = std::make_shared<TTorzsElem>(code, &partners, &groups, &types, &vat, &properties);
    ASSERT_TRUE(item->LoadFromDB(DM->stmt(QStringLiteral("qTorzsRaktKod")), DM->stmt(QStringLiteral("qTulajErtekekRaktKod"))));
    std::shared_ptr<TAltKtgh> place;
    for (int i = 0; i < places.Count(); ++i)
        if (places.Items(i)->Name == warehouse)
            place = places.Items(i);
    ASSERT_NE(place, nullptr);
    const TRaktariHely target(place, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QString());
    auto receipt = TRaktariAnyagMozgasAkcio::Create(1, item, nullptr, &target, 3, nullptr,
                                                    QDateTime(appclock::today(), QTime(0, 0)), QStringLiteral("SC-1"));
    TMozgasokArray ids;
    db::Transaction tr(DM->conDB);
    receipt->Run(DM->stmt(QStringLiteral("qRaktGyujtoRaktkod")), DM->stmt(QStringLiteral("qTorzsRaktKod")),
                 DM->stmt(QStringLiteral("qTulajErtekekRaktKod")), userId, false, 1, ids);
    tr.commit();
    db::Statement rows(DM->conDB, QStringLiteral("SELECT COUNT(*) FROM TANYAGMOZGAS WHERE FANYAGKOD = '%1' "
                                                 "AND FMOZGASKOD = 1").arg(code));
    rows.open();
    EXPECT_EQ(rows.field(0).asInteger(), 1);
    rows.close();

    // The three queries, as the user presses OK in their windows: no error,
    // and the movements list the receipt (stock and work sheets have none yet).
    DialogRecorder shown;
    TfrmKeszletQuery stock(nullptr);
    TfrmAnyagMozgasQuery movements(nullptr);
    TfrmMunkalapAnyagQuery workSheets(nullptr);
    for (TfrmLekerdezes *query : std::initializer_list<TfrmLekerdezes *>{&stock, &movements, &workSheets})
        query->OkButton()->click();
    for (const auto &m : shown.messages())
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_TRUE(movements.ResultOpen());

    db::Statement &remove = DM->stmt(QStringLiteral("dUser"));
    remove.param(QStringLiteral("USERID")).setAsString(userId);
    remove.execute();
    DM->conDB.close();
}

TEST(SiteCheck, OutsideTheGroupIsToldToJoin)
{
    DialogRecorder shown;
    EXPECT_EQ(RunStartup(siteOptions([] { return 0; })), 1);
    ASSERT_EQ(shown.messages().size(), 1u);
    const QString text = shown.messages()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("\"korvel\" csoport tagjának kell lennie"))) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(configFile())) << "a configuration without the password was written";
}

TEST(SiteCheck, MemberStartsAndWorks)
{
    DialogRecorder shown;
    bool worked = false;
    EXPECT_EQ(RunStartup(siteOptions([&worked] {
                  storekeeper();
                  worked = true;
                  return 0;
              })),
              0);
    EXPECT_TRUE(worked);
    ASSERT_GE(shown.messages().size(), 1u);   // the first start's information box
    EXPECT_TRUE(shown.messages()[0].text.startsWith(QStringLiteral("Nem létező konfigurációs fájl: ")));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
