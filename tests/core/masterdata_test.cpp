/*
 * Master-data classes tested in two halves. The first half needs no database: it checks code texts
 * and their range errors, the group check on types, and how items fill the fake grid and combo.
 * The second half shares one test database, opened once per suite, with the global DM and
 * CurrentUser set for the whole run. Items are saved, loaded, updated and deleted through DM's
 * named prepared statements, and DialogRecorder answers the confirmation dialogs. Several tests
 * insert rows with direct SQL and delete them again, because every MasterDataDb test sees the same
 * database.
 */
#include "core/beallitasok.h"
#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "platform/clock.h"
#include "support/recordingdialogs.h"
#include "support/testdb.h"
#include "idlist_fakes.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

// ---------------------------------------------------------------------------
// Helpers without a database

std::shared_ptr<TPartner> partner(int id, const QString &name, quint8 tipus)
{
    // Every other field is fixed, so tests vary only the id, name and type code.
    return std::make_shared<TPartner>(id, name, tipus, "HU", "1111", "Győr", "Fő utca 1", "", "", "", "", "", "", 0);
}

TEST(MasterDataObjects, ValueSetTextsAndRangeChecks)
{
    EXPECT_EQ(TAltKtgh(1, 1, "r").TipusNev(), "Raktár");
    EXPECT_EQ(TAltKtgh(7, 1, "r").TipusNev(), "Költséghely");
    EXPECT_EQ(TCsoport(1, "cs", 2, "").FunkcioNev(), "Egység / gyüjtő");
    EXPECT_EQ(TTulajdonsag(1, "t", 4, "").TipusNev(), "Dátum/Idő");
    EXPECT_EQ(partner(1, "p", 0)->TipusNev(), "Mindkettő");
    // Out-of-range codes throw ERangeError instead of yielding a text: 3 for a group function, 5
    // for a property type and 3 for a partner type.
    try {
        TCsoport(1, "cs", 3, "").FunkcioNev();
        FAIL();
    } catch (const ERangeError &e) {
        EXPECT_EQ(e.message(), "Range check error");
    }
    EXPECT_THROW(TTulajdonsag(1, "t", 5, "").TipusNev(), ERangeError);
    EXPECT_THROW(partner(1, "p", 3)->TipusNev(), ERangeError);
}

TEST(MasterDataObjects, TypeAcceptsOnlyExactlyAGroup)
{
    auto csoport = std::make_shared<TCsoport>(1, "Csavar", 0, "");
    TTipus tipus(1, "M6", nullptr, "");
    // Only a TCsoport is accepted. Another subclass such as TAfaTipus is refused with its own
    // message and the earlier group stays. nullptr clears the group.
    tipus.SetCsoport(csoport);
    EXPECT_EQ(tipus.Csoport(), csoport);
    try {
        tipus.SetCsoport(std::make_shared<TAfaTipus>(1, "27%", 27));
        FAIL();
    } catch (const ECoreError &e) {
        EXPECT_EQ(e.message(), "Invalid class type!");
    }
    EXPECT_EQ(tipus.Csoport(), csoport);
    tipus.SetCsoport(nullptr);
    EXPECT_EQ(tipus.Csoport(), nullptr);
}

TEST(MasterDataObjects, PropertyValueTypeIsSetOnlyOnce)
{
    TTulajdonsag t(1, "Szín", 0, "");
    // The 0 given to the constructor counts as unset, so setting 3 sticks and the later 2 is
    // ignored.
    t.SetTipus(3);
    t.SetTipus(2);
    EXPECT_EQ(t.Tipus(), 3);
    EXPECT_EQ(t.TipusNev(), "Valós szám");
}

