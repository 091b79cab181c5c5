// The opening-stock entry window against a real database: an OK records one
// unposted line of code 10 ("NYITO") and leaves the stock alone; 0 and
// negative counts; a collector is recorded as its components.

#include "stockwindow_fixture.h"

#include "core/beallitasok.h"
#include "platform/clock.h"
#include "stock/frmleltarinyito.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Position code of warehouse 1, row 1, column 1, shelf 1 with no box: four four-digit parts, as
// the position test in the surplus window's tests spells out. It is what enter() types while the
// first warehouse stays selected.
const QString P1 = QStringLiteral("0001000100010001");

class LeltariNyitoTest : public StockWindowTest {
protected:
    std::unique_ptr<TfrmLeltariNyito> open() { return openWindow<TfrmLeltariNyito>(); }
    static QLineEdit *edit(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(name); }

    // Item, count, position row 1 / column 1 / shelf 1 and price typed.
    void enter(TfrmLeltariNyito &window, const QString &code, const QString &qty, const QString &price)
    {
        // The code is set before the exit handler runs, and the other fields only after it,
        // because loading the item can change them. For the collector GY it fills ed_Doboz and
        // disables it.
        edit(&window, "ed_RaktKod")->setText(code);
        // The exit handler is called by hand to load the item just as leaving the field would.
        window.ed_RaktKodExit();
        edit(&window, "ed_Mennyiseg")->setText(qty);
        edit(&window, "ed_Sor")->setText(QStringLiteral("1"));
        edit(&window, "ed_Oszlop")->setText(QStringLiteral("1"));
        edit(&window, "ed_Polc")->setText(QStringLiteral("1"));
        edit(&window, "ed_NettoAr")->setText(price);
    }

    // Returns the movement row's document number and user joined as "number/user". Both columns
    // are trimmed, so padding in the stored text does not break the comparison.
    static QString documentOf(int key)
    {
        db::Statement q(DM->conDB, QStringLiteral("SELECT FBIZONYLATSZAM, FUSER FROM TANYAGMOZGAS WHERE FAZONOSITO = :K"));
        q.param("K").setAsInteger(key);
        q.open();
        const QString text = q.field("FBIZONYLATSZAM").asString().trimmed() + QLatin1Char('/') +
                             q.field("FUSER").asString().trimmed();
        q.close();
        return text;
    }
};

TEST_F(LeltariNyitoTest, RecordsAnUnpostedLineAndLeavesTheStockAlone)
{
    w().addLot("A1", P1, 5, 10);
    // Row 2 of warehouse 1 has no stock row yet. The second entry checks that recording creates
    // only an empty one there.
    const QString P1b = w().position(1, "2").GetCode();   // no stock row yet
    DialogRecorder rec;
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Leltári nyitó rögzítése"));

    enter(*window, QStringLiteral("A1"), QStringLiteral("8"), QStringLiteral("12,5"));
    window->btn_OkClick();
    // The second entry reuses the item and the price; "2,25" checks that a comma decimal is read
    // as 2.25.
    enter(*window, QStringLiteral("A1"), QStringLiteral("2,25"), QStringLiteral("12,5"));
    // Typed after enter() has set the row to 1, so this line lands on row 2 (P1b) instead of P1.
    edit(window.get(), "ed_Sor")->setText(QStringLiteral("2"));
    window->btn_OkClick();

    // Each successful OK shows one confirmation, so two OKs give two identical texts.
    EXPECT_EQ(rec.texts(), (QStringList{"A leltári nyitó tétel rögzítése megtörtént...",
                                        "A leltári nyitó tétel rögzítése megtörtént..."}));
    // The checks below take the code-10 rows in the order they were recorded: the 8 first, then
    // the 2.25.
    const auto rows = w().movements("FMOZGASKOD = 10");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 8);
    EXPECT_DOUBLE_EQ(rows[1].mennyiseg, 2.25);
    for (const auto &r : rows) {
        EXPECT_DOUBLE_EQ(r.nettoar, 12.5);
        EXPECT_EQ(r.rol, QString());
        // An opening line is stored unposted, with company 0 and today's date. The stock only
        // changes when the posting window books it.
        EXPECT_EQ(r.konyvelve, 0);
        EXPECT_EQ(r.ceg, 0);
        EXPECT_EQ(r.datum, appclock::today());
        EXPECT_EQ(documentOf(r.azonosito), QStringLiteral("NYITO/tellam"));
    }
    EXPECT_EQ(rows[0].re, P1);
    EXPECT_EQ(rows[1].re, P1b);
    // Nothing in stock changes; the new position has its empty stock row.
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 5);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").ertek, 50);
    const StockRow empty = w().stock(P1b, "A1");
    // Recording onto a position without stock creates its stock row with 0 quantity and 0 value.
    EXPECT_TRUE(empty.exists);
    EXPECT_DOUBLE_EQ(empty.mennyiseg, 0);
    EXPECT_DOUBLE_EQ(empty.ertek, 0);
    // Code and count emptied; warehouse, position and price kept.
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_Sor")->text(), QStringLiteral("2"));
    EXPECT_EQ(edit(window.get(), "ed_NettoAr")->text(), QStringLiteral("12,5"));
    EXPECT_EQ(window->findChild<QComboBox *>("cbo_Raktar")->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));
}

