// The return from a work sheet against a real database: the return's prices
// by percentage or new value, scrapping straight from the work sheet, the
// engine's refusal, the field checks, picking an existing position and the
// collector's box.

#include "stockwindow_fixture.h"

#include "core/beallitasok.h"
#include "platform/clock.h"
#include "platform/errordisplay.h"
#include "stock/frmvisszavetmunkalaprol.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// P1 is the position the returns go into when the target 1, 1, 1 with no box is typed.
const QString P1 = QStringLiteral("0001000100010001");
// The work-sheet position the lots are issued onto. The enter helper types "123" into ed_Munkalap
// to take from it.
const QString WS = QStringLiteral("0000MLAP00000000123");

class VisszavetMunkalaprolTest : public StockWindowTest {
protected:
    std::unique_ptr<TfrmVisszavetMunkalaprol> open() { return openWindow<TfrmVisszavetMunkalaprol>(); }
    // Finds a line edit by object name and returns null if none is found.
    static QLineEdit *edit(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(name); }
    static QTableWidget *grid(QWidget *w) { return w->findChild<QTableWidget *>("grid_Poziciok"); }
    // The four target fields (row, column, shelf and box) as their current texts.
    static QStringList position(QWidget *w)
    {
        return {edit(w, "ed_Sor")->text(), edit(w, "ed_Oszlop")->text(), edit(w, "ed_Polc")->text(),
                edit(w, "ed_Doboz")->text()};
    }

    // Work sheet, code and quantity typed (the item loaded), target position typed.
    void enter(TfrmVisszavetMunkalaprol &window, const QString &code, const QString &qty,
               const QStringList &target = {"1", "1", "1", ""})
    {
        edit(&window, "ed_Munkalap")->setText(QStringLiteral("123"));
        edit(&window, "ed_RaktKod")->setText(code);
        // ed_RaktKodExit is called directly because setText does not leave the field. Loading a
        // collector locks the box field.
        window.ed_RaktKodExit();
        edit(&window, "ed_Mennyiseg")->setText(qty);
        edit(&window, "ed_Sor")->setText(target.value(0));
        edit(&window, "ed_Oszlop")->setText(target.value(1));
        edit(&window, "ed_Polc")->setText(target.value(2));
        // The box is typed only when it is enabled, because a collector fills and locks it.
        if (edit(&window, "ed_Doboz")->isEnabled())
            edit(&window, "ed_Doboz")->setText(target.value(3));
    }
};

TEST_F(VisszavetMunkalaprolTest, ReturnsOldestLotFirstPricedByPercentageOrNewValue)
{
    struct Case {
        bool ujErtek;
        QString ertek;
        double price1, price2;
    };
    // Returning 4 from lots of 2 at 100 and 3 at 110 takes 2 from each. A 20 % decrease prices
    // them at 80 and 88, a new value of 50 prices both at 50, and 12,5 % gives 87,5 and 96,25.
    const Case cases[] = {{false, "20", 80, 88}, {true, "50", 50, 50}, {false, "12,5", 87.5, 96.25}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ertek.toStdString());
        // The fixture's SetUp is run again before each case adds its lots.
        SetUp();
        const int lot1 = w().addLot("A1", WS, 2, 100);
        const int lot2 = w().addLot("A1", WS, 3, 110);
        DialogRecorder rec;
        auto window = open();
        // The window opens with the focus on the percentage button and the value 0.
        EXPECT_EQ(QApplication::focusWidget(), window->findChild<QRadioButton *>("rb_ErtekCsokkenes"));
        EXPECT_EQ(edit(window.get(), "ed_Ertek")->text(), QStringLiteral("0"));
        window->findChild<QRadioButton *>(c.ujErtek ? "rb_UjErtek" : "rb_ErtekCsokkenes")->setChecked(true);
        edit(window.get(), "ed_Ertek")->setText(c.ertek);
        enter(*window, QStringLiteral("A1"), QStringLiteral("4"));

        window->btn_OkClick();

        EXPECT_EQ(rec.texts(), QStringList{"A munkalapról a visszavételezés megtörtént..."});
        const auto rows = w().movements("FMOZGASKOD = 5");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].elozmeny, lot1);
        EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 2);
        EXPECT_DOUBLE_EQ(rows[0].nettoar, c.price1);
        EXPECT_EQ(rows[1].elozmeny, lot2);
        EXPECT_DOUBLE_EQ(rows[1].mennyiseg, 2);
        EXPECT_DOUBLE_EQ(rows[1].nettoar, c.price2);
        for (const auto &r : rows) {
            EXPECT_EQ(r.rol, WS);
            EXPECT_EQ(r.re, P1);
            EXPECT_EQ(r.konyvelve, 1);
        }
        EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 4);
        // For the 20 % case this is 2 × 80 + 2 × 88 = 336. The work sheet keeps 1 of the 110 lot.
        EXPECT_DOUBLE_EQ(w().stock(P1, "A1").ertek, 2 * c.price1 + 2 * c.price2);
        EXPECT_DOUBLE_EQ(w().stock(WS, "A1").mennyiseg, 1);
        // The work sheet gives up the lots' booked value, not the new one.
        EXPECT_DOUBLE_EQ(w().stock(WS, "A1").ertek, 110);

        // Code and quantity emptied; the rest stays for the next line.
        EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());
        EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QString());
        // Work sheet, value, mode and target stay, so the next item needs only its code and
        // quantity.
        EXPECT_EQ(edit(window.get(), "ed_Munkalap")->text(), QStringLiteral("123"));
        EXPECT_EQ(edit(window.get(), "ed_Ertek")->text(), c.ertek);
        EXPECT_EQ(window->findChild<QRadioButton *>("rb_UjErtek")->isChecked(), c.ujErtek);
        EXPECT_EQ(position(window.get()), (QStringList{"1", "1", "1", ""}));
        EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));
    }
}

