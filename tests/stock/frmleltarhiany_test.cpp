// The inventory shortage window against a real database: the booking from the
// selected position, the engine's refusal, the field checks and a collector.

#include "stockwindow_fixture.h"

#include "core/beallitasok.h"
#include "platform/clock.h"
#include "platform/errordisplay.h"
#include "stock/frmleltarhiany.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString P1 = QStringLiteral("0001000100010001");

class LeltarHianyTest : public StockWindowTest {
protected:
    static void SetUpTestSuite()
    {
        StockWindowTest::SetUpTestSuite();
        // An entry of type 0 is added once for the whole suite. The combo test expects it not to
        // be offered, since only warehouses are listed.
        s_world->exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Műhely', 0)");   // no warehouse
    }
    std::unique_ptr<TfrmLeltarHiany> open() { return openWindow<TfrmLeltarHiany>(); }
    static QLineEdit *edit(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(name); }
    static QComboBox *combo(QWidget *w) { return w->findChild<QComboBox *>("cbo_Raktar"); }
    static QTableWidget *grid(QWidget *w) { return w->findChild<QTableWidget *>("grid_Poziciok"); }

    // Each grid row is turned into its cells joined by '|', with a missing item read as empty. An
    // emptied five-column row therefore reads "||||".
    static QStringList gridRows(QWidget *w)
    {
        QStringList rows;
        QTableWidget *g = grid(w);
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->columnCount(); ++c)
                cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    void enter(TfrmLeltarHiany &window, const QString &code, const QString &qty)
    {
        edit(&window, "ed_RaktKod")->setText(code);
        window.ed_RaktKodExit();
        edit(&window, "ed_Mennyiseg")->setText(qty);
    }
};

TEST_F(LeltarHianyTest, OffersWarehousesOnlyWithTheDefaultSelected)
{
    DialogRecorder rec;
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Leltárhiány"));
    QComboBox *c = combo(window.get());
    // Only the two warehouses are offered, and the first one is the default.
    ASSERT_EQ(c->count(), 2);
    EXPECT_EQ(c->itemText(0), QStringLiteral("Főraktár"));
    EXPECT_EQ(c->itemText(1), QStringLiteral("Mellékraktár"));
    EXPECT_EQ(c->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));
}

TEST_F(LeltarHianyTest, BooksTheShortageFromTheSelectedPositionOldestLotFirst)
{
    // Worked numbers: lots of 5 at 10 and 4 at 12 show as 9,00 on P1. A shortage of 6 takes all 5
    // of lot1 and 1 of lot2, leaving 3 at 12, value 36.
    const int lot1 = w().addLot("A1", P1, 5, 10);
    const int lot2 = w().addLot("A1", P1, 4, 12);
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("A1"), QStringLiteral("6"));
    EXPECT_EQ(gridRows(window.get()), QStringList{"0001|0001|0001||9,00"});

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"A leltárhiány rögzítése megtörtént..."});
    const StockRow s = w().stock(P1, "A1");
    EXPECT_DOUBLE_EQ(s.mennyiseg, 3);
    EXPECT_DOUBLE_EQ(s.ertek, 36);
    const auto rows = w().movements("FMOZGASKOD = 9");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].elozmeny, lot1);
    EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 5);
    EXPECT_DOUBLE_EQ(rows[0].nettoar, 10);
    EXPECT_EQ(rows[1].elozmeny, lot2);
    EXPECT_DOUBLE_EQ(rows[1].mennyiseg, 1);
    EXPECT_DOUBLE_EQ(rows[1].nettoar, 12);
    for (const auto &r : rows) {
        EXPECT_EQ(r.rol, P1);
        // A shortage movement has no target position and company 0. It is booked at once with
        // today's date.
        EXPECT_EQ(r.re, QString());
        EXPECT_EQ(r.konyvelve, 1);
        EXPECT_EQ(r.ceg, 0);
        EXPECT_EQ(r.datum, appclock::today());
    }
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QString());
    // The item name stays in ed_Nev while the code and quantity are cleared. The grid is reset to
    // one blank row.
    EXPECT_EQ(edit(window.get(), "ed_Nev")->text(), QStringLiteral("Tétel A1"));
    EXPECT_EQ(combo(window.get())->currentIndex(), 0);
    EXPECT_EQ(gridRows(window.get()), QStringList{"||||"});
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));
}