TEST(MasterDataObjects, GridRowsAndCombosByType)
{
    // The Hungarian locale makes the VAT rate show with a decimal comma and two decimals. It is
    // reset before the other rows are shown.
    applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    FakeGrid grid(1, 1);
    auto afa = std::make_shared<TAfaTipus>(1, "Általános", 27);
    afa->ShowInGrid(grid, 1, 0);
    EXPECT_EQ((grid.cells[{1, 1}]), "27,00");
    EXPECT_EQ(grid.rowItem(1), afa);
    applocale::resetLocale();

    auto csoport = std::make_shared<TCsoport>(2, "Csavar", 1, "leírás");
    csoport->ShowInGrid(grid, 2, 0);
    EXPECT_EQ((grid.cells[{2, 2}]), "Tevékenység");
    // Showing a group also sets column 1 to width 300.
    EXPECT_EQ(grid.widths[1], 300);

    auto orphanPtr = std::make_shared<TTipus>(3, "Árva", nullptr, "nincs csoport");
    orphanPtr->ShowInGrid(grid, 3, 0);
    // A type without a group writes no cell in the group column, yet its description still goes to
    // column 2.
    EXPECT_EQ(grid.cells.count({1, 3}), 0u);
    EXPECT_EQ((grid.cells[{2, 3}]), "nincs csoport");

    TPartnerList partners;
    partners.AddItem(partner(1, "Mindkettő Kft.", 0));
    partners.AddItem(partner(2, "Szállító Kft.", 1));
    partners.AddItem(partner(3, "Vevő Kft.", 2));
    FakeCombo combo;
    // Filtering by code 1 keeps only the code-1 partner and leaves out the code-0 one, so the
    // filter matches the exact code.
    partners.FillComboByType(combo, 1);
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.entries[0].text, "Szállító Kft.");
    partners.Items(2)->ShowInGrid(grid, 4, 0);
    // The partner row widens the grid to 13 columns. With the locale reset, its last cell shows
    // 0.00 with a point.
    EXPECT_EQ(grid.cols, 13);
    EXPECT_EQ((grid.cells[{12, 4}]), "0.00");
}

// ---------------------------------------------------------------------------
// Against a database

class MasterDataDb : public ::testing::Test {
protected:
    // Opens the test database once for all MasterDataDb tests and publishes the data module
    // through the global DM, which every helper here reads. Teardown clears DM before destroying
    // the module it points to.
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<TestDatabase>(QStringLiteral("masterdata"));
        s_dm = std::make_unique<TDM>();
        s_dm->conDB.open(s_db->params());
        DM = s_dm.get();
        CurrentUser = QStringLiteral("tellam");
    }
    static void TearDownTestSuite()
    {
        DM = nullptr;
        s_dm.reset();
        s_db.reset();
    }

    // Looks up a named prepared statement of the data module.
    static db::Statement &st(const char *name) { return DM->stmt(QString::fromLatin1(name)); }
    // Returns the integer in the first column of the first row. It serves both COUNT(*) queries
    // and reading back a single id.
    static int count(const QString &sql)
    {
        db::Statement q(DM->conDB, sql);
        q.open();
        const int n = q.field(0).asInteger();
        q.close();
        return n;
    }
    static void exec(const QString &sql) { DM->conDB.executeImmediate(sql); }

    static std::unique_ptr<TestDatabase> s_db;
    static std::unique_ptr<TDM> s_dm;
};
std::unique_ptr<TestDatabase> MasterDataDb::s_db;
std::unique_ptr<TDM> MasterDataDb::s_dm;

// One master-data kind: how to make an item, save, delete and load its list.
struct Kind {
    const char *label;
    const char *table;
    // Builds an unsaved item of this kind from a name.
    std::function<std::shared_ptr<TIntID>(const QString &name)> make;
    // Returns whether a row was written or updated.
    std::function<bool(TIntID &)> save;
    std::function<void(TIntID &)> remove;
    // The first half of the test suite uses the first constructor argument as id; this member
    // hands back a base pointer to a list of this kind.
    std::function<std::unique_ptr<TIntIDList>()> load;   // a fresh list loaded twice
};

// Must be saved before any TTipus is made, because saving a type without a group throws.
std::shared_ptr<TCsoport> g_csoport;   // the group the types are saved in

