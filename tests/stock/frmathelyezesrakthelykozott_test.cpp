// The transfer window against a real database: the move from a source row to
// the typed or copied target, the engine's refusal, the same position, a plain
// cost centre as target, a collector, its field checks and its Enter chain.

#include "stockwindow_fixture.h"

#include "core/beallitasok.h"
#include "platform/clock.h"
#include "platform/errordisplay.h"
#include "stock/frmathelyezesrakthelykozott.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString P1 = QStringLiteral("0001000100010001");
// The same row, column and shelf in Mellékraktár, the target of most moves.
const QString P2 = QStringLiteral("0002000100010001");

using Window = TfrmAthelyezesRaktHelyKozott;

class AthelyezesTest : public StockWindowTest {
protected:
    static void SetUpTestSuite()
    {
        StockWindowTest::SetUpTestSuite();
        // A third place, a cost centre with no positions. As a target its code is
        // 0003000000000000.
        s_world->exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Karbantartás', 0)");
    }
    void SetUp() override
    {
        StockWindowTest::SetUp();
        // Minimum stocks are reset to zero, so no minimum warning appears unless a test sets one.
        w().exec("UPDATE TTORZS SET FMINKESZLET = 0");
    }

    std::unique_ptr<Window> open() { return openWindow<Window>(); }
    template <class T = QLineEdit> static T *get(QWidget *w, const char *name) { return w->findChild<T *>(name); }
    static QComboBox *rol(QWidget *w) { return get<QComboBox>(w, "cbo_RaktRol"); }
    static QComboBox *ra(QWidget *w) { return get<QComboBox>(w, "cbo_RaktRa"); }

    // Each grid row becomes its cells joined with |, with a cell that has no item giving an empty
    // part. One row of five empty cells reads "||||".
    static QStringList gridRows(QWidget *w, const char *name)
    {
        QStringList rows;
        auto *g = get<QTableWidget>(w, name);
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->columnCount(); ++c)
                cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Row, column, shelf and box as typed, compared in one step.
    static QStringList typedPosition(QWidget *w)
    {
        return {get(w, "ed_Sor")->text(), get(w, "ed_Oszlop")->text(), get(w, "ed_Polc")->text(),
                get(w, "ed_Doboz")->text()};
    }

    // Code typed and left (the item and its source positions loaded), quantity typed.
    static void enter(Window &window, const QString &code, const QString &qty)
    {
        get(&window, "ed_RaktKod")->setText(code);
        // Leaving the code loads the item and fills the source grid before the quantity is typed.
        window.ed_RaktKodExit();
        get(&window, "ed_Mennyiseg")->setText(qty);
    }
    // Target cost centre chosen by name, then the new position typed.
    static void target(Window &window, const QString &ktgh, const QStringList &pos)
    {
        // A name that is not listed gives index -1, leaving no target chosen, as the checks test
        // uses.
        ra(&window)->setCurrentIndex(ra(&window)->findText(ktgh));
        const char *names[] = {"ed_Sor", "ed_Oszlop", "ed_Polc", "ed_Doboz"};
        // Only as many fields as pos holds are set; the rest keep what they had.
        for (int i = 0; i < pos.size(); ++i)
            get(&window, names[i])->setText(pos[i]);
    }
};

