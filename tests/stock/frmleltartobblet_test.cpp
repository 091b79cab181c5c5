// The inventory surplus window against a real database: the receipt prices,
// the booking into the typed position, the field checks, the grid copy and
// the collector's box.

#include "stockwindow_fixture.h"

#include "core/beallitasok.h"
#include "platform/clock.h"
#include "platform/errordisplay.h"
#include "stock/frmleltartobblet.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Warehouse 1, row 1, column 1, shelf 1 with no box, in the form the position test below traces.
const QString P1 = QStringLiteral("0001000100010001");

class LeltarTobbletTest : public StockWindowTest {
protected:
    std::unique_ptr<TfrmLeltarTobblet> open() { return openWindow<TfrmLeltarTobblet>(); }
    static QLineEdit *edit(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(name); }
    static QComboBox *combo(QWidget *w) { return w->findChild<QComboBox *>("cbo_Raktar"); }
    static QTableWidget *grid(QWidget *w) { return w->findChild<QTableWidget *>("grid_Poziciok"); }
    static QString text(QWidget *w, const char *name) { return edit(w, name)->text(); }
    // Order: ed_MinAr, ed_MaxAr, ed_AtlagAr, as the expected lists compare them.
    static QStringList prices(QWidget *w)
    {
        return {text(w, "ed_MinAr"), text(w, "ed_MaxAr"), text(w, "ed_AtlagAr")};
    }

    // An unposted goods receipt (code 1) of the item.
    void addReceipt(const char *anyag, double qty, double price)
    {
        // Writes a raw receipt row (code 1, company 7, unposted) straight into the table. The
        // price fields are computed from such rows, whoever wrote them.
        w().exec(QStringLiteral("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, "
                                "FKTGH_ROL, FKTGH_RE, FCEG, FELOZMENY, FKONYVELVE, FFIFO) VALUES "
                                "(CURRENT_TIMESTAMP, 1, '%1', %2, %3, '', '', 7, 0, 0, 0)")
                     .arg(QLatin1String(anyag))
                     .arg(price)
                     .arg(qty));
    }
    // Movement rows of the code whose document number is empty.
    int withoutDocument(int kod)
    {
        // COALESCE makes a NULL document number count as empty, as well as an empty string.
        db::Statement q(w().dm->conDB, QStringLiteral("SELECT COUNT(*) AS N FROM TANYAGMOZGAS WHERE FMOZGASKOD = :K "
                                                      "AND COALESCE(FBIZONYLATSZAM, '') = ''"));
        q.param("K").setAsInteger(kod);
        q.open();
        const int n = q.field("N").asInteger();
        q.close();
        return n;
    }

    // Code, quantity, the typed position and the price; the item loaded.
    void enter(TfrmLeltarTobblet &window, const QString &code, const QString &qty, const QStringList &position,
               const QString &price)
    {
        edit(&window, "ed_RaktKod")->setText(code);
        window.ed_RaktKodExit();
        edit(&window, "ed_Mennyiseg")->setText(qty);
        // Only enabled position fields are typed, so a collector's locked ed_Doboz keeps its own
        // code. position.value(i) gives an empty string for a part that is not listed.
        const char *names[] = {"ed_Sor", "ed_Oszlop", "ed_Polc", "ed_Doboz"};
        for (int i = 0; i < 4; ++i)
            if (edit(&window, names[i])->isEnabled())
                edit(&window, names[i])->setText(position.value(i));
        edit(&window, "ed_NettoAr")->setText(price);
    }
};

TEST_F(LeltarTobbletTest, ReceiptPricesFollowEveryChangeOfTheCode)
{
    // Receipts of 2 at 100 and 1 at 130 give min 100, max 130 and an average weighted by quantity
    // of (200 + 130) / 3 = 110.
    addReceipt("A1", 2, 100);
    addReceipt("A1", 1, 130);
    // The lot of 1 at 500 is no code-1 receipt, so it is neither the max nor part of the average.
    w().addLot("A1", P1, 1, 500);   // a posting is no receipt
    DialogRecorder rec;
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Leltártöbblet"));
    // Before any code is typed the price fields are blank, not "0,00".
    EXPECT_EQ(prices(window.get()), (QStringList{"", "", ""}));

    QLineEdit *code = edit(window.get(), "ed_RaktKod");
    // keyClicks sends each character separately, so the prices are recomputed after every change
    // of the text. The lower-case "a" shows up as "A" in the field.
    QTest::keyClicks(code, QStringLiteral("a"));
    // Item "A" has no receipt, so all three prices fall to 0.
    EXPECT_EQ(prices(window.get()), (QStringList{"0,00", "0,00", "0,00"}));   // "A": no receipt
    QTest::keyClicks(code, QStringLiteral("1"));
    EXPECT_EQ(code->text(), QStringLiteral("A1"));
    EXPECT_EQ(prices(window.get()), (QStringList{"100,00", "130,00", "110,00"}));
    // Emptying the code resets the prices to zero as well.
    code->clear();
    EXPECT_EQ(prices(window.get()), (QStringList{"0,00", "0,00", "0,00"}));
    // Changing the code never raises a dialog.
    EXPECT_TRUE(rec.texts().isEmpty());
}