TEST_F(LeltariNyitoTest, ZeroPassesTheChecksButTheMovementRefusesItNegativeIsNoCount)
{
    struct Case {
        QString qty;
        QString message;
    };
    // "0" passes the window's number check, so the refusal comes from the movement with its own
    // message. "-1" is rejected already as a number format error.
    const Case cases[] = {
        {"0", "Anyagmozgás esetén a Menyiség nem lehet 0 vagy annál kisebb!!!"},
        {"-1", "Helytelen számformátum..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.qty.toStdString());
        auto window = open();
        enter(*window, QStringLiteral("A1"), c.qty, QStringLiteral("10"));
        // The recorder is created after enter(), so it holds only the messages of this OK.
        DialogRecorder rec;
        window->btn_OkClick();
        EXPECT_EQ(rec.texts(), QStringList{c.message});
        EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("A1"));
        EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), c.qty);
        // Focus is checked only for the number-format case. The zero case is refused by the
        // movement, not by the field check.
        if (c.qty == QStringLiteral("-1")) {
            EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_Mennyiseg"));
        }
    }
    // Neither case wrote a movement or created the stock row.
    EXPECT_TRUE(w().movements().empty());
    EXPECT_FALSE(w().stock(P1, "A1").exists);
}

TEST_F(LeltariNyitoTest, CollectorIsRecordedAsItsComponentsInItsOwnBox)
{
    DialogRecorder rec;
    auto window = open();
    // GY is a collector. Loading it puts its own code into ed_Doboz and locks the field, so the
    // line goes into the collector's own box.
    enter(*window, QStringLiteral("GY"), QStringLiteral("3"), QStringLiteral("100"));
    EXPECT_EQ(edit(window.get(), "ed_Doboz")->text(), QStringLiteral("GY"));
    EXPECT_FALSE(edit(window.get(), "ed_Doboz")->isEnabled());

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"A leltári nyitó tétel rögzítése megtörtént..."});
    // Warehouse 1, row 1, column 1, shelf 1, box GY: the box that the locked ed_Doboz selected.
    const QString box = w().position(1, "1", "GY").GetCode();
    const auto rows = w().movements("FMOZGASKOD = 10");   // components in code order
    // 3 collectors give A 3 × 2 = 6 and B 3 × 1 = 3. The price of 100 is split 20 : 30, that is 40
    // and 60. Per unit that is A 40 / 2 = 20 and B 60 / 1 = 60.
    ASSERT_EQ(rows.size(), 2u);   // A: 2 a unit, B: 1 a unit; the price split by their values (20 : 30)
    EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 6);
    EXPECT_DOUBLE_EQ(rows[0].nettoar, 20);
    EXPECT_DOUBLE_EQ(rows[1].mennyiseg, 3);
    EXPECT_DOUBLE_EQ(rows[1].nettoar, 60);
    for (const auto &r : rows) {
        EXPECT_EQ(r.re, box);
        EXPECT_EQ(r.konyvelve, 0);
    }
    // Like any opening line, the components' lines leave the stock of the box at 0 until they are
    // posted.
    EXPECT_DOUBLE_EQ(w().stock(box, "A").mennyiseg, 0);
}

} // namespace

int main(int argc, char **argv)
{
    // The QApplication must exist before any test creates a window.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