TEST_F(AthelyezesTest, MovesOldestLotsFirstAtTheirPricesAndWarnsForTheSource)
{
    // Two lots at P1: 5 at 10, then 4 at 12, 9 in all.
    const int lot1 = w().addLot("A1", P1, 5, 10);
    const int lot2 = w().addLot("A1", P1, 4, 12);
    // With a minimum of 3 for A1, leaving 2 at the source must warn.
    w().exec("UPDATE TTORZS SET FMINKESZLET = 3 WHERE FRAKTKOD = 'A1'");
    DialogRecorder rec;
    auto window = open();
    // Focus opens on the decrease value mode.
    EXPECT_EQ(QApplication::focusWidget(), get<QRadioButton>(window.get(), "rb_ErtekCsokkenes"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Áthelyezés raktári helyek között"));

    enter(*window, QStringLiteral("A1"), QStringLiteral("7"));
    // The source grid sums both lots into one row: 9,00.
    EXPECT_EQ(gridRows(window.get(), "grid_PoziciokRol"), QStringList{"0001|0001|0001||9,00"});
    get(window.get(), "ed_Erket")->setText(QStringLiteral("50"));   // changes no price of a transfer
    target(*window, QStringLiteral("Mellékraktár"), {"1", "1", "1"});

    window->btn_OkClick();

    // Warehouse 2 now holds 7, the source warehouse 2: its minimum of 3 is the one broken.
    EXPECT_EQ(rec.texts(), (QStringList{"Az áthelyezés megtörtént...",
                                        "A raktári [Főraktár] készlet a minimumkészlet [    3,00] alá csökkent: A1"}));
    // Two rows, one per lot used: 5 at 10 from the older lot, then the missing 2 at 12 from the
    // newer one.
    const auto rows = w().movements("FMOZGASKOD = 4");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].elozmeny, lot1);
    EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 5);
    EXPECT_DOUBLE_EQ(rows[0].nettoar, 10);
    EXPECT_EQ(rows[1].elozmeny, lot2);
    EXPECT_DOUBLE_EQ(rows[1].mennyiseg, 2);
    EXPECT_DOUBLE_EQ(rows[1].nettoar, 12);
    for (const auto &r : rows) {
        EXPECT_EQ(r.rol, P1);
        EXPECT_EQ(r.re, P2);
        EXPECT_EQ(r.konyvelve, 1);
        EXPECT_EQ(r.datum, appclock::today());
    }
    // The source keeps 2 at 12 = 24, and the target gets 5 × 10 + 2 × 12 = 74.
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 2);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").ertek, 24);
    EXPECT_DOUBLE_EQ(w().stock(P2, "A1").mennyiseg, 7);
    EXPECT_DOUBLE_EQ(w().stock(P2, "A1").ertek, 74);

    // Ready for the next line: the choices and the typed position stay.
    EXPECT_EQ(get(window.get(), "ed_RaktKod")->text(), QString());
    EXPECT_EQ(get(window.get(), "ed_Mennyiseg")->text(), QString());
    // The value resets to 0, and the value mode stays as it was.
    EXPECT_EQ(get(window.get(), "ed_Erket")->text(), QStringLiteral("0"));
    EXPECT_TRUE(get<QRadioButton>(window.get(), "rb_ErtekCsokkenes")->isChecked());
    EXPECT_EQ(rol(window.get())->currentText(), QStringLiteral("Főraktár"));
    EXPECT_EQ(ra(window.get())->currentText(), QStringLiteral("Mellékraktár"));
    EXPECT_EQ(typedPosition(window.get()), (QStringList{"1", "1", "1", ""}));
    EXPECT_EQ(gridRows(window.get(), "grid_PoziciokRol"), QStringList{"||||"});
    EXPECT_EQ(QApplication::focusWidget(), get(window.get(), "ed_RaktKod"));
}

TEST_F(AthelyezesTest, MoreThanTheSourceHoldsIsRolledBackAndTheLineEmptied)
{
    w().addLot("A1", P1, 5, 10);
    w().addLot("A1", P1, 4, 12);
    DialogRecorder rec;
    auto window = open();
    // 10 asked, 9 held.
    enter(*window, QStringLiteral("A1"), QStringLiteral("10"));
    target(*window, QStringLiteral("Mellékraktár"), {"1", "1", "1"});

    window->btn_OkClick();

    // One critical box, captioned with the application title.
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, applicationTitle());
    EXPECT_EQ(rec.messages()[0].icon, dialogs::Icon::Critical);
    EXPECT_TRUE(rec.texts()[0].startsWith("Nincs ennyi a tételből a kijelölt raktári helyen:"))
        << rec.texts()[0].toStdString();
    // The partial move is rolled back. There are no rows, the stock and its value of 5 × 10 + 4 ×
    // 12 = 98 are unchanged, and no target row exists.
    EXPECT_EQ(w().movements("FMOZGASKOD = 4").size(), 0u);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 9);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").ertek, 98);
    EXPECT_FALSE(w().stock(P2, "A1").exists);
    // Unlike the checks that run before the move, this failure empties the code and the quantity.
    EXPECT_EQ(get(window.get(), "ed_RaktKod")->text(), QString());
    EXPECT_EQ(get(window.get(), "ed_Mennyiseg")->text(), QString());
}

