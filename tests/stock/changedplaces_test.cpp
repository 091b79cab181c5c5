// The stock windows when another user's program retyped the place a line
// goes into (or comes from) after the window loaded its lists: the movement
// is refused with a Hungarian message, nothing is written, and the window
// shows the places as they stand now.

#include "stockwindow_fixture.h"

#include "core/masterdataobjects.h"
#include "stock/frmarubeerkezes.h"
#include "stock/frmarubeerkkonyvel.h"
#include "stock/frmarubeerkkonyvellista.h"
#include "stock/frmathelyezesrakthelykozott.h"
#include "stock/frmleltartobblet.h"
#include "support/recordingdialogs.h"
#include "widgets/idlistadapters.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString P1 = QStringLiteral("0001000100010001");
const QString kRaktar4IsCostCentre = QStringLiteral(
    "A(z) \"Raktar4\" típusát időközben valaki más megváltoztatta: már nem raktár, hanem költséghely. A raktári "
    "mozgás nem lett rögzítve; a lista újratöltődik, válasszon újra!");

class ChangedPlacesTest : public StockWindowTest {
protected:
    static void SetUpTestSuite()
    {
        StockWindowTest::SetUpTestSuite();
        s_world->exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Raktar4', 1)");
        s_other = s_world->openSecond();
    }
    static void TearDownTestSuite()
    {
        s_other.reset();
        StockWindowTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        StockWindowTest::SetUp();
        w().exec("UPDATE TKOLTSEGHELYEK SET FTIPUS = 1");
        w().exec("UPDATE TPARTNEREK SET FTIPUS = 1");
    }

    // What another user's program commits.
    static void other(const QString &sql) { s_other->conDB.executeImmediate(sql); }
    static void retypeRaktar4() { other("UPDATE TKOLTSEGHELYEK SET FTIPUS = 0 WHERE FNEV = 'Raktar4'"); }

    // Stock rows and movement rows at the positions of Raktar4.
    static int rowsAtRaktar4()
    {
        db::Statement q(w().dm->conDB,
                        QStringLiteral("SELECT (SELECT COUNT(*) FROM TKESZLET WHERE FKTGH STARTING WITH :K) + "
                                       "(SELECT COUNT(*) FROM TANYAGMOZGAS WHERE FKTGH_RE STARTING WITH :K OR "
                                       "FKTGH_ROL STARTING WITH :K) FROM RDB$DATABASE"));
        q.param("K").setAsString(QString::number(raktar4Id()).rightJustified(4, QLatin1Char('0')));
        q.open();
        const int n = q.field(0).asInteger();
        q.close();
        return n;
    }
    static int raktar4Id()
    {
        db::Statement q(w().dm->conDB, QStringLiteral("SELECT FAZONOSITO FROM TKOLTSEGHELYEK WHERE FNEV = 'Raktar4'"));
        q.open();
        const int id = q.field(0).asInteger();
        q.close();
        return id;
    }
    // The kind of the named entry as the combo box holds it now; -1 when it is not offered.
    static int offeredKind(QComboBox *combo, const QString &name)
    {
        const int index = combo->findText(name);
        const auto ktgh = index < 0 ? nullptr : std::dynamic_pointer_cast<TAltKtgh>(ComboItem(combo, index));
        return ktgh ? ktgh->Tipus : -1;
    }
    static void choose(QComboBox *combo, const QString &name)
    {
        combo->setCurrentIndex(combo->findText(name));
        ASSERT_GE(combo->currentIndex(), 0) << name.toStdString();
    }
    static void typePosition(QWidget *window)
    {
        for (const char *name : {"ed_Sor", "ed_Oszlop", "ed_Polc"})
            edit(window, name)->setText(QStringLiteral("1"));
    }

    static inline std::unique_ptr<TDM> s_other;
};

} // namespace

// "Leltártöbblet" into Raktar4, which the other user made a cost centre while
// the line was being typed: refused, nothing booked, and the warehouse list
// no longer offers it.
TEST_F(ChangedPlacesTest, SurplusIntoAWarehouseRetypedMeanwhileIsRefused)
{
    DialogRecorder rec;
    auto window = openWindow<TfrmLeltarTobblet>();
    QComboBox *raktar = window->findChild<QComboBox *>("cbo_Raktar");
    choose(raktar, "Raktar4");
    edit(window.get(), "ed_RaktKod")->setText("A1");
    window->ed_RaktKodExit();
    edit(window.get(), "ed_Mennyiseg")->setText("2");
    typePosition(window.get());
    edit(window.get(), "ed_NettoAr")->setText("10");
    retypeRaktar4();

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{kRaktar4IsCostCentre});
    EXPECT_EQ(rowsAtRaktar4(), 0);
    EXPECT_TRUE(w().movements().empty());
    EXPECT_EQ(offeredKind(raktar, "Raktar4"), -1);
    EXPECT_EQ(raktar->currentIndex(), -1);
    EXPECT_FALSE(w().dm->conDB.inTransaction());

    // Chosen again as a warehouse once the other user retypes it back: booked.
    other("UPDATE TKOLTSEGHELYEK SET FTIPUS = 1 WHERE FNEV = 'Raktar4'");
    rec.clear();
    TfrmLeltarTobblet later(nullptr);
    EXPECT_EQ(offeredKind(later.findChild<QComboBox *>("cbo_Raktar"), "Raktar4"), khRaktar);
}