TEST_F(LeltarHianyTest, MoreThanThePositionHoldsShowsTheEnginesMessageAndChangesNothing)
{
    w().addLot("A1", P1, 5, 10);
    // The 4 units on the second position are not used. 5.5 exceeds the 5 on P1 even though 9 are
    // held in all.
    w().addLot("A1", w().position(1, "2").GetCode(), 4, 12);   // another position does not help
    const size_t before = w().movements().size();
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("A1"), QStringLiteral("5,5"));
    for (int r = 0; r < grid(window.get())->rowCount(); ++r)   // P1 (rows come in the database's order)
        if (grid(window.get())->item(r, 0)->text() == QStringLiteral("0001"))
            grid(window.get())->setCurrentCell(r, 0);

    window->btn_OkClick();

    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, applicationTitle());
    EXPECT_EQ(rec.messages()[0].icon, dialogs::Icon::Critical);
    EXPECT_TRUE(rec.texts()[0].startsWith("Nincs ennyi a tételből a kijelölt raktári helyen:"))
        << rec.texts()[0].toStdString();
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 5);
    // The value stays 5*10 = 50, so no lot was partly consumed.
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").ertek, 50);
    EXPECT_EQ(w().movements().size(), before);
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));
}

TEST_F(LeltarHianyTest, ChecksStopAtTheFirstFailingFieldAndFocusIt)
{
    w().addLot("A1", P1, 5, 10);
    struct Case {
        QString code, qty;
        int comboIndex;
        QString message;
        const char *focus;
    };
    // Zero, negative and non-numeric quantities all give the same message. The empty code is
    // checked before any of them.
    const Case cases[] = {
        {"", "1", 0, "A raktári kód nem lehet üres...", "ed_RaktKod"},
        {"A1", "0", 0, "Helytelen számformátum...", "ed_Mennyiseg"},
        {"A1", "-1", 0, "Helytelen számformátum...", "ed_Mennyiseg"},
        {"A1", "egy", 0, "Helytelen számformátum...", "ed_Mennyiseg"},
        {"A1", "1", -1, "Válasszon raktárat...", "cbo_Raktar"},
        {"B", "1", 0, "Ki kell jelölni a raktari poziciót...", "grid_Poziciok"},   // no stock: no position row
    };
    for (const Case &c : cases) {
        // The quantity is added to the trace because three cases share one message.
        SCOPED_TRACE(c.message.toStdString() + " " + c.qty.toStdString());
        auto window = open();
        enter(*window, c.code, c.qty);
        combo(window.get())->setCurrentIndex(c.comboIndex);
        DialogRecorder rec;
        window->btn_OkClick();
        EXPECT_EQ(rec.texts(), QStringList{c.message});
        EXPECT_EQ(QApplication::focusWidget(), window->findChild<QWidget *>(c.focus));
    }
    EXPECT_EQ(w().movements("FMOZGASKOD = 9").size(), 0u);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 5);
}

TEST_F(LeltarHianyTest, CollectorIsTakenComponentByComponentFromItsBox)
{
    // Components A and B are stored in the box position of collector GY. Its grid row names GY and
    // shows 6,00.
    const QString box = w().position(1, "1", "GY").GetCode();
    w().addLot("A", box, 6, 10);
    w().addLot("B", box, 3, 30);
    w().addLot("A", P1, 9, 10);   // plain stock of a component is no collector stock
    DialogRecorder rec;
    auto window = open();
    // Worked numbers: a shortage of 2 of GY takes 4 of A (6 leaves 2) and 2 of B (3 leaves 1) from
    // the box.
    enter(*window, QStringLiteral("GY"), QStringLiteral("2"));
    EXPECT_EQ(gridRows(window.get()), QStringList{"0001|0001|0001|GY|6,00"});

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"A leltárhiány rögzítése megtörtént..."});
    EXPECT_DOUBLE_EQ(w().stock(box, "A").mennyiseg, 2);
    EXPECT_DOUBLE_EQ(w().stock(box, "B").mennyiseg, 1);
    // The 9 units of A on P1 are not touched, because only the box is consumed.
    EXPECT_DOUBLE_EQ(w().stock(P1, "A").mennyiseg, 9);
    EXPECT_EQ(w().movements("FMOZGASKOD = 9 AND FANYAGKOD = 'A' AND FMENNYISEG = 4").size(), 1u);
    EXPECT_EQ(w().movements("FMOZGASKOD = 9 AND FANYAGKOD = 'B' AND FMENNYISEG = 2").size(), 1u);
    // Only the components are moved. No shortage row is written for GY itself.
    EXPECT_EQ(w().movements("FMOZGASKOD = 9 AND FANYAGKOD = 'GY'").size(), 0u);
}

} // namespace

int main(int argc, char **argv)
{
    // Widgets cannot be created before the QApplication exists, so it is built before any test
    // runs.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