std::vector<Kind> kinds()
{
    // A local copy of the statement lookup, because this free function cannot reach the fixture's
    // protected st.
    auto st = [](const char *n) -> db::Statement & { return DM->stmt(QString::fromLatin1(n)); };
    // Loads the same list object twice. The test then expects one item per row, so a second load
    // must not duplicate items.
    auto loadTwice = [](auto list, auto loadOnce) {
        loadOnce(*list);
        loadOnce(*list);
        return std::unique_ptr<TIntIDList>(std::move(list));
    };
    return {
        {"TAltKtgh", "TKOLTSEGHELYEK", [](const QString &n) { return std::make_shared<TAltKtgh>(1, 0, n); },
         [st](TIntID &i) {
             // Each save passes the insert, update and id-query statements of its table with the
             // stamp check off. The stamp test later turns it on with an extra statement.
             return static_cast<TAltKtgh &>(i).SaveToDB(st("iKoltseghely"), st("uKoltseghely"), st("qKtghAzon"), false,
                                                        CurrentUser);
         },
         [st](TIntID &i) { static_cast<TAltKtgh &>(i).DeleteFromDB(st("dKoltseghelyek")); },
         [=]() {
             return loadTwice(std::make_unique<TAltKtghList>(),
                              [st](TAltKtghList &l) { l.LoadFromDB(st("tKoltseghelyek")); });
         }},
        {"TCsoport", "TCSOPORTOK", [](const QString &n) { return std::make_shared<TCsoport>(0, n, 2, "Leírás őű"); },
         [st](TIntID &i) {
             return static_cast<TCsoport &>(i).SaveToDB(st("iCsoportok"), st("uCsoportok"), st("qCsoportAzon"), false,
                                                        CurrentUser);
         },
         [st](TIntID &i) { static_cast<TCsoport &>(i).DeleteFromDB(st("dCsoport")); },
         [=]() {
             return loadTwice(std::make_unique<TCsoportList>(),
                              [st](TCsoportList &l) { l.LoadFromDB(st("tCsoportok")); });
         }},
        {"TTipus", "TTIPUSOK", [](const QString &n) { return std::make_shared<TTipus>(0, n, g_csoport, "M6-os"); },
         [st](TIntID &i) {
             return static_cast<TTipus &>(i).SaveToDB(st("iTipusok"), st("uTipusok"), st("qTipusAzon"), false,
                                                      CurrentUser);
         },
         [st](TIntID &i) { static_cast<TTipus &>(i).DeleteFromDB(st("dTipus")); },
         [=]() {
             // Types are resolved against a group list, so the groups are loaded first. The shared
             // pointer keeps them alive inside the inner lambda.
             auto csoportok = std::make_shared<TCsoportList>();
             csoportok->LoadFromDB(st("tCsoportok"));
             return loadTwice(std::make_unique<TTipusList>(),
                              [st, csoportok](TTipusList &l) { l.LoadFromDB(*csoportok, st("tTipusok")); });
         }},
        {"TAfaTipus", "TAFATIPUSOK", [](const QString &n) { return std::make_shared<TAfaTipus>(0, n, 27); },
         [st](TIntID &i) {
             return static_cast<TAfaTipus &>(i).SaveToDB(st("iAfaTipusok"), st("uAfaTipusok"), st("qAfaTipusAzon"),
                                                         false, CurrentUser);
         },
         [st](TIntID &i) { static_cast<TAfaTipus &>(i).DeleteFromDB(st("dAfaTipusok")); },
         [=]() {
             return loadTwice(std::make_unique<TAfaTipusokList>(),
                              [st](TAfaTipusokList &l) { l.LoadFromDB(st("tAfaTipusok")); });
         }},
        {"TTulajdonsag", "TTULAJDONSAGOK",
         [](const QString &n) { return std::make_shared<TTulajdonsag>(0, n, 1, "Szöveges"); },
         [st](TIntID &i) {
             return static_cast<TTulajdonsag &>(i).SaveToDB(st("iTulajdonsgok"), st("uTulajdonsgok"),
                                                            st("qTulajdonsagAzon"), false, CurrentUser);
         },
         [st](TIntID &i) {
             // A property delete also takes the statement that removes its values.
             static_cast<TTulajdonsag &>(i).DeleteFromDB(st("dTulajdonsagok"), st("dTulajErtekTulajAzon"));
         },
         [=]() {
             return loadTwice(std::make_unique<TTulajdonsagList>(),
                              [st](TTulajdonsagList &l) { l.LoadFromDB(st("tTulajdonsagok")); });
         }},
        {"TPartner", "TPARTNEREK", [](const QString &n) { return partner(0, n, 1); },
         [st](TIntID &i) {
             return static_cast<TPartner &>(i).SaveToDB(st("iPartnerek"), st("uPartnerek"), st("qPartnerekAzon"), false,
                                                        CurrentUser);
         },
         [st](TIntID &i) { static_cast<TPartner &>(i).DeleteFromDB(st("dPartnerek")); },
         [=]() {
             return loadTwice(std::make_unique<TPartnerList>(),
                              [st](TPartnerList &l) { l.LoadFromDB(st("tPartnerek")); });
         }},
    };
}