TEST_F(AthelyezesTest, SamePositionIsRefusedBeforeAnythingIsWritten)
{
    w().addLot("A1", P1, 5, 10);
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("A1"), QStringLiteral("1"));
    target(*window, QStringLiteral("Főraktár"), {"0001X", "1", "1"});   // only 4 characters count

    window->btn_OkClick();

    // 0001X cut to 0001 makes the target P1 again, so OK refuses it and keeps the fields.
    EXPECT_EQ(rec.texts(), QStringList{"A raktári poziciónak különbözőnek kell lennie!"});
    EXPECT_EQ(w().movements("FMOZGASKOD = 4").size(), 0u);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 5);
    EXPECT_EQ(get(window.get(), "ed_RaktKod")->text(), QStringLiteral("A1"));
    EXPECT_EQ(get(window.get(), "ed_Mennyiseg")->text(), QStringLiteral("1"));
}

TEST_F(AthelyezesTest, PlainCostCentreTargetHasNoTypedPosition)
{
    w().addLot("A1", P1, 5, 10);
    DialogRecorder rec;
    auto window = open();
    // The position fields are preset to 9 to show that choosing a plain cost centre clears them.
    for (const char *name : {"ed_Sor", "ed_Oszlop", "ed_Polc", "ed_Doboz"})
        get(window.get(), name)->setText(QStringLiteral("9"));
    enter(*window, QStringLiteral("A1"), QStringLiteral("2"));
    target(*window, QStringLiteral("Karbantartás"), {});
    // Choosing the cost centre disables and empties all four position fields.
    for (const char *name : {"ed_Sor", "ed_Oszlop", "ed_Polc", "ed_Doboz"})
        EXPECT_FALSE(get(window.get(), name)->isEnabled()) << name;
    EXPECT_EQ(typedPosition(window.get()), (QStringList{"", "", "", ""}));

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"Az áthelyezés megtörtént..."});
    const QString karbantartas = QStringLiteral("0003000000000000");
    // 2 at 10 = 20 is moved, and the source keeps 3.
    EXPECT_DOUBLE_EQ(w().stock(karbantartas, "A1").mennyiseg, 2);
    EXPECT_DOUBLE_EQ(w().stock(karbantartas, "A1").ertek, 20);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 3);

    // An ordinary item loaded after that choice frees the box again.
    enter(*window, QStringLiteral("A1"), QString());
    // Reloading an ordinary item enables the box field again, while the row stays disabled.
    EXPECT_TRUE(get(window.get(), "ed_Doboz")->isEnabled());
    EXPECT_FALSE(get(window.get(), "ed_Sor")->isEnabled());
}

TEST_F(AthelyezesTest, SelectedTargetRowBecomesTheNewPosition)
{
    w().addLot("A1", P1, 5, 10);
    // A box longer than a typed one may be (20) is copied whole.
    const QString box = QStringLiteral("KOSAR-0123456789-ABCDEFGH");
    // An existing position in Mellékraktár row 3, with the long box, holding 1 at 20.
    const QString existing = w().position(2, "3", box).GetCode();
    w().addLot("A1", existing, 1, 20);
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("A1"), QStringLiteral("2"));
    target(*window, QStringLiteral("Mellékraktár"), {});
    // Leaving the target combo fills the target grid with the positions that hold the item there.
    window->KtghComboExit(ra(window.get()));
    auto *grid = get<QTableWidget>(window.get(), "grid_PoziciokRa");
    EXPECT_EQ(gridRows(window.get(), "grid_PoziciokRa"), QStringList{"0003|0001|0001|" + box + "|1,00"});
    EXPECT_EQ(typedPosition(window.get()), (QStringList{"", "", "", ""}));   // filling copies nothing

    // Clicking the row copies its parts into the position fields: the four-digit groups and the
    // whole box.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
    EXPECT_EQ(typedPosition(window.get()), (QStringList{"0003", "0001", "0001", box}));

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"Az áthelyezés megtörtént..."});
    // 1 + 2 = 3, with value 20 + 2 × 10 = 40, in the same existing position.
    EXPECT_DOUBLE_EQ(w().stock(existing, "A1").mennyiseg, 3);
    EXPECT_DOUBLE_EQ(w().stock(existing, "A1").ertek, 40);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 3);
}

