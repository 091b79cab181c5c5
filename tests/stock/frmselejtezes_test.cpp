// The scrapping window against a real database: its position grid, the
// movement it runs, the engine's refusal, its field checks and the picked code.

#include "stockwindow_fixture.h"

#include "core/beallitasok.h"
#include "core/formmessage.h"
#include "platform/clock.h"
#include "platform/errordisplay.h"
#include "stock/frmselejtezes.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The position that the grid lists as 0001|0001|0001 with no box; most lots in these tests lie
// here.
const QString P1 = QStringLiteral("0001000100010001");

class SelejtezesTest : public StockWindowTest {
protected:
    std::unique_ptr<TfrmSelejtezes> open() { return openWindow<TfrmSelejtezes>(); }
    // The widgets are found by object name, so renaming one in the window breaks these lookups.
    static QComboBox *combo(QWidget *w) { return w->findChild<QComboBox *>("cbo_Raktar"); }
    static QTableWidget *grid(QWidget *w) { return w->findChild<QTableWidget *>("grid_Poziciok"); }

    // The grid's cells are joined with '|' one row at a time. An empty grid still yields one row,
    // "||||".
    static QStringList gridRows(QWidget *w) { return StockWindowTest::gridRows(grid(w)); }

    // Code and quantity typed, the item and its positions loaded.
    void enter(TfrmSelejtezes &window, const QString &code, const QString &qty)
    {
        // setText does not leave the field, so ed_RaktKodExit is called directly to load the item
        // and its positions. The quantity is typed afterwards.
        edit(&window, "ed_RaktKod")->setText(code);
        window.ed_RaktKodExit();
        edit(&window, "ed_Mennyiseg")->setText(qty);
    }
};

// Four lots, of which only the first two are A1 in warehouse 1. The grid must list just those,
// with the code uppercased and the item's name, group and type filled in.
TEST_F(SelejtezesTest, GridListsTheItemsPositionsInTheChosenWarehouse)
{
    w().addLot("A1", P1, 5, 10);
    w().addLot("A1", w().position(1, "2", "X").GetCode(), 3.5, 12);
    w().addLot("A1", w().position(2).GetCode(), 4, 10);   // another warehouse
    w().addLot("A", P1, 2, 10);                           // another item
    DialogRecorder rec;
    auto window = open();

    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("a1"));
    window->ed_RaktKodExit();

    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("A1"));
    EXPECT_EQ(edit(window.get(), "ed_Nev")->text(), QStringLiteral("Tétel A1"));
    EXPECT_EQ(edit(window.get(), "ed_Csopor")->text(), QStringLiteral("Anyagok"));
    EXPECT_EQ(edit(window.get(), "ed_Tipus")->text(), QStringLiteral("Csavar"));
    QStringList rows = gridRows(window.get());
    // The test sorts the rows because it does not depend on the order the grid lists them in.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"0001|0001|0001||5,00", "0002|0001|0001|X|3,50"}));
    EXPECT_EQ(grid(window.get())->horizontalHeaderItem(4)->text(), QStringLiteral("Mennyiség"));
    EXPECT_TRUE(rec.texts().isEmpty());

    // An unknown code empties the display; another warehouse lists its own positions.
    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("NINCS"));
    // An unknown code clears the name and leaves the grid with its single empty row, without any
    // dialog.
    window->ed_RaktKodExit();
    EXPECT_EQ(edit(window.get(), "ed_Nev")->text(), QString());
    EXPECT_EQ(gridRows(window.get()), QStringList{"||||"});
    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));
    combo(window.get())->setCurrentIndex(1);
    // Changing the combo in code does not trigger the window's exit handler, so it is called by
    // hand to reload the grid for the other warehouse.
    window->KtghComboExit(combo(window.get()));
    EXPECT_EQ(gridRows(window.get()), QStringList{"0001|0001|0001||4,00"});
    EXPECT_TRUE(rec.texts().isEmpty());
}