TEST_F(MasterDataDb, SaveLoadAndDeleteEveryKind)
{
    g_csoport = std::make_shared<TCsoport>(0, "Típusok csoportja", 0, "");
    {
        DialogRecorder rec;
        // Queued Yes for the group's save confirmation.
        rec.answer(dialogs::Yes);
        ASSERT_TRUE(g_csoport->SaveToDB(st("iCsoportok"), st("uCsoportok"), st("qCsoportAzon"), false, CurrentUser));
    }

    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.label);
        const QString table = QString::fromLatin1(k.table);
        // The baseline row count: both declining the save and deleting afterwards must return to
        // it.
        const int before = count("SELECT COUNT(*) FROM " + table);
        const QString name = QStringLiteral("Tőkés Ödön és Fiai - %1 ő ű").arg(QString::fromLatin1(k.label));
        auto item = k.make(name);
        DialogRecorder rec;

        // No: nothing written.
        rec.answer(dialogs::No);
        // Answering No returns false and leaves the id at 0. Exactly one dialog is shown, with No
        // as its escape button.
        EXPECT_FALSE(k.save(*item));
        EXPECT_EQ(item->IntId(), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + table), before);
        ASSERT_EQ(rec.messages().size(), 1u);
        EXPECT_EQ(rec.messages()[0].caption, "Ment");
        EXPECT_EQ(rec.messages()[0].text, "Menti a következőt: " + name);
        EXPECT_EQ(rec.messages()[0].escapeButton, dialogs::No);

        // Yes: inserted, the new id read back, inside a committed transaction.
        rec.clear();
        rec.answer(dialogs::Yes);
        {
            // The save is committed here so the new row is visible to the count queries. The id
            // read back must be positive and match a stored row.
            db::Transaction tr(DM->conDB);
            EXPECT_TRUE(k.save(*item));
            tr.commit();
        }
        EXPECT_GT(item->IntId(), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT FAZONOSITO FROM %1 WHERE FAZONOSITO = %2").arg(table).arg(item->IntId())),
                  item->IntId());

        // Loading twice gives one item per row; the name survives with its accents.
        auto list = k.load();
        // Despite two loads, the list has exactly one item per table row.
        EXPECT_EQ(list->Count(), count("SELECT COUNT(*) FROM " + table));
        auto loaded = list->FindById(item->Id);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Name, name);

        // Update: asks "Frissít" and reports the rows.
        rec.clear();
        rec.answer(dialogs::Yes);
        item->SetName(name + " (új)");
        // An item with an id takes the update path, and the confirmation quotes the new name.
        EXPECT_TRUE(k.save(*item));
        EXPECT_EQ(rec.messages().at(0).caption, "Frissít");
        EXPECT_EQ(rec.messages().at(0).text, "Felülírja az eredetit erre \"" + item->Name + "\"?");

        // Delete; an update of the vanished row reports false.
        k.remove(*item);
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + table), before);
        rec.answer(dialogs::Yes);
        EXPECT_FALSE(k.save(*item));
    }
    // Cleared so that no test after this one holds the group.
    g_csoport.reset();
}

TEST_F(MasterDataDb, TypesWithTheSameNameInTwoGroupsGetTheirOwnIds)
{
    DialogRecorder rec;
    auto a = std::make_shared<TCsoport>(0, "Csoport A", 0, "");
    auto b = std::make_shared<TCsoport>(0, "Csoport B", 0, "");
    auto saveCsoport = [](TCsoport &c) { return c.SaveToDB(st("iCsoportok"), st("uCsoportok"), st("qCsoportAzon"), false, CurrentUser); };
    auto saveTipus = [](TTipus &t) { return t.SaveToDB(st("iTipusok"), st("uTipusok"), st("qTipusAzon"), false, CurrentUser); };
    ASSERT_TRUE(saveCsoport(*a));
    ASSERT_TRUE(saveCsoport(*b));
    // Same name, different groups: each type must still get its own id.
    TTipus ta(0, "Közös", a, ""), tb(0, "Közös", b, "");
    ASSERT_TRUE(saveTipus(ta));
    ASSERT_TRUE(saveTipus(tb));
    EXPECT_GT(ta.IntId(), 0);
    EXPECT_GT(tb.IntId(), 0);
    EXPECT_NE(ta.IntId(), tb.IntId());

    // A type whose group is not in the group list is skipped.
    TCsoportList onlyA;
    onlyA.AddItem(a);
    TTipusList tipusok;
    // Only group A is in the group list, so the type in group B is left out.
    tipusok.LoadFromDB(onlyA, st("tTipusok"));
    EXPECT_NE(tipusok.FindById(ta.Id), nullptr);
    EXPECT_EQ(tipusok.FindById(tb.Id), nullptr);

    FakeCombo combo;
    // Filling by group A yields only the one type of that group.
    tipusok.FillComboByCsoport(combo, *a);
    EXPECT_EQ(combo.count(), 1);

    TTipus noGroup(0, "Csoport nélkül", nullptr, "");
    // A type with no group cannot be saved and throws ECoreError.
    EXPECT_THROW(saveTipus(noGroup), ECoreError);
}

