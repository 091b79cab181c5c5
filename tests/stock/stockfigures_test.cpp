// Bad figures typed into a stock window are refused by its OK before anything
// is written, also while the focus is still in the field (its exit rule has
// not rounded the text yet): the surplus window's quantity and price, and the
// return's percentage or new value.

#include "stockwindow_fixture.h"

#include "stock/frmleltartobblet.h"
#include "stock/frmvisszavetmunkalaprol.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

const QString P1 = QStringLiteral("0001000100010001");
const QString WS = QStringLiteral("0000MLAP00000000123");

// Gives these cases a suite of their own, so the shared stock world and the Hungarian locale are
// set up once for both tests below.
class StockFiguresTest : public StockWindowTest {};

TEST_F(StockFiguresTest, SurplusOkRefusesBadQuantitiesAndPricesWithTheFocusInTheField)
{
    const QString format = QStringLiteral("Helytelen számformátum...");
    const QString tooMuch = QStringLiteral("A mennyiség legfeljebb 1 000 000 000 000 lehet!");
    // One typed pair. The field named by typedInto holds the focus when OK is pressed. stored is
    // the expected quantity after rounding and is read only on success.
    struct Case {
        QString qty, price;
        const char *typedInto;
        QString message;   // the first message; success when it is the success text
        double stored;
    };
    const QString done = QStringLiteral("A leltártöbblet rögzítése megtörtént...");
    // With the decimal comma, "0,005" is stored as 0.01 and "0,125" as 0.13. "0,004" is refused by
    // the movement-quantity rule, not the format rule, because it comes to nothing at two
    // decimals.
    const Case cases[] = {
        {"0", "5", "ed_Mennyiseg", format, 0},
        {"-1", "5", "ed_Mennyiseg", format, 0},
        {"NaN", "5", "ed_Mennyiseg", format, 0},
        {"+inf", "5", "ed_Mennyiseg", format, 0},
        {"1e17", "5", "ed_Mennyiseg", tooMuch, 0},
        {"100000000000000000", "5", "ed_Mennyiseg", tooMuch, 0},
        {"1e300", "5", "ed_Mennyiseg", tooMuch, 0},
        {"0,004", "5", "ed_Mennyiseg", QStringLiteral("Anyagmozgás esetén a Menyiség nem lehet 0 vagy annál kisebb!!!"), 0},
        {"1", "NaN", "ed_NettoAr", format, 0},
        {"1", "-5", "ed_NettoAr", QStringLiteral("Az egységár nem lehet negatív!"), 0},
        {"0,005", "5", "ed_Mennyiseg", done, 0.01},
        {"0,125", "5", "ed_Mennyiseg", done, 0.13},
    };
    // SetUp() is called by hand for each case because the fixture runs it only once per test.
    // Without it, an earlier success would leave a movement row and a stock row behind.
    for (const Case &c : cases) {
        SCOPED_TRACE((c.qty + QLatin1String(" @ ") + c.price).toStdString());
        SetUp();
        DialogRecorder rec;
        auto window = openWindow<TfrmLeltarTobblet>();
        edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));
        // setText runs no exit rule, so the warehouse field's exit is called directly before the
        // position is typed.
        window->ed_RaktKodExit();
        for (const auto &[name, value] : {std::pair{"ed_Sor", "1"}, {"ed_Oszlop", "1"}, {"ed_Polc", "1"}})
            edit(window.get(), name)->setText(QString::fromLatin1(value));
        edit(window.get(), "ed_Mennyiseg")->setText(c.qty);
        edit(window.get(), "ed_NettoAr")->setText(c.price);
        QLineEdit *field = edit(window.get(), c.typedInto);
        // Leaving the focus in the field means its own exit rule has not reformatted the text. The
        // assert proves the focus really landed there in the active window.
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), field);

        // Called directly rather than by a click or key, so the focus never leaves the field
        // before OK runs.
        window->btn_OkClick();

        ASSERT_FALSE(rec.texts().isEmpty());
        EXPECT_EQ(rec.texts().first(), c.message);
        // On success exactly one movement is written, and the stock value is quantity times the
        // price of 5. For example, 0.13 gives 0.65.
        if (c.message == done) {
            const auto rows = w().movements();
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_DOUBLE_EQ(rows[0].mennyiseg, c.stored);
            EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, c.stored);
            EXPECT_DOUBLE_EQ(w().stock(P1, "A1").ertek, c.stored * 5);
        } else {
            // On a refusal only one message is shown, the focus stays put, and the typed text is
            // neither rounded nor cleared. Nothing is written to the movement or stock tables.
            EXPECT_EQ(rec.texts().size(), 1);
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_EQ(field->text(), c.typedInto == std::string("ed_Mennyiseg") ? c.qty : c.price);
            EXPECT_TRUE(w().movements().empty());
            EXPECT_FALSE(w().stock(P1, "A1").exists);
        }
        // Checked after every case, refused or successful.
        ExpectStockSound(w().dm->conDB);
    }
}

TEST_F(StockFiguresTest, ReturnOkRefusesAPercentageOutsideItsRangeAndANegativeValue)
{
    // ujErtek selects the new-value radio button; otherwise the percentage-reduction button is
    // used and ertek is a percentage.
    struct Case {
        bool ujErtek;
        QString ertek, message;
    };
    // A reduction of exactly 100 is accepted, so the returned unit lands at P1 with quantity 1 and
    // value 0.
    const Case cases[] = {
        {false, "150", QStringLiteral("Az értékcsökkenés csak 0 és 100 % között lehet!")},
        {false, "-1", QStringLiteral("Az értékcsökkenés csak 0 és 100 % között lehet!")},
        {true, "-5", QStringLiteral("Az egységár nem lehet negatív!")},
        {false, "100", QStringLiteral("A munkalapról a visszavételezés megtörtént...")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ertek.toStdString());
        SetUp();
        // Two units worth 100 are placed at WS. A refused return must leave both of them there.
        w().addLot("A1", WS, 2, 100);
        DialogRecorder rec;
        auto window = openWindow<TfrmVisszavetMunkalaprol>();
        window->findChild<QRadioButton *>(c.ujErtek ? "rb_UjErtek" : "rb_ErtekCsokkenes")->setChecked(true);
        edit(window.get(), "ed_Munkalap")->setText(QStringLiteral("123"));
        edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A1"));
        window->ed_RaktKodExit();
        edit(window.get(), "ed_Mennyiseg")->setText(QStringLiteral("1"));
        for (const char *name : {"ed_Sor", "ed_Oszlop", "ed_Polc"})
            edit(window.get(), name)->setText(QStringLiteral("1"));
        QLineEdit *ertek = edit(window.get(), "ed_Ertek");
        ertek->setText(c.ertek);
        // As above, the focus stays in the figure field so its exit rule has not run before OK.
        ertek->setFocus(Qt::OtherFocusReason);

        window->btn_OkClick();

        ASSERT_FALSE(rec.texts().isEmpty());
        EXPECT_EQ(rec.texts().first(), c.message);
        if (c.ertek == QLatin1String("100")) {
            EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 1);
            EXPECT_DOUBLE_EQ(w().stock(P1, "A1").ertek, 0);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), ertek);
            // No movement matching this filter may be written by a refused return.
            EXPECT_TRUE(w().movements("FMOZGASKOD = 5").empty());
            EXPECT_DOUBLE_EQ(w().stock(WS, "A1").mennyiseg, 2);
        }
        ExpectStockSound(w().dm->conDB);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Built before the tests run, since every window and focus check needs a QApplication.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