// Scrapping 6 from lots of 5 at 10 and 4 at 12 takes all of the older lot and 1 of the newer one.
// That leaves 3 at 12, worth 36, with two booked movement rows of code 7 from P1 to nowhere.
TEST_F(SelejtezesTest, ScrapsFromTheSelectedPositionOldestLotFirst)
{
    const int lot1 = w().addLot("A1", P1, 5, 10);
    const int lot2 = w().addLot("A1", P1, 4, 12);
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("A1"), QStringLiteral("6"));

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"A selejtezés megtörtént..."});
    const StockRow s = w().stock(P1, "A1");
    EXPECT_DOUBLE_EQ(s.mennyiseg, 3);
    EXPECT_DOUBLE_EQ(s.ertek, 36);
    const auto rows = w().movements("FMOZGASKOD = 7");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].elozmeny, lot1);
    EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 5);
    EXPECT_DOUBLE_EQ(rows[0].nettoar, 10);
    EXPECT_EQ(rows[1].elozmeny, lot2);
    EXPECT_DOUBLE_EQ(rows[1].mennyiseg, 1);
    EXPECT_DOUBLE_EQ(rows[1].nettoar, 12);
    for (const auto &r : rows) {
        EXPECT_EQ(r.rol, P1);
        EXPECT_EQ(r.re, QString());
        EXPECT_EQ(r.konyvelve, 1);
    }
    // After a success the line is reset: code and quantity emptied, first warehouse chosen, grid
    // empty and the focus back on the code.
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QString());
    EXPECT_EQ(combo(window.get())->currentIndex(), 0);
    EXPECT_EQ(gridRows(window.get()), QStringList{"||||"});
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));
}

// 9,5 exceeds the 9 held. The engine's critical message comes, stock stays 9 worth 5 × 10 + 4 × 12
// = 98, and no row is added, yet code and quantity are still emptied.
TEST_F(SelejtezesTest, MoreThanTheStockShowsTheEnginesMessageAndChangesNothing)
{
    w().addLot("A1", P1, 5, 10);
    w().addLot("A1", P1, 4, 12);
    const size_t before = w().movements().size();
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("A1"), QStringLiteral("9,5"));

    window->btn_OkClick();

    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, applicationTitle());
    EXPECT_EQ(rec.messages()[0].icon, dialogs::Icon::Critical);
    EXPECT_TRUE(rec.texts()[0].startsWith("Nincs ennyi a tételből a kijelölt raktári helyen:")) << rec.texts()[0].toStdString();
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 9);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").ertek, 98);
    EXPECT_EQ(w().movements().size(), before);
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QString());
}

// Quantity 0 passes the window's number check but the movement refuses it. Unlike the engine's
// refusal, this one keeps the typed fields.
TEST_F(SelejtezesTest, QuantityTheMovementRefusesKeepsTheFields)
{
    w().addLot("A1", P1, 5, 10);
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("A1"), QStringLiteral("0"));

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"Anyagmozgás esetén a Menyiség nem lehet 0 vagy annál kisebb!!!"});
    EXPECT_EQ(w().movements("FMOZGASKOD = 7").size(), 0u);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 5);
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("A1"));
    EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QStringLiteral("0"));
}

// The checks run in field order: code, quantity format, warehouse, then position row. Each case
// breaks only one of them and expects its message and the focus on that field.
TEST_F(SelejtezesTest, ChecksStopAtTheFirstFailingFieldAndFocusIt)
{
    w().addLot("A1", P1, 5, 10);
    struct Case {
        QString code, qty;
        int comboIndex;
        QString message;
        const char *focus;
    };
    const Case cases[] = {
        {"", "1", 0, "A raktári kód nem lehet üres...", "ed_RaktKod"},
        {"A1", "1.5", 0, "Helytelen számformátum...", "ed_Mennyiseg"},   // the locale's separator is a comma
        {"A1", "1", -1, "Válasszon raktárat/költséghelyet...", "cbo_Raktar"},
        {"B", "1", 0, "Ki kell jelölni a raktári poziciót...", "grid_Poziciok"},   // no stock: no position row
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        auto window = open();
        enter(*window, c.code, c.qty);
        combo(window.get())->setCurrentIndex(c.comboIndex);
        DialogRecorder rec;
        window->btn_OkClick();
        EXPECT_EQ(rec.texts().value(0), c.message);
        EXPECT_EQ(QApplication::focusWidget(), window->findChild<QWidget *>(c.focus));
    }
    EXPECT_EQ(w().movements("FMOZGASKOD = 7").size(), 0u);
}