TEST_F(MasterDataDb, PropertyIsStoredTrimmedAndDeletedAfterItsValues)
{
    DialogRecorder rec;
    // Name and description are padded with spaces. The query below finds the row only by the
    // trimmed texts.
    TTulajdonsag t(0, "  Hossz  ", 3, "  mm-ben ", false);
    ASSERT_TRUE(t.SaveToDB(st("iTulajdonsgok"), st("uTulajdonsgok"), st("qTulajdonsagAzon"), false, CurrentUser));
    EXPECT_EQ(count(QStringLiteral("SELECT FAZONOSITO FROM TTULAJDONSAGOK WHERE FNEV = 'Hossz' AND FLEIRAS = 'mm-ben'")),
              t.IntId());

    // One item with a value of this property.
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Érték Partner', 1)");
    exec("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Érték Csoport', 0)");
    exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) SELECT 'Érték Típus', FAZONOSITO FROM TCSOPORTOK WHERE FNEV = 'Érték Csoport'");
    exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('Érték ÁFA', 27)");
    exec("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS) "
         "SELECT 'T-1', 'R-1', 'Tétel', p.FAZONOSITO, p.FAZONOSITO, t.FAZONOSITO, a.FAZONOSITO "
         "FROM TPARTNEREK p, TTIPUSOK t, TAFATIPUSOK a "
         "WHERE p.FNEV = 'Érték Partner' AND t.FNEV = 'Érték Típus' AND a.FNEV = 'Érték ÁFA'");
    exec(QStringLiteral("INSERT INTO TTULAJERTEK (FRAKTKOD, FTULAJDONSAG, FDOUBLE) VALUES ('T-1', %1, 12.5)").arg(t.IntId()));

    // The definition alone cannot go while a value refers to it.
    {
        // The definition's own delete statement fails with db::Error while a value still refers to
        // it. The transaction is not committed.
        db::Transaction tr(DM->conDB);
        st("dTulajdonsagok").param("AZONOSITO").setAsInteger(t.IntId());
        EXPECT_THROW(st("dTulajdonsagok").execute(), db::Error);
    }
    {
        db::Transaction tr(DM->conDB);
        // With the value statement too, DeleteFromDB removes the values and then the definition,
        // so both counts below are zero.
        t.DeleteFromDB(st("dTulajdonsagok"), st("dTulajErtekTulajAzon"));
        tr.commit();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TTULAJERTEK WHERE FTULAJDONSAG = %1").arg(t.IntId())), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TTULAJDONSAGOK WHERE FAZONOSITO = %1").arg(t.IntId())), 0);
}

TEST_F(MasterDataDb, CodesOutsideTheirValueSets)
{
    // Rows with no function or type code. A null code is expected to read as a valid text, not to
    // raise a range error.
    exec("INSERT INTO TCSOPORTOK (FNEV) VALUES ('Null funkció')");
    exec("INSERT INTO TPARTNEREK (FNEV) VALUES ('Null típus')");
    TCsoportList csoportok;
    csoportok.LoadFromDB(st("tCsoportok"));
    bool found = false;
    for (int i = 0; i < csoportok.Count(); ++i) {
        if (csoportok.Items(i)->Name == "Null funkció") {
            found = true;
            EXPECT_EQ(csoportok.Items(i)->FunkcioNev(), "Raktári tétel");
        }
    }
    EXPECT_TRUE(found);
    TPartnerList partnerek;
    partnerek.LoadFromDB(st("tPartnerek"));
    ASSERT_GT(partnerek.Count(), 0);
    for (int i = 0; i < partnerek.Count(); ++i) {
        if (partnerek.Items(i)->Name == "Null típus") {
            EXPECT_EQ(partnerek.Items(i)->TipusNev(), "Mindkettő");
        }
    }

    // Cost-centre type 2 is outside the value set. The load throws ERangeError and its statement
    // must not be left open. The row is deleted so later loads in the suite succeed.
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Rossz típus', 2)");
    TAltKtghList ktgh;
    try {
        ktgh.LoadFromDB(st("tKoltseghelyek"));
        ADD_FAILURE() << "no range error";
    } catch (const ERangeError &e) {
        EXPECT_EQ(e.message(), "Range check error");
    }
    EXPECT_FALSE(st("tKoltseghelyek").isOpen());
    exec("DELETE FROM TKOLTSEGHELYEK WHERE FTIPUS = 2");
}

