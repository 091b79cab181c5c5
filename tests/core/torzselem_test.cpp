// The master item against the database: saving and loading with property
// values and picture, the overwrite question, components and deletion.

#include "support/stock/engine_support.h"

#include "platform/clock.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QBuffer>
#include <gtest/gtest.h>

namespace {

class TorzsElemTest : public ::testing::Test {
protected:
    // Each test gets its own world and dialog recorder, built before SetUp runs.
    StockWorld w{QStringLiteral("torzselem")};
    DialogRecorder rec;

    void SetUp() override
    {
        // The C locale makes "3.25" parse with a dot and read back unchanged.
        applocale::setLocale(QLocale::c());
        // The tests later find these properties by ids "1" and "2", so the two inserts must
        // receive those ids. The list is reloaded after the inserts so it sees them.
        w.exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS) VALUES ('Hossz', 3)");
        w.exec("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS) VALUES ('Szín', 1)");
        w.lists.tulajdonsagok.LoadFromDB(w.dm->stmt("tTulajdonsagok"));
    }
    void TearDown() override { applocale::resetLocale(); }

    std::shared_ptr<TTorzsElem> fresh(const QString &code)
    {
        auto &l = w.lists;
        return std::make_shared<TTorzsElem>(code, &l.partners, &l.csoportok, &l.tipusok, &l.afak, &l.tulajdonsagok);
    }
    // The transaction is committed whether or not SaveToDB saved, so a refused overwrite still
    // ends the transaction.
    bool save(TTorzsElem &item, const TKep *kep)
    {
        TDM &d = *w.dm;
        db::Transaction tr(d.conDB);
        const bool saved = item.SaveToDB(d.stmt("iTorzs"), d.stmt("uTorzs"), d.stmt("qTorzsRaktKod"),
                                         d.stmt("iTulajErtek"), d.stmt("uTulajErtek"), d.stmt("qTulajErtekAzon"),
                                         false, kep, "tellam");
        tr.commit();
        return saved;
    }
    void addValue(TTorzsElem &item, const QString &tulajdonsag, const QString &text)
    {
        auto def = w.lists.tulajdonsagok.FindItem(tulajdonsag);
        // The id is the current count, so values are numbered 0, 1, … in the order they are added,
        // and each text is parsed by its property's type.
        auto value = std::make_shared<TTulajdonsagErtek>(item.Ertekek.Count(), "tulaj", &item, def);
        value->SetValue(text, def->Tipus());
        item.Ertekek.AddItem(std::static_pointer_cast<TIntID>(value));
    }
};

TEST_F(TorzsElemTest, SavedItemLoadsBackWithValuesAndPicture)
{
    auto &l = w.lists;
    auto item = TTorzsElem::CreateFull("UJ-1", "REND-1", "Új tétel", &l.partners, &l.csoportok, &l.tipusok,
                                       &l.afak, &l.tulajdonsagok, l.partners.FindItem("7"), l.partners.FindItem("7"),
                                       l.tipusok.FindItem("1"), l.afak.FindItem("1"), 12.5, 20, 3, 5, "KG", "VTSZ",
                                       "leírás", false);
    addValue(*item, "1", "3.25");
    addValue(*item, "2", "#NULL#");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    TKep kep;
    kep.setImage(image);
    // The queued Yes answers the save question; the text check shows a new item asks only that one
    // question.
    rec.answer(dialogs::Yes);
    ASSERT_TRUE(save(*item, &kep));
    ASSERT_EQ(rec.texts(), QStringList{"Menti a következőt: Új tétel"});

    auto loaded = fresh("UJ-1");
    TKep loadedKep;
    ASSERT_TRUE(loaded->LoadFromDB(w.dm->stmt("qTorzsRaktKod"), w.dm->stmt("qTulajErtekekRaktKod"), &loadedKep));
    EXPECT_EQ(loaded->Name, QStringLiteral("Új tétel"));
    EXPECT_EQ(loaded->Beszallito->IntId(), 7);
    EXPECT_DOUBLE_EQ(loaded->BeszIdo, 5);
    EXPECT_EQ(loaded->Egyseg, QStringLiteral("KG"));
    ASSERT_EQ(loaded->Ertekek.Count(), 1);   // the "#NULL#" value is not loaded back
    EXPECT_EQ(loaded->Ertekek.Items(0)->GetValueText(), QStringLiteral("3.25"));
    EXPECT_EQ(loadedKep.image().size(), QSize(4, 4));

    auto byOrder = fresh(QString());
    // The item is found by its order code together with supplier 7, and the raktári code comes
    // back as UJ-1.
    ASSERT_TRUE(byOrder->LoadByRendKod("REND-1", 7, w.dm->stmt("qTorzsRendKodBesz"), w.dm->stmt("qTulajErtekekRaktKod")));
    EXPECT_EQ(byOrder->Id, QStringLiteral("UJ-1"));

    loaded->Name = "Átnevezve";
    // Answering No to the overwrite question makes the save return false, and reloading shows the
    // stored name is unchanged.
    rec.answer(dialogs::No);
    EXPECT_FALSE(save(*loaded, nullptr));
    EXPECT_EQ(rec.texts().last(), QStringLiteral("A raktári kód már létezik! Felülírja?"));
    auto again = fresh("UJ-1");
    again->LoadFromDB(w.dm->stmt("qTorzsRaktKod"), w.dm->stmt("qTulajErtekekRaktKod"));
    EXPECT_EQ(again->Name, QStringLiteral("Új tétel"));
}