// A plain cost centre needs no selected row: the current row's position is
// used, and where the grid lists nothing, the cost centre's own position.
TEST_F(SelejtezesTest, PlainCostCentreScrapsWithoutASelectedRow)
{
    // A cost centre of type 0; its position code is "0003000000000000", and its lots lie there.
    w().exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Műhely', 0)");   // id 3
    const QString own = QStringLiteral("0003000000000000");
    w().addLot("A1", own, 5, 10);
    DialogRecorder rec;
    auto window = open();
    combo(window.get())->setCurrentIndex(combo(window.get())->findText(QStringLiteral("Műhely")));
    enter(*window, QStringLiteral("A1"), QStringLiteral("2"));
    // No row is selected, so the window must find the position by itself.
    grid(window.get())->clearSelection();

    window->btn_OkClick();
    // 2 of the 5 at 10 go, leaving 3 worth 30.
    EXPECT_EQ(rec.texts(), QStringList{"A selejtezés megtörtént..."});
    EXPECT_DOUBLE_EQ(w().stock(own, "A1").mennyiseg, 3);
    EXPECT_DOUBLE_EQ(w().stock(own, "A1").ertek, 30);

    rec.clear();
    enter(*window, QStringLiteral("B"), QStringLiteral("1"));   // listed nowhere: no lot to take
    window->btn_OkClick();
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].icon, dialogs::Icon::Critical);
    // The refused B adds nothing, so only the single row of the first scrap remains.
    EXPECT_EQ(w().movements("FMOZGASKOD = 7").size(), 1u);
    // The added cost centre is deleted again.
    w().exec("DELETE FROM TKOLTSEGHELYEK WHERE FNEV = 'Műhely'");
}

// Leaving the quantity field rewrites a number with two decimals and a comma. A text that is no
// number is kept as typed, and a message without the trailing dots is shown.
TEST_F(SelejtezesTest, QuantityIsRewrittenWithTwoDecimalsWhenLeft)
{
    DialogRecorder rec;
    auto window = open();
    QLineEdit *qty = edit(window.get(), "ed_Mennyiseg");
    qty->setText(QStringLiteral("3"));
    window->ed_MennyisegExit();
    EXPECT_EQ(qty->text(), QStringLiteral("3,00"));
    qty->setText(QStringLiteral("3x"));
    window->ed_MennyisegExit();
    EXPECT_EQ(qty->text(), QStringLiteral("3x"));
    EXPECT_EQ(rec.texts(), QStringList{"Helytelen számformátum"});
}

TEST_F(SelejtezesTest, PickedCodeArrivesAsFormMessage)
{
    w().addLot("A1", P1, 5, 10);
    DialogRecorder rec;
    auto window = open();
    QWidget *requester = nullptr;
    // The picker callback receives the window asking for an item, so the test records it instead
    // of opening a picker.
    window->SetItemPicker([&](QWidget *r) { requester = r; });
    window->sbtn_AnyagokClick();
    EXPECT_EQ(requester, window.get());

    enter(*window, QStringLiteral("A1"), QString());
    ASSERT_EQ(gridRows(window.get()).size(), 1);
    ASSERT_NE(gridRows(window.get())[0], QStringLiteral("||||"));

    // A form message with any other id leaves the code field alone.
    TFormMessage other(QStringLiteral("B"), kFormMessageStockCode + 1);
    QCoreApplication::sendEvent(window.get(), &other);
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("A1"));

    edit(window.get(), "ed_Mennyiseg")->setFocus();
    TFormMessage picked(QStringLiteral("gy"), kFormMessageStockCode);
    // A message with the stock-code id puts the code in uppercase, empties the grid and focuses
    // the code field, but the item's data still show A1.
    QCoreApplication::sendEvent(window.get(), &picked);
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("GY"));
    EXPECT_EQ(edit(window.get(), "ed_Nev")->text(), QStringLiteral("Tétel A1"));   // loaded when the field is left
    EXPECT_EQ(gridRows(window.get()), QStringList{"||||"});
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));

    // A real focus change out of the code field loads GY, which the earlier direct call to
    // ed_RaktKodExit did by hand.
    edit(window.get(), "ed_Mennyiseg")->setFocus();   // leaving the field loads the picked item
    EXPECT_EQ(edit(window.get(), "ed_Nev")->text(), QStringLiteral("Tétel GY"));
    EXPECT_EQ(edit(window.get(), "ed_Csopor")->text(), QStringLiteral("Készletek"));
    EXPECT_TRUE(rec.texts().isEmpty());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