TEST_F(VisszavetMunkalaprolTest, ScrapsStraightFromTheWorkSheetAfterYes)
{
    w().addLot("A1", WS, 2, 100);
    w().addLot("A1", WS, 3, 110);
    auto window = open();
    // Scrapping needs no target, no warehouse and no value, so they are left empty or invalid on
    // purpose.
    enter(*window, QStringLiteral("A1"), QStringLiteral("3"), {"", "", "", ""});   // no target needed
    window->findChild<QComboBox *>("cbo_Raktar")->setCurrentIndex(-1);
    edit(window.get(), "ed_Ertek")->setText(QStringLiteral("nem szám"));          // not read

    {
        DialogRecorder rec;
        // Answering No to the question leaves the stock and the fields untouched.
        rec.answer(dialogs::No);
        window->btn_SelejtClick();
        ASSERT_EQ(rec.messages().size(), 1u);
        EXPECT_EQ(rec.messages()[0].caption, QStringLiteral("Selejtezés"));
        EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Leselejtezi a következőt: A1"));
        // The question has Yes and No buttons; the caption is Selejtezés and it names the code.
        EXPECT_EQ(rec.messages()[0].buttons, dialogs::Yes | dialogs::No);
        EXPECT_EQ(w().movements("FMOZGASKOD = 7").size(), 0u);
        EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("A1"));
    }

    DialogRecorder rec;
    rec.answer(dialogs::Yes);
    window->btn_SelejtClick();
    // With Yes, 3 are scrapped from the work sheet: all 2 at 100 and 1 at 110. That leaves 2 at
    // 110, worth 220, and the line is cleared.
    EXPECT_EQ(rec.texts(), (QStringList{"Leselejtezi a következőt: A1", "A selejtezés megtörtént..."}));
    const auto rows = w().movements("FMOZGASKOD = 7");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 2);
    EXPECT_DOUBLE_EQ(rows[0].nettoar, 100);
    EXPECT_DOUBLE_EQ(rows[1].mennyiseg, 1);
    EXPECT_DOUBLE_EQ(rows[1].nettoar, 110);
    for (const auto &r : rows) {
        EXPECT_EQ(r.rol, WS);
        EXPECT_EQ(r.re, QString());
    }
    EXPECT_DOUBLE_EQ(w().stock(WS, "A1").mennyiseg, 2);
    EXPECT_DOUBLE_EQ(w().stock(WS, "A1").ertek, 220);
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));

    // The question comes first; the checks follow the answer Yes.
    rec.clear();
    rec.answer(dialogs::Yes);
    window->btn_SelejtClick();
    // The code is now empty, so the question names nothing. The empty-code check runs only after
    // Yes, and so its message comes second.
    EXPECT_EQ(rec.texts(), (QStringList{"Leselejtezi a következőt: ", "A raktári kód nem lehet üres..."}));
}