TEST_F(MasterDataDb, CompanySettings)
{
    // A fresh database: no settings row, CegAdatok stays empty.
    DialogRecorder rec;
    // A fresh database has no settings row: loading shows no message and leaves the record empty.
    LoadCegAdatok();
    EXPECT_TRUE(rec.messages().empty());
    EXPECT_TRUE(CegAdatok.CegNev.isEmpty());
    EXPECT_EQ(CegAdatok.DefRaktar, 0);

    // The settings window's first save stores the defaults.
    TBeallitasok defaults;
    defaults.DefRaktar = 3;
    defaults.CegNev = QStringLiteral("Kőszegi Űrtechnika Kft.");
    // SaveToParams only fills the insert's parameters. The test runs the statement itself and
    // expects one row.
    defaults.SaveToParams(st("iBeallit"), CurrentUser, appclock::now());
    EXPECT_EQ(st("iBeallit").execute(), 1);

    LoadCegAdatok();
    EXPECT_TRUE(rec.messages().empty());
    EXPECT_EQ(CegAdatok.CegNev, "Kőszegi Űrtechnika Kft.");
    EXPECT_EQ(CegAdatok.CegOrszag, "FCegOrszag");
    // Fields the object did not set load as their defaults, such as 2 invoice copies.
    EXPECT_EQ(CegAdatok.DefFizmod, "Készpénz");
    EXPECT_EQ(CegAdatok.DefSzamlamegjegyz, "Köszönjük, hogy nálunk vásárolt!");
    EXPECT_EQ(CegAdatok.DefValutaformat, "HUF");
    EXPECT_EQ(CegAdatok.DefRaktar, 3);
    EXPECT_EQ(CegAdatok.DefKtgh, "0");
    EXPECT_EQ(CegAdatok.SzlaPeldany, 2);

    // Nulls: DefKtgh is empty text in the record, 0 in the settings object;
    // a null copy count reads 0, not the default 2.
    exec("UPDATE TBEALLIT SET FDEFKTGH = NULL, FSZLAPELDANY = NULL");
    LoadCegAdatok();
    EXPECT_EQ(CegAdatok.DefKtgh, "");
    TBeallitasok settings;
    db::Statement &t = st("tBeallit");
    // Closed first so the reopen reads the row changed by the UPDATE.
    t.close();
    t.open();
    ASSERT_FALSE(t.eof());
    settings.LoadFromDataSet(t);
    t.close();
    EXPECT_EQ(settings.DefKtgh, 0);
    EXPECT_EQ(settings.SzlaPeldany, 0);
    EXPECT_EQ(settings.CegNev, "Kőszegi Űrtechnika Kft.");
    // Reset so later tests do not see these settings.
    CegAdatok = RBeallitasok();
}

TEST_F(MasterDataDb, ListsAreInHungarianNameOrder)
{
    // Inserted out of order with accented initials. The load must sort by Hungarian rules, where Á
    // follows A, Ö follows O, and Cs is its own letter after C.
    const QStringList names{"Zsák", "Ásó", "Olló", "Csap", "Öntöző", "Alma", "Cukor"};
    for (const QString &n : names)
        exec(QStringLiteral("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('%1', 0)").arg(n));
    TCsoportList list;
    list.LoadFromDB(st("tCsoportok"));
    QStringList loaded;
    for (int i = 0; i < list.Count(); ++i)
        if (names.contains(list.Items(i)->Name))
            loaded << list.Items(i)->Name;
    EXPECT_EQ(loaded, (QStringList{"Alma", "Ásó", "Cukor", "Csap", "Olló", "Öntöző", "Zsák"}));

    // A row added later is appended behind the rows already in the list.
    exec("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Aba', 0)");
    // Reloading into the filled list keeps the existing order. Aba goes last even though it would
    // sort first by name.
    list.LoadFromDB(st("tCsoportok"));
    EXPECT_EQ(list.Items(list.Count() - 1)->Name, "Aba");
    exec("DELETE FROM TCSOPORTOK WHERE FNEV IN ('Zsák', 'Ásó', 'Olló', 'Csap', 'Öntöző', 'Alma', 'Cukor', 'Aba')");
}