TEST_F(AthelyezesTest, CollectorMovesItsComponentsWithinItsBoxes)
{
    // The source is Főraktár row 1, box GY, holding 6 of A at 10 and 3 of B at 30.
    const QString from = w().position(1, "1", "GY").GetCode();
    w().addLot("A", from, 6, 10);
    w().addLot("B", from, 3, 30);
    DialogRecorder rec;
    auto window = open();
    // Here the target is set before the item; the next test does it the other way round.
    target(*window, QStringLiteral("Mellékraktár"), {"2", "1", "1"});
    enter(*window, QStringLiteral("GY"), QStringLiteral("2"));
    // Loading collector GY fills the box field with its code and locks it.
    EXPECT_EQ(get(window.get(), "ed_Doboz")->text(), QStringLiteral("GY"));
    EXPECT_FALSE(get(window.get(), "ed_Doboz")->isEnabled());
    EXPECT_EQ(gridRows(window.get(), "grid_PoziciokRol"), QStringList{"0001|0001|0001|GY|6,00"});

    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"Az áthelyezés megtörtént..."});
    // Mellékraktár, row 2, column 1, shelf 1, box GY.
    const QString to = QStringLiteral("0002000200010001GY");
    // Two collectors move 4 of A and 2 of B, so A is 4 × 10 = 40 and B is 2 × 30 = 60, while the
    // source keeps 2 and 1.
    EXPECT_DOUBLE_EQ(w().stock(from, "A").mennyiseg, 2);
    EXPECT_DOUBLE_EQ(w().stock(from, "B").mennyiseg, 1);
    EXPECT_DOUBLE_EQ(w().stock(to, "A").mennyiseg, 4);
    EXPECT_DOUBLE_EQ(w().stock(to, "A").ertek, 40);
    EXPECT_DOUBLE_EQ(w().stock(to, "B").mennyiseg, 2);
    EXPECT_DOUBLE_EQ(w().stock(to, "B").ertek, 60);
    EXPECT_DOUBLE_EQ(w().stock(to, "GY").mennyiseg, 0);   // the collector itself holds nothing
}