// Three refusals that together leave the movement table, the work sheet's 2 and P1 untouched.
TEST_F(VisszavetMunkalaprolTest, EngineRefusalOrAValueThatIsNoNumberStoresNothing)
{
    w().addLot("A1", WS, 2, 100);
    const size_t before = w().movements().size();
    auto window = open();

    // More than the work sheet holds: the engine's message, the line emptied.
    {
        DialogRecorder rec;
        // Asking 3 of the 2 on the work sheet gets the engine's critical message, and the line is
        // emptied as after a success.
        enter(*window, QStringLiteral("A1"), QStringLiteral("3"));
        window->btn_OkClick();
        ASSERT_EQ(rec.messages().size(), 1u);
        EXPECT_EQ(rec.messages()[0].caption, applicationTitle());
        EXPECT_EQ(rec.messages()[0].icon, dialogs::Icon::Critical);
        EXPECT_TRUE(rec.texts()[0].startsWith("Nincs ennyi a tételből a kijelölt raktári helyen:"))
            << rec.texts()[0].toStdString();
        EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());
    }
    // A work sheet that never received the item.
    {
        DialogRecorder rec;
        // Item A was never issued to this work sheet, so the engine reports that no such item lies
        // there.
        enter(*window, QStringLiteral("A"), QStringLiteral("1"));
        window->btn_OkClick();
        ASSERT_EQ(rec.messages().size(), 1u);
        EXPECT_TRUE(rec.texts()[0].startsWith("Nincs ilyen tétel a kijelölt raktári helyen:"))
            << rec.texts()[0].toStdString();
    }
    // A value that is no number stops before the transaction and keeps the fields.
    {
        DialogRecorder rec;
        enter(*window, QStringLiteral("A1"), QStringLiteral("1"));
        // In the Hungarian format "1.5" is no number, so the value is refused before any movement,
        // with the text quoted and the fields kept.
        edit(window.get(), "ed_Ertek")->setText(QStringLiteral("1.5"));
        window->btn_OkClick();
        EXPECT_EQ(rec.texts(), QStringList{"'1.5' nem érvényes szám"});
        EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QStringLiteral("A1"));
        EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QStringLiteral("1"));
    }
    EXPECT_EQ(w().movements().size(), before);
    EXPECT_DOUBLE_EQ(w().stock(WS, "A1").mennyiseg, 2);
    EXPECT_FALSE(w().stock(P1, "A1").exists);
}