TEST_F(TorzsElemTest, ItemWithoutPictureStoresNull)
{
    auto item = w.item("A1");
    rec.answer(dialogs::Yes);
    ASSERT_TRUE(save(*item, nullptr));
    db::Statement q(w.dm->conDB, "SELECT FIMAGE FROM TTORZS WHERE FRAKTKOD = 'A1'");
    q.open();
    // A save without a picture stores NULL in FIMAGE rather than an empty stream.
    EXPECT_TRUE(q.field("FIMAGE").isNull());
    q.close();
}

TEST_F(TorzsElemTest, ComponentsStopAtTheFirstMissingOne)
{
    w.exec("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS) "
           "VALUES ('C', 'R-C', 'C', 7, 7, 1, 1)");
    // The component row for C is added and removed again, so GY is left with only the components
    // it already had.
    w.exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('GY', 'C', 4)");
    w.exec("DELETE FROM TRAKTGYUJTO WHERE FTETELKOD = 'C'");
    auto gy = w.item("GY");
    ASSERT_EQ(gy->Gyujto.Count(), 2);
    EXPECT_DOUBLE_EQ(gy->Gyujto.Items(0)->Mennyiseg, 2);
    EXPECT_EQ(gy->Gyujto.Items(1)->Id, QStringLiteral("B"));

    // A component row whose item has gone from the master table (the
    // foreign key of an installed database may be missing): "AZ" after "A".
    db::Statement gyujtoQ(w.dm->conDB,
                          "SELECT fTetelkod, fMennyiseg FROM tRaktGyujto WHERE fGyujtoKod = :RaktKod UNION ALL "
                          "SELECT CAST('AZ' AS VARCHAR(70)), CAST(1 AS DOUBLE PRECISION) FROM RDB$DATABASE "
                          "ORDER BY 1");
    // The extra "AZ" row has no master item, and ORDER BY 1 puts it after "A". Loading keeps "A",
    // stops at "AZ" with one message and leaves the component query closed.
    auto broken = fresh("GY");
    broken->LoadGyujto(gyujtoQ, w.dm->stmt("qTorzsRaktKod"), w.dm->stmt("qTulajErtekekRaktKod"));
    EXPECT_EQ(broken->Gyujto.Count(), 1);
    EXPECT_EQ(rec.texts(), QStringList{"Nem létező raktári kód!"});
    EXPECT_FALSE(gyujtoQ.isOpen());
}

TEST_F(TorzsElemTest, DeleteRemovesOwnComponentRowsOnly)
{
    w.exec("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS) "
           "VALUES ('GY2', 'R-GY2', 'GY2', 7, 7, 3, 1)");
    w.exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('GY2', 'A', 1)");
    auto a = w.item("A");
    TDM &d = *w.dm;
    // A is still a component of GY and GY2: the server refuses the item row.
    EXPECT_THROW(a->DeleteFromDB(d.stmt("dTorzs"), d.stmt("dTulajErtekRaktkod"), d.stmt("dRaktGyujtoGyujtoKod")),
                 db::Error);
    auto gy2 = w.item("GY2");
    // Deleting GY2 returns 1 and removes the component rows stored under GY2. GY keeps both its
    // components, so A's row under GY is untouched.
    EXPECT_EQ(gy2->DeleteFromDB(d.stmt("dTorzs"), d.stmt("dTulajErtekRaktkod"), d.stmt("dRaktGyujtoGyujtoKod")), 1);
    EXPECT_EQ(w.item("GY2"), nullptr);
    EXPECT_EQ(w.item("GY")->Gyujto.Count(), 2);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