TEST_F(LeltarTobbletTest, BooksIntoTheTypedPositionAndKeepsItForTheNextItem)
{
    w().addLot("A1", P1, 2, 10);
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("A1"), QStringLiteral("2,5"), {"1", "1", "1", ""}, QStringLiteral("12"));

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"A leltártöbblet rögzítése megtörtént..."});
    const StockRow s = w().stock(P1, "A1");
    // Existing 2 worth 20 (2 × 10), plus 2.5 at 12 worth 30, gives 4.5 worth 50.
    EXPECT_DOUBLE_EQ(s.mennyiseg, 4.5);
    EXPECT_DOUBLE_EQ(s.ertek, 50);
    const auto rows = w().movements("FMOZGASKOD = 8");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].re, P1);
    EXPECT_EQ(rows[0].rol, QString());
    EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 2.5);
    EXPECT_DOUBLE_EQ(rows[0].nettoar, 12);
    // Unlike an opening line, a surplus (code 8) is booked into the stock at once and marked
    // posted, with no document number.
    EXPECT_EQ(rows[0].konyvelve, 1);
    EXPECT_EQ(rows[0].ceg, 0);
    EXPECT_EQ(rows[0].datum, appclock::today());
    EXPECT_EQ(withoutDocument(8), 1);

    EXPECT_EQ(text(window.get(), "ed_RaktKod"), QString());
    EXPECT_EQ(text(window.get(), "ed_Mennyiseg"), QString());
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));
    EXPECT_EQ(prices(window.get()), (QStringList{"0,00", "0,00", "0,00"}));
    // Position and price survive a successful OK, so the next item needs only its code and
    // quantity.
    EXPECT_EQ((QStringList{text(window.get(), "ed_Sor"), text(window.get(), "ed_Oszlop"), text(window.get(), "ed_Polc"),
                           text(window.get(), "ed_NettoAr")}),
              (QStringList{"1", "1", "1", "12"}));

    // The next item into the same position: only code and quantity typed; a price of 0 adds no value.
    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("B"));
    window->ed_RaktKodExit();
    edit(window.get(), "ed_Mennyiseg")->setText(QStringLiteral("3"));
    // A price of 0 is accepted: the stock grows by 3 while its value stays 0.
    edit(window.get(), "ed_NettoAr")->setText(QStringLiteral("0"));
    window->btn_OkClick();
    EXPECT_EQ(rec.texts().size(), 2);
    EXPECT_DOUBLE_EQ(w().stock(P1, "B").mennyiseg, 3);
    EXPECT_DOUBLE_EQ(w().stock(P1, "B").ertek, 0);
}

TEST_F(LeltarTobbletTest, TypedPositionIsStoredAsThePositionKeepsIt)
{
    struct Case {
        QStringList typed;
        QString code;
    };
    // The code is the warehouse (combo index + 1), then row, column and shelf, each trimmed and
    // left-padded with zeros to four characters, then the trimmed box. For example, index 1 with
    // "1234", "AB", "3", " X7 " gives 0002 1234 00AB 0003 X7.
    const Case cases[] = {
        {{"1", "2", "3", ""}, "0001000100020003"},
        {{"1234", "AB", "3", " X7 "}, "0002123400AB0003X7"},
        {{"1 ", " 2", " 3 ", ""}, "0002000100020003"},   // blanks around a part are no part of it
    };
    DialogRecorder rec;
    auto window = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Codes starting with 0001 use the first warehouse; the others use the second.
        combo(window.get())->setCurrentIndex(c.code.startsWith("0001") ? 0 : 1);
        enter(*window, QStringLiteral("A1"), QStringLiteral("1"), c.typed, QStringLiteral("5"));
        window->btn_OkClick();
        // The recorder lives across all cases, so only the newest message is checked.
        EXPECT_EQ(rec.texts().last(), QStringLiteral("A leltártöbblet rögzítése megtörtént..."));
        EXPECT_DOUBLE_EQ(w().stock(c.code, "A1").mennyiseg, 1);
        EXPECT_DOUBLE_EQ(w().stock(c.code, "A1").ertek, 5);
    }
}