TEST_F(VisszavetMunkalaprolTest, ChecksStopAtTheFirstFailingFieldAndFocusIt)
{
    w().addLot("A1", WS, 2, 100);
    struct Case {
        QString munkalap, code, qty;
        int comboIndex;
        QStringList target;
        QString message;
        const char *focus;
    };
    const QStringList ok{"1", "1", "1", ""};
    // The checks run in order: work sheet, code, quantity, warehouse, row, column, shelf. A blank
    // " " counts as empty, "-1" fails the number check, and an empty box is allowed.
    const Case cases[] = {
        {"", "A1", "1", 0, ok, "A munkalap nem lehet üres...", "ed_Munkalap"},
        {"123", " ", "1", 0, ok, "A raktári kód nem lehet üres...", "ed_RaktKod"},
        {"123", "A1", "-1", 0, ok, "Helytelen számformátum...", "ed_Mennyiseg"},
        {"123", "A1", "1", -1, ok, "Válasszon raktárat...", "cbo_Raktar"},
        {"123", "A1", "1", 0, {" ", "1", "1", ""}, "A Sor nem lehet üres...", "ed_Sor"},
        {"123", "A1", "1", 0, {"1", "", "1", ""}, "Az Oszlop nem lehet üres...", "ed_Oszlop"},
        {"123", "A1", "1", 0, {"1", "1", "", ""}, "A Polc nem lehet üres...", "ed_Polc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        auto window = open();
        enter(*window, c.code, c.qty, c.target);
        // Set after enter, so it overrides the "123" the helper types.
        edit(window.get(), "ed_Munkalap")->setText(c.munkalap);
        window->findChild<QComboBox *>("cbo_Raktar")->setCurrentIndex(c.comboIndex);
        DialogRecorder rec;
        window->btn_OkClick();
        EXPECT_EQ(rec.texts(), QStringList{c.message});
        EXPECT_EQ(QApplication::focusWidget(), window->findChild<QWidget *>(c.focus));
    }
    EXPECT_EQ(w().movements("FMOZGASKOD = 5").size(), 0u);
}

TEST_F(VisszavetMunkalaprolTest, PickingAnExistingPositionMakesItTheTarget)
{
    w().addLot("A1", WS, 2, 100);
    // Two positions already hold A1: row 7 with box X, and row 8 with no box. Row 7 is listed
    // first.
    w().addLot("A1", w().position(1, "7", "X").GetCode(), 1, 90);
    w().addLot("A1", w().position(1, "8").GetCode(), 1, 90);
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("A1"), QStringLiteral("2"), {"5", "5", "5", "Q"});

    // Filling the grid leaves the typed position alone.
    EXPECT_EQ(grid(window.get())->item(0, 0)->text(), QStringLiteral("0007"));
    EXPECT_EQ(position(window.get()), (QStringList{"5", "5", "5", "Q"}));

    const QRect cell = grid(window.get())->visualItemRect(grid(window.get())->item(0, 1));
    // Clicking a row copies that position, box included, into the target fields.
    QTest::mouseClick(grid(window.get())->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(position(window.get()), (QStringList{"0007", "0001", "0001", "X"}));

    // Keys move the selection too; Enter goes on to ed_Sor.
    grid(window.get())->setCurrentCell(0, 0);
    grid(window.get())->setFocus();
    QTest::keyClick(grid(window.get()), Qt::Key_Down);
    // Down selects row 8, which has no box, so the box field is emptied.
    EXPECT_EQ(position(window.get()), (QStringList{"0008", "0001", "0001", ""}));
    QTest::keyClick(grid(window.get()), Qt::Key_Up);
    EXPECT_EQ(position(window.get()), (QStringList{"0007", "0001", "0001", "X"}));
    // Enter in the grid moves the focus to ed_Sor and keeps the picked position.
    QTest::keyClick(grid(window.get()), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_Sor"));

    window->btn_OkClick();
    EXPECT_EQ(rec.texts(), QStringList{"A munkalapról a visszavételezés megtörtént..."});
    const QString target = w().position(1, "7", "X").GetCode();
    EXPECT_DOUBLE_EQ(w().stock(target, "A1").mennyiseg, 3);
    // The 2 returned at their 100 join the 1 at 90 already there.
    EXPECT_DOUBLE_EQ(w().stock(target, "A1").ertek, 90 + 2 * 100);
}

// A grid of one stock row: Down and Space pick it as Left and Right do.
TEST_F(VisszavetMunkalaprolTest, TheOnlyRowIsPickedByEveryKey)
{
    w().addLot("A1", WS, 2, 100);
    w().addLot("A1", w().position(1, "7", "X").GetCode(), 1, 90);
    DialogRecorder rec;
    auto window = open();
    // With one row Left, Right, Down, Up and Space each pick it. Setting the current cell from
    // code does not pick it, as the assert before each key shows.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        enter(*window, QStringLiteral("A1"), QStringLiteral("2"), {"5", "5", "5", "Q"});
        ASSERT_EQ(grid(window.get())->rowCount(), 1);
        grid(window.get())->setCurrentCell(0, 2);   // set by the window, not picked
        ASSERT_EQ(position(window.get()), (QStringList{"5", "5", "5", "Q"}));
        grid(window.get())->setFocus();
        QTest::keyClick(grid(window.get()), key);
        EXPECT_EQ(position(window.get()), (QStringList{"0007", "0001", "0001", "X"}));
    }
    EXPECT_TRUE(rec.texts().isEmpty());
}

TEST_F(VisszavetMunkalaprolTest, PickedBoxIsKeptWholeAndTheEmptyRowCopiesNothing)
{
    w().addLot("A1", WS, 2, 100);
    DialogRecorder rec;
    auto window = open();

    // No position holds the item yet: clicking the empty row keeps the typed position.
    enter(*window, QStringLiteral("A1"), QStringLiteral("1"), {"5", "5", "5", "Q"});
    // With no position holding A1 yet, the grid has only its empty row, and clicking it copies
    // nothing.
    QTest::mouseClick(grid(window.get())->viewport(), Qt::LeftButton, {},
                      grid(window.get())->visualRect(grid(window.get())->model()->index(0, 0)).center());
    EXPECT_EQ(position(window.get()), (QStringList{"5", "5", "5", "Q"}));

    // A box longer than a typed one may be (20) is copied whole.
    const QString box = QStringLiteral("KOSAR-0123456789-ABCDEFGH");
    const QString existing = w().position(1, "7", box).GetCode();
    w().addLot("A1", existing, 1, 90);
    enter(*window, QStringLiteral("A1"), QStringLiteral("2"), {"5", "5", "5", "Q"});
    QTest::mouseClick(grid(window.get())->viewport(), Qt::LeftButton, {},
                      grid(window.get())->visualRect(grid(window.get())->model()->index(0, 0)).center());
    EXPECT_EQ(position(window.get()), (QStringList{"0007", "0001", "0001", box}));

    window->btn_OkClick();
    EXPECT_EQ(rec.texts(), QStringList{"A munkalapról a visszavételezés megtörtént..."});
    // The returned 2 join the 1 already in that boxed position.
    EXPECT_DOUBLE_EQ(w().stock(existing, "A1").mennyiseg, 3);
}

TEST_F(VisszavetMunkalaprolTest, CollectorReturnsIntoTheBoxOfItsOwnCode)
{
    w().addLot("A", WS, 4, 10);
    w().addLot("B", WS, 2, 30);
    DialogRecorder rec;
    auto window = open();
    // A collector's code fills the box field with its own code and disables it.
    enter(*window, QStringLiteral("GY"), QStringLiteral("2"));
    QLineEdit *doboz = edit(window.get(), "ed_Doboz");
    EXPECT_EQ(doboz->text(), QStringLiteral("GY"));
    EXPECT_FALSE(doboz->isEnabled());

    // With a decrease of 0 % the components come back at their issue prices.
    window->btn_OkClick();   // percentage 0: the issue prices

    EXPECT_EQ(rec.texts(), QStringList{"A munkalapról a visszavételezés megtörtént..."});
    // The collector's box: P1's code followed by the collector's code. The return of 2 GY put 4 A
    // worth 40 and 2 B worth 60 there, and emptied the work sheet of A.
    const QString box = P1 + QStringLiteral("GY");
    EXPECT_DOUBLE_EQ(w().stock(box, "A").mennyiseg, 4);
    EXPECT_DOUBLE_EQ(w().stock(box, "A").ertek, 40);
    EXPECT_DOUBLE_EQ(w().stock(box, "B").mennyiseg, 2);
    EXPECT_DOUBLE_EQ(w().stock(box, "B").ertek, 60);
    EXPECT_DOUBLE_EQ(w().stock(WS, "A").mennyiseg, 0);

    // Another item frees the box again.
    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));
    // Loading an item that is not a collector empties the box field and enables it again.
    window->ed_RaktKodExit();
    EXPECT_EQ(doboz->text(), QString());
    EXPECT_TRUE(doboz->isEnabled());
}