TEST_F(MasterDataDb, AnUpdateWritesOnlyOverTheRowAsItWasLoaded)
{
    // The stamped row tests conflict detection; the unstamped row tests saving when no stamp is
    // present.
    exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA, FIDO) VALUES ('Közös kulcs', 27, '2020-01-02 03:04:05')");
    exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('Bélyegzetlen', 5)");
    auto load = [] {
        auto list = std::make_unique<TAfaTipusokList>();
        list->LoadFromDB(st("tAfaTipusok"));
        return list;
    };
    auto find = [](TAfaTipusokList &list, const QString &name) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.Items(i)->Name == name)
                return list.Items(i);
        return std::shared_ptr<TAfaTipus>();
    };
    auto save = [](TAfaTipus &item) {
        db::Transaction tr(DM->conDB);
        // Passing true together with the time-stamp statement turns on the check against the row
        // as it was loaded.
        const bool saved = item.SaveToDB(st("iAfaTipusok"), st("uAfaTipusok"), st("qAfaTipusAzon"), true,
                                         CurrentUser, &st("qAfaTipusIdo"));
        tr.commit();
        return saved;
    };
    // Two separate loads give two copies of the same row.
    auto first = load();
    auto second = load();
    const auto a = find(*first, "Közös kulcs");
    const auto b = find(*second, "Közös kulcs");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Ido, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));

    // The first save goes through and the item takes the row's new stamp: a second save of it works too.
    a->SetName("Átnevezett kulcs");
    EXPECT_TRUE(save(*a));
    a->Afa = 18;
    EXPECT_TRUE(save(*a));

    // The other copy was loaded before: refused, nothing written.
    const auto conflict = [&save](TAfaTipus &item) -> QString {
        try {
            save(item);
        } catch (const EStaleRowError &e) {
            return e.message();
        }
        return QStringLiteral("no conflict");
    };
    // b was loaded before a's saves, so its save throws EStaleRowError. No transaction is left
    // open, and a's values stay in the row.
    b->Afa = 5;
    EXPECT_TRUE(conflict(*b).contains("módosította"));
    EXPECT_FALSE(DM->conDB.inTransaction());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TAFATIPUSOK WHERE FNEV = 'Átnevezett kulcs' AND FAFA = 18"), 1);

    // A row without a time stamp saves as loaded; a deleted row is reported.
    const auto plain = find(*first, "Bélyegzetlen");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->Ido.isValid());
    plain->Afa = 7;
    EXPECT_TRUE(save(*plain));
    exec("DELETE FROM TAFATIPUSOK WHERE FNEV = 'Bélyegzetlen'");
    plain->Afa = 8;
    // Once the row is gone, the refusal names deletion instead of a change.
    EXPECT_TRUE(conflict(*plain).contains("törölte"));
    exec("DELETE FROM TAFATIPUSOK WHERE FNEV = 'Átnevezett kulcs'");
}