TEST_F(LeltarTobbletTest, ChecksStopAtTheFirstFailingFieldAndFocusIt)
{
    struct Case {
        QString code, qty;
        int comboIndex;
        QStringList position;
        QString price, message;
        const char *focus;
    };
    const QStringList pos{"1", "1", "1", ""};
    // Each case makes every earlier field valid, so together they fix the check order: code,
    // quantity, warehouse, row, column, shelf, price. A blank code of spaces counts as empty, and
    // here a quantity of 0 fails the number check itself.
    const Case cases[] = {
        {"  ", "1", 0, pos, "5", "A raktári kód nem lehet üres...", "ed_RaktKod"},
        {"A1", "0", 0, pos, "5", "Helytelen számformátum...", "ed_Mennyiseg"},
        {"A1", "1", -1, pos, "5", "Válasszon raktárat...", "cbo_Raktar"},
        {"A1", "1", 0, {"  ", "1", "1", ""}, "5", "A Sor nem lehet üres...", "ed_Sor"},
        {"A1", "1", 0, {"1", "", "1", ""}, "5", "Az Oszlop nem lehet üres...", "ed_Oszlop"},
        {"A1", "1", 0, {"1", "1", "", ""}, "5", "A Polc nem lehet üres...", "ed_Polc"},
        {"A1", "1", 0, pos, "öt", "Helytelen számformátum...", "ed_NettoAr"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        auto window = open();
        enter(*window, c.code, c.qty, c.position, c.price);
        // The combo is set after enter(); index -1 clears the warehouse selection.
        combo(window.get())->setCurrentIndex(c.comboIndex);
        DialogRecorder rec;
        window->btn_OkClick();
        ASSERT_EQ(rec.texts(), QStringList{c.message});
        EXPECT_EQ(rec.messages()[0].caption, QStringLiteral("Figyelem"));
        EXPECT_EQ(rec.messages()[0].icon, dialogs::Icon::Information);
        // Each failed check puts focus on the field that failed.
        EXPECT_EQ(QApplication::focusWidget(), window->findChild<QWidget *>(c.focus));
    }
    // No case wrote a movement.
    EXPECT_EQ(w().movements().size(), 0u);
}

TEST_F(LeltarTobbletTest, SelectingAGridRowCopiesItsPosition)
{
    // A1's only stock is in warehouse 1, row 7, box K2, so that is the grid's first row once A1 is
    // loaded.
    w().addLot("A1", w().position(1, "7", "K2").GetCode(), 3, 10);
    DialogRecorder rec;
    auto window = open();
    // B has no stock, so the grid shows an empty row. Clicking it must leave the typed "9" fields
    // alone.
    enter(*window, QStringLiteral("B"), QString(), {"9", "9", "9", "Z"}, QString());   // B has no stock
    QTableWidget *g = grid(window.get());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 1)).center());
    EXPECT_EQ(text(window.get(), "ed_Sor"), QStringLiteral("9"));   // the empty row holds no position

    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));
    window->ed_RaktKodExit();
    // The grid shows the stored, zero-padded parts, and that is also what a click copies.
    ASSERT_EQ(g->item(0, 0)->text(), QStringLiteral("0007"));
    // Filling the grid when the item changes does not touch the typed position; only a click on a
    // row copies.
    EXPECT_EQ(text(window.get(), "ed_Sor"), QStringLiteral("9"));   // filling the grid copies nothing
    // A click on any cell of a row copies all four parts, box included.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 3)).center());
    EXPECT_EQ((QStringList{text(window.get(), "ed_Sor"), text(window.get(), "ed_Oszlop"), text(window.get(), "ed_Polc"),
                           text(window.get(), "ed_Doboz")}),
              (QStringList{"0007", "0001", "0001", "K2"}));
    EXPECT_TRUE(rec.texts().isEmpty());
}