// The storekeeper's way with the keyboard: the collector typed first, the
// target warehouse picked after it, OK pressed with Enter. The target rule
// runs last and must leave the collector's box in place.
TEST_F(AthelyezesTest, CollectorKeepsItsBoxWhenTheTargetIsPickedAfterTheItem)
{
    const QString from = w().position(1, "1", "GY").GetCode();
    w().addLot("A", from, 6, 10);
    w().addLot("B", from, 3, 30);
    DialogRecorder rec;
    auto window = open();
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto press = [&](Qt::Key key) { QTest::keyClick(focused(), key); };
    const auto type = [&](const char *text) { QTest::keyClicks(focused(), QString::fromUtf8(text)); };
    QLineEdit *doboz = get(window.get(), "ed_Doboz");

    // Two Backtabs from the value-mode radio button reach the code field.
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    ASSERT_EQ(focused(), get(window.get(), "ed_RaktKod"));
    type("GY");
    // Return loads the collector and passes focus to the quantity.
    press(Qt::Key_Return);
    EXPECT_EQ(doboz->text(), QStringLiteral("GY"));
    EXPECT_FALSE(doboz->isEnabled());
    type("2");
    for (int i = 0; i < 5; ++i)   // value mode, value, source, source grid
        press(Qt::Key_Return);
    ASSERT_EQ(focused(), ra(window.get()));
    EXPECT_EQ(gridRows(window.get(), "grid_PoziciokRol"), QStringList{"0001|0001|0001|GY|6,00"});
    // Typing M picks Mellékraktár, so the target rule runs after the collector was already loaded.
    type("M");   // "Mellékraktár"
    ASSERT_EQ(ra(window.get())->currentText(), QStringLiteral("Mellékraktár"));
    EXPECT_EQ(doboz->text(), QStringLiteral("GY")) << "the target rule kept the collector's box";
    EXPECT_FALSE(doboz->isEnabled());
    // Two Returns pass focus from the target combo to the row field.
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    for (const char *part : {"2", "1", "1"}) {
        type(part);
        press(Qt::Key_Return);
    }
    ASSERT_EQ(focused(), get<QPushButton>(window.get(), "btn_Ok")) << "the locked box is skipped";
    press(Qt::Key_Return);

    EXPECT_EQ(rec.texts(), QStringList{"Az áthelyezés megtörtént..."});
    const QString to = QStringLiteral("0002000200010001GY");
    EXPECT_DOUBLE_EQ(w().stock(to, "A").mennyiseg, 4);
    EXPECT_DOUBLE_EQ(w().stock(to, "B").mennyiseg, 2);
    EXPECT_FALSE(w().stock(QStringLiteral("0002000200010001"), "A").exists) << "nothing loose on the shelf";
    EXPECT_DOUBLE_EQ(w().stock(from, "A").mennyiseg, 2);
    ExpectStockSound(w().dm->conDB);
}

// Whichever order the fields take, a collector goes into its own box: a plain
// cost centre picked after it keeps the box, and a box that is not the
// collector's code by the time OK is pressed is refused and set back.
TEST_F(AthelyezesTest, CollectorIsPutOnlyIntoItsOwnBox)
{
    const QString from = w().position(1, "1", "GY").GetCode();
    w().addLot("A", from, 6, 10);
    w().addLot("B", from, 3, 30);
    {
        DialogRecorder rec;
        auto window = open();
        enter(*window, QStringLiteral("GY"), QStringLiteral("1"));
        // A plain cost centre chosen after the collector empties the position fields, but the box
        // keeps GY and stays locked.
        target(*window, QStringLiteral("Karbantartás"), {});
        EXPECT_EQ(typedPosition(window.get()), (QStringList{"", "", "", "GY"}));
        EXPECT_FALSE(get(window.get(), "ed_Doboz")->isEnabled());
        window->btn_OkClick();
        EXPECT_EQ(rec.texts(), QStringList{"Az áthelyezés megtörtént..."});
        // One collector moved 2 of A into the cost centre's GY box.
        EXPECT_DOUBLE_EQ(w().stock(QStringLiteral("0003000000000000GY"), "A").mennyiseg, 2);
    }
    // A missing box, a longer code and another box are each refused.
    for (const QString &box : {QString(), QStringLiteral("GY2"), QStringLiteral("X")}) {
        DialogRecorder rec;
        auto window = open();
        target(*window, QStringLiteral("Mellékraktár"), {"2", "1", "1"});
        enter(*window, QStringLiteral("GY"), QStringLiteral("1"));
        QLineEdit *doboz = get(window.get(), "ed_Doboz");
        doboz->setEnabled(true);   // as if the lock had been lost on the way
        doboz->setText(box);
        // OK checks the box against the collector's code before writing, puts GY back and locks it
        // again.
        window->btn_OkClick();
        EXPECT_EQ(rec.texts(),
                  QStringList{"A gyüjtő csak a saját kódjával jelölt dobozba kerülhet: a Doboz legyen \"GY\"!"})
            << box.toStdString();
        EXPECT_EQ(doboz->text(), QStringLiteral("GY"));
        EXPECT_FALSE(doboz->isEnabled());
        EXPECT_EQ(get(window.get(), "ed_RaktKod")->text(), QStringLiteral("GY")) << "the fields are kept";
        EXPECT_FALSE(w().stock(QStringLiteral("0002000200010001") + box, "A").exists);
        // The two rows are the A and B moves of the first block; none of the refused presses
        // wrote.
        EXPECT_EQ(w().movements("FMOZGASKOD = 4").size(), 2u) << "only the first move was written";
    }
    ExpectStockSound(w().dm->conDB);
}