TEST_F(MasterDataDb, CostCentresAndPartnersInUseAreNotDeleted)
{
    // Emptied so that only the settings row inserted below can mark a cost centre as in use.
    exec("DELETE FROM TBEALLIT");
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szállító Zrt.', 1)");
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Vevő Bt.', 2)");
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szabad Kft.', 0)");
    exec("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Használati csoport', 0)");
    exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) SELECT 'Használati típus', FAZONOSITO FROM TCSOPORTOK "
         "WHERE FNEV = 'Használati csoport'");
    exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('Használati áfa', 27)");
    exec("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS) "
         "SELECT 'HASZN-1', 'R1', 'Csavar', p.FAZONOSITO, p.FAZONOSITO, t.FAZONOSITO, a.FAZONOSITO "
         "FROM TPARTNEREK p, TTIPUSOK t, TAFATIPUSOK a WHERE p.FNEV = 'Szállító Zrt.' "
         "AND t.FNEV = 'Használati típus' AND a.FNEV = 'Használati áfa'");
    // Four cost centres: one with stock, one with a movement, one as the default warehouse and one
    // unused.
    for (const char *n : {"Készletes raktár", "Mozgásos műhely", "Alapértelmezett raktár", "Üres raktár"})
        exec(QStringLiteral("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('%1', 1)").arg(QString::fromUtf8(n)));
    TAltKtghList ktgh;
    ktgh.LoadFromDB(st("tKoltseghelyek"));
    TPartnerList partners;
    partners.LoadFromDB(st("tPartnerek"));
    auto ktghNamed = [&ktgh](const char *name) {
        for (int i = 0; i < ktgh.Count(); ++i)
            if (ktgh.Items(i)->Name == QString::fromUtf8(name))
                return ktgh.Items(i);
        return std::shared_ptr<TAltKtgh>();
    };
    auto partnerNamed = [&partners](const char *name) {
        for (int i = 0; i < partners.Count(); ++i)
            if (partners.Items(i)->Name == QString::fromUtf8(name))
                return partners.Items(i);
        return std::shared_ptr<TPartner>();
    };
    // The stock and movement rows below build their cost-centre code from this prefix plus a fixed
    // digit suffix.
    const QString stock = ktghNamed("Készletes raktár")->PositionCodePrefix();
    const QString moves = ktghNamed("Mozgásos műhely")->PositionCodePrefix();
    exec(QStringLiteral("INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG) VALUES ('%1000100010001', 'HASZN-1', 3)")
             .arg(stock));
    exec(QStringLiteral("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, FKTGH_RE, FCEG, "
                        "FELOZMENY, FKONYVELVE) SELECT '2024-05-06', 1, 'HASZN-1', 10, 2, '%1000100010001', "
                        "FAZONOSITO, 0, 0 FROM TPARTNEREK WHERE FNEV = 'Vevő Bt.'")
             .arg(moves));
    exec(QStringLiteral("INSERT INTO TBEALLIT (FDEFRAKTAR, FDEFKTGH) VALUES (%1, 0)")
             .arg(ktghNamed("Alapértelmezett raktár")->IntId()));

    // Each check returns the EInUseError message, or an empty text when nothing refers to the
    // item.
    const auto ktghProblem = [](const TAltKtgh &k) -> QString {
        try {
            k.CheckNotInUse(st("qKtghKeszletDb"), st("qKtghMozgasDb"), st("qKtghBeallit"));
        } catch (const EInUseError &e) {
            return e.message();
        }
        return {};
    };
    const auto partnerProblem = [](const TPartner &p) -> QString {
        try {
            p.CheckNotInUse(st("qPartnerMozgasDb"), st("qPartnerTorzsDb"));
        } catch (const EInUseError &e) {
            return e.message();
        }
        return {};
    };
    // Each message names the item and what uses it. For a cost centre that is a stock line, a
    // movement or the settings default; for a partner it is a movement or a stock item as supplier
    // or maker.
    const struct {
        QString problem;
        QString expected;
    } cases[] = {
        {ktghProblem(*ktghNamed("Készletes raktár")),
         "A(z) \"Készletes raktár\" nem törölhető, mert használatban van: 1 készletsor."},
        {ktghProblem(*ktghNamed("Mozgásos műhely")),
         "A(z) \"Mozgásos műhely\" nem törölhető, mert használatban van: 1 anyagmozgás."},
        {ktghProblem(*ktghNamed("Alapértelmezett raktár")),
         "A(z) \"Alapértelmezett raktár\" nem törölhető, mert használatban van: a beállítások alapértelmezett "
         "raktára."},
        {ktghProblem(*ktghNamed("Üres raktár")), ""},
        {partnerProblem(*partnerNamed("Vevő Bt.")),
         "A(z) \"Vevő Bt.\" nem törölhető, mert használatban van: 1 anyagmozgás."},
        {partnerProblem(*partnerNamed("Szállító Zrt.")),
         "A(z) \"Szállító Zrt.\" nem törölhető, mert használatban van: 1 törzstétel szállítóként vagy "
         "gyártóként."},
        {partnerProblem(*partnerNamed("Szabad Kft.")), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.problem, c.expected);
    // Cleared again so later tests start without a settings row.
    exec("DELETE FROM TBEALLIT");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