TEST_F(LeltarTobbletTest, CollectorGoesIntoItsOwnBoxComponentByComponent)
{
    DialogRecorder rec;
    auto window = open();
    QLineEdit *doboz = edit(window.get(), "ed_Doboz");
    QLineEdit *polc = edit(window.get(), "ed_Polc");
    // Only three parts are given, but ed_Doboz is skipped anyway because the collector has locked
    // it.
    enter(*window, QStringLiteral("GY"), QStringLiteral("3"), {"1", "1", "1"}, QStringLiteral("100"));
    EXPECT_EQ(doboz->text(), QStringLiteral("GY"));
    EXPECT_FALSE(doboz->isEnabled());
    polc->setFocus();
    // Return in the shelf field moves focus past the locked box straight to the price.
    QTest::keyClick(polc, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_NettoAr"));

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"A leltártöbblet rögzítése megtörtént..."});
    const QString box = w().position(1, "1", "GY").GetCode();
    // 3 collectors put 6 of A in the box, priced 20 each, and 3 of B at 60. So A is worth 6 × 20 =
    // 120 and B 3 × 60 = 180.
    EXPECT_DOUBLE_EQ(w().stock(box, "A").mennyiseg, 6);   // 2 per unit, priced 20 of the 100
    EXPECT_DOUBLE_EQ(w().stock(box, "A").ertek, 120);
    EXPECT_DOUBLE_EQ(w().stock(box, "B").mennyiseg, 3);
    EXPECT_DOUBLE_EQ(w().stock(box, "B").ertek, 180);
    // The collector itself gets no movement; only its components are booked.
    EXPECT_EQ(w().movements("FANYAGKOD = 'GY'").size(), 0u);

    // An ordinary item unlocks the box; Enter in the shelf then goes to it.
    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));
    window->ed_RaktKodExit();
    EXPECT_EQ(doboz->text(), QString());
    EXPECT_TRUE(doboz->isEnabled());
    polc->setFocus();
    QTest::keyClick(polc, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), doboz);
}

// A collector's grid lists only its own boxes (not a box whose name merely
// ends with its code), and OK refuses any other box for it.
TEST_F(LeltarTobbletTest, CollectorIsBookedOnlyIntoItsOwnBox)
{
    // XGY ends with the collector's code but is not its own box.
    const QString own = w().position(1, "1", "GY").GetCode();
    const QString alike = w().position(1, "2", "XGY").GetCode();
    w().addLot("A", own, 2, 10);
    w().addLot("A", alike, 4, 10);
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("GY"), QStringLiteral("1"), {"3", "1", "1"}, QStringLiteral("100"));
    // gridRows joins a row as row|column|shelf|box|quantity. Only GY's own box with its stock of 2
    // is listed, not the XGY box holding 4.
    EXPECT_EQ(gridRows(window->findChild<QTableWidget *>("grid_Poziciok")), QStringList{"0001|0001|0001|GY|2,00"});

    QLineEdit *doboz = edit(window.get(), "ed_Doboz");
    // The field is enabled and retyped by hand, so the check at OK is tested on its own.
    doboz->setEnabled(true);   // as if the lock had been lost on the way
    doboz->setText(QStringLiteral("XGY"));
    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"A gyüjtő csak a saját kódjával jelölt dobozba kerülhet: a Doboz legyen \"GY\"!"});
    // The refused OK restores the box to GY and locks it again, without booking anything.
    EXPECT_EQ(doboz->text(), QStringLiteral("GY"));
    EXPECT_FALSE(doboz->isEnabled());
    EXPECT_TRUE(w().movements("FMOZGASKOD = 8").empty());
    // No stock row is created at the typed row 3 in box XGY.
    EXPECT_FALSE(w().stock(w().position(1, "3", "XGY").GetCode(), "A").exists);
}

TEST_F(LeltarTobbletTest, ActivityItemIsRefusedAndLeavesNoStockRow)
{
    DialogRecorder rec;
    auto window = open();
    // TEV is a special activity item, which cannot take a movement.
    enter(*window, QStringLiteral("TEV"), QStringLiteral("1"), {"5", "5", "5", ""}, QStringLiteral("10"));

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"Mozgás a speciális tevékenységeknél nem értelmezhető"});
    // The refusal comes before any stock row is created for the typed position.
    EXPECT_FALSE(w().stock(QStringLiteral("0001000500050005"), "TEV").exists);
    EXPECT_EQ(w().movements().size(), 0u);
    // Code and quantity stay as typed after the refusal.
    EXPECT_EQ(text(window.get(), "ed_RaktKod"), QStringLiteral("TEV"));
    EXPECT_EQ(text(window.get(), "ed_Mennyiseg"), QStringLiteral("1"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