TEST_F(VisszavetMunkalaprolTest, EnterFollowsTheValueModeAndTheBoxState)
{
    DialogRecorder rec;
    auto window = open();
    // Focuses a field, presses Enter, and returns the widget that holds the focus afterwards.
    const auto enterIn = [&](const char *field) {
        QWidget *w = window->findChild<QWidget *>(field);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        return QApplication::focusWidget();
    };
    // From the quantity, Enter goes to whichever value-mode button is checked, and from that
    // button on to the value.
    EXPECT_EQ(enterIn("ed_Mennyiseg"), window->findChild<QWidget *>("rb_ErtekCsokkenes"));
    window->findChild<QRadioButton *>("rb_UjErtek")->setChecked(true);
    EXPECT_EQ(enterIn("ed_Mennyiseg"), window->findChild<QWidget *>("rb_UjErtek"));
    EXPECT_EQ(enterIn("rb_UjErtek"), window->findChild<QWidget *>("ed_Ertek"));
    EXPECT_EQ(enterIn("ed_Polc"), window->findChild<QWidget *>("ed_Doboz"));
    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("GY"));   // a collector locks the box
    window->ed_RaktKodExit();
    // Once a collector locks the box, Enter in the shelf field skips the box and goes to OK.
    EXPECT_EQ(enterIn("ed_Polc"), window->findChild<QWidget *>("btn_Ok"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