TEST_F(AthelyezesTest, ChecksStopAtTheFirstFailingFieldAndFocusIt)
{
    w().addLot("A1", P1, 5, 10);
    // Code, quantity, source index, target name and position, with the expected message and focus.
    struct Case {
        QString code, qty;
        int rolIndex;
        QString ra;
        QStringList pos;
        QString message;
        const char *focus;
    };
    const QStringList full{"2", "1", "1"};
    // The cases follow check order, each breaking one field. B has no stock, so no source row gets
    // selected, and a blank row counts as empty.
    const Case cases[] = {
        {"", "1", 0, "Mellékraktár", full, "A raktári kód nem lehet üres...", "ed_RaktKod"},
        {"A1", "0", 0, "Mellékraktár", full, "Helytelen számformátum vagy érték...", "ed_Mennyiseg"},
        {"A1", "1.5", 0, "Mellékraktár", full, "Helytelen számformátum vagy érték...", "ed_Mennyiseg"},
        {"A1", "1", -1, "Mellékraktár", full, "Válasszon raktárat...", "cbo_RaktRol"},
        {"A1", "1", 0, "", full, "Válasszon raktárat...", "cbo_RaktRa"},
        {"B", "1", 0, "Mellékraktár", full, "Ki kell jelölni a raktari poziciót...", "grid_PoziciokRol"},
        {"A1", "1", 0, "Mellékraktár", {" ", "1", "1"}, "A Sor nem lehet üres...", "ed_Sor"},
        {"A1", "1", 0, "Mellékraktár", {"1", "", "1"}, "Az Oszlop nem lehet üres...", "ed_Oszlop"},
        {"A1", "1", 0, "Mellékraktár", {"1", "1", ""}, "A Polc nem lehet üres...", "ed_Polc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        auto window = open();
        // Target first, then the item, then the source combo, set last so a case can clear it.
        target(*window, c.ra, c.pos);
        enter(*window, c.code, c.qty);
        rol(window.get())->setCurrentIndex(c.rolIndex);
        // A kept source is left through its exit handler so that its grid is filled again.
        if (c.rolIndex >= 0)
            window->KtghComboExit(rol(window.get()));
        DialogRecorder rec;
        window->btn_OkClick();
        EXPECT_EQ(rec.texts(), QStringList{c.message});
        EXPECT_EQ(QApplication::focusWidget(), window->findChild<QWidget *>(c.focus));
    }
    EXPECT_EQ(w().movements("FMOZGASKOD = 4").size(), 0u);
}

TEST_F(AthelyezesTest, ValueThatIsNoNumberStopsBeforeTheMoveAndKeepsTheFields)
{
    w().addLot("A1", P1, 5, 10);
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("A1"), QStringLiteral("1"));
    target(*window, QStringLiteral("Mellékraktár"), {"1", "1", "1"});
    get(window.get(), "ed_Erket")->setText(QStringLiteral("x"));

    window->btn_OkClick();

    // Even in the default decrease mode the value field is read, and text that is no number stops
    // OK with its own message before the move.
    EXPECT_EQ(rec.texts(), QStringList{"'x' nem érvényes szám"});
    EXPECT_EQ(w().movements("FMOZGASKOD = 4").size(), 0u);
    EXPECT_EQ(get(window.get(), "ed_RaktKod")->text(), QStringLiteral("A1"));
}