// The transfer offers every cost centre: the target (and likewise the source)
// still listed, now with the kind it has; the source's stock untouched.
TEST_F(ChangedPlacesTest, TransferBetweenPlacesRetypedMeanwhileIsRefused)
{
    const struct {
        const char *label;
        const char *retype;   // what the other user does
        const char *message;
        int rolKind, raKind;   // as the combo boxes hold the two places afterwards
    } cases[] = {
        {"target made a cost centre", "UPDATE TKOLTSEGHELYEK SET FTIPUS = 0 WHERE FNEV = 'Raktar4'",
         "A(z) \"Raktar4\" típusát időközben valaki más megváltoztatta: már nem raktár, hanem költséghely.", khRaktar,
         khKoltseghely},
        {"source made a cost centre", "UPDATE TKOLTSEGHELYEK SET FTIPUS = 0 WHERE FNEV = 'Főraktár'",
         "A(z) \"Főraktár\" típusát időközben valaki más megváltoztatta: már nem raktár, hanem költséghely.",
         khKoltseghely, khRaktar},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        w().addLot("A1", P1, 5, 10);
        DialogRecorder rec;
        auto window = openWindow<TfrmAthelyezesRaktHelyKozott>();
        QComboBox *rol = window->findChild<QComboBox *>("cbo_RaktRol");
        QComboBox *ra = window->findChild<QComboBox *>("cbo_RaktRa");
        choose(rol, "Főraktár");
        edit(window.get(), "ed_RaktKod")->setText("A1");
        window->ed_RaktKodExit();
        edit(window.get(), "ed_Mennyiseg")->setText("2");
        choose(ra, "Raktar4");
        typePosition(window.get());
        other(QString::fromUtf8(c.retype));

        window->btn_OkClick();

        ASSERT_EQ(rec.texts().size(), 1) << rec.texts().join('|').toStdString();
        EXPECT_TRUE(rec.texts()[0].startsWith(QString::fromUtf8(c.message))) << rec.texts()[0].toStdString();
        EXPECT_EQ(rowsAtRaktar4(), 0);
        EXPECT_EQ(w().movements().size(), 1u);   // the lot alone
        EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 5);
        EXPECT_EQ(offeredKind(rol, "Főraktár"), c.rolKind);
        EXPECT_EQ(offeredKind(ra, "Raktar4"), c.raKind);
        EXPECT_EQ(rol->currentText(), QStringLiteral("Főraktár"));   // the choice stays while offered
        EXPECT_EQ(ra->currentText(), QStringLiteral("Raktar4"));
    }
}

// "Áru beérkezés könyvelése" into Raktar4 made a cost centre meanwhile: the
// receipt stays unposted, no stock, and the warehouse list drops Raktar4.
TEST_F(ChangedPlacesTest, ReceiptPostingIntoAWarehouseRetypedMeanwhileIsRefused)
{
    w().exec("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, FKTGH_ROL, FKTGH_RE, "
             "FCEG, FELOZMENY, FKONYVELVE, FFIFO, FBIZONYLATSZAM) VALUES (CURRENT_TIMESTAMP, 1, 'A1', 10, 2, '', '', "
             "7, 0, 0, 0, 'SZ-1')");
    DialogRecorder rec;
    auto window = openWindow<TfrmAruBeerkKonyvel>();
    ASSERT_EQ(window->List()->rowCount(), 1);
    QComboBox *raktar = window->findChild<QComboBox *>("cbo_Raktar");
    choose(raktar, "Raktar4");
    typePosition(window.get());
    retypeRaktar4();

    rec.answer(dialogs::Yes);   // the position is new
    rec.answer(dialogs::Yes);   // post it
    window->btn_KonyvelClick();

    ASSERT_EQ(rec.texts().size(), 3) << rec.texts().join('|').toStdString();
    EXPECT_EQ(rec.texts()[2], kRaktar4IsCostCentre);
    EXPECT_EQ(rowsAtRaktar4(), 0);
    const auto rows = w().movements();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].konyvelve, 0);
    EXPECT_EQ(window->List()->rowCount(), 1);
    EXPECT_EQ(offeredKind(raktar, "Raktar4"), -1);
    EXPECT_FALSE(w().dm->conDB.inTransaction());
}

// "Áru beérkezés" from a supplier the other user made a customer meanwhile:
// nothing recorded, and the supplier list no longer offers it.
TEST_F(ChangedPlacesTest, ReceiptFromASupplierMadeACustomerMeanwhileIsRefused)
{
    DialogRecorder rec;
    auto window = openWindow<TfrmAruBeerkezes>();
    auto *ceg = window->findChild<QComboBox *>("cbo_Ceg");
    ASSERT_NE(ceg, nullptr);
    choose(ceg, "Szállító Kft");
    edit(window.get(), "ed_Bizonylat")->setText("SZ-2");
    edit(window.get(), "ed_RendKod")->setText("R-A1");
    edit(window.get(), "ed_RaktKod")->setText("A1");
    edit(window.get(), "ed_BeszAr")->setText("10");
    edit(window.get(), "ed_Mennyiseg")->setText("2");
    choose(window->findChild<QComboBox *>("cbo_Raktar"), "Főraktár");
    other("UPDATE TPARTNEREK SET FTIPUS = 2 WHERE FNEV = 'Szállító Kft'");

    window->btn_OkClick();

    ASSERT_EQ(rec.texts().size(), 1) << rec.texts().join('|').toStdString();
    EXPECT_TRUE(rec.texts()[0].startsWith("A(z) \"Szállító Kft\" partnert időközben valaki más vevővé változtatta"))
        << rec.texts()[0].toStdString();
    EXPECT_TRUE(w().movements().empty());
    EXPECT_EQ(ceg->findText("Szállító Kft"), -1);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