TEST_F(AthelyezesTest, TypedSourceNameSelectsOnlyAnEntryOfTheList)
{
    w().addLot("A1", P1, 5, 10);
    auto window = open();
    enter(*window, QStringLiteral("A1"), QString());
    QComboBox *source = rol(window.get());
    source->setFocus();
    source->lineEdit()->selectAll();
    // Key events carry the characters, accents included. Lower-case typing still selects the
    // listed entry.
    for (const QChar ch : QStringLiteral("mellékraktár")) {   // typed, accents too
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(source->lineEdit(), &press);
    }
    EXPECT_EQ(source->currentIndex(), source->findText(QStringLiteral("Mellékraktár")));
    // One character less no longer names an entry: there is no selection, the text is kept, and
    // the source grid empties.
    QTest::keyClick(source->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(source->currentIndex(), -1);
    EXPECT_EQ(source->currentText(), QStringLiteral("mellékraktá"));
    EXPECT_EQ(gridRows(window.get(), "grid_PoziciokRol"), QStringList{"||||"});
}

// A typed source name that is no place of the list is said when the field is
// left, in Hungarian, instead of an empty grid without a word; the text stays.
TEST_F(AthelyezesTest, TypedSourceNameThatIsNoPlaceIsSaidOnLeaving)
{
    w().addLot("A1", P1, 5, 10);
    auto window = open();
    enter(*window, QStringLiteral("A1"), QString());
    QComboBox *source = rol(window.get());
    const auto type = [source](const QString &name) {   // over what the field holds, accents too
        source->setFocus();
        source->lineEdit()->selectAll();
        for (const QChar ch : name) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(source->lineEdit(), &press);
        }
    };
    // The window is made active so that moving focus off the combo delivers its leave event.
    QApplication::setActiveWindow(window.get());
    type(QStringLiteral("Fő"));
    ASSERT_EQ(source->currentIndex(), -1);
    DialogRecorder rec;
    get<QTableWidget>(window.get(), "grid_PoziciokRol")->setFocus();   // left by the keyboard
    // Delivers the pending focus events, which run the leave handler.
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Nincs \"Fő\" nevű raktár vagy költséghely.")});
    EXPECT_EQ(source->currentText(), QStringLiteral("Fő"));
    EXPECT_EQ(gridRows(window.get(), "grid_PoziciokRol"), QStringList{"||||"});

    // A whole name fills the grid without a word.
    type(QStringLiteral("Főraktár"));
    get<QTableWidget>(window.get(), "grid_PoziciokRol")->setFocus();
    QCoreApplication::processEvents();
    // Still one message: a listed name is accepted silently, and the grid lists the lot's position
    // with 5,00.
    EXPECT_EQ(rec.texts().size(), 1);
    EXPECT_EQ(gridRows(window.get(), "grid_PoziciokRol"), QStringList{"0001|0001|0001||5,00"});
}

TEST_F(AthelyezesTest, EnterFollowsTheChosenValueModeAndSkipsAFixedBox)
{
    auto window = open();
    const auto enterIn = [&](const char *name) {
        QWidget *field = window->findChild<QWidget *>(name);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        return QApplication::focusWidget();
    };
    // Return in the quantity goes to whichever value-mode button is checked.
    EXPECT_EQ(enterIn("ed_Mennyiseg"), window->findChild<QWidget *>("rb_ErtekCsokkenes"));
    get<QRadioButton>(window.get(), "rb_UjErtek")->setChecked(true);
    EXPECT_EQ(enterIn("ed_Mennyiseg"), window->findChild<QWidget *>("rb_UjErtek"));
    // Return on the new-value button goes to the value field.
    EXPECT_EQ(enterIn("rb_UjErtek"), window->findChild<QWidget *>("ed_Erket"));
    EXPECT_EQ(enterIn("ed_Polc"), window->findChild<QWidget *>("ed_Doboz"));
    get(window.get(), "ed_Doboz")->setEnabled(false);
    // With the box disabled, Return skips from the shelf straight to OK.
    EXPECT_EQ(enterIn("ed_Polc"), window->findChild<QWidget *>("btn_Ok"));
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication must exist before any widget is built.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
