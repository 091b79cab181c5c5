// The issue to a work sheet against a real database: the movement it runs,
// the work-sheet number kept for the next line, the minimum-stock warning,
// the engine's refusal, the field checks and the barcode cut.

#include "stockwindow_fixture.h"

#include "core/beallitasok.h"
#include "platform/clock.h"
#include "platform/errordisplay.h"
#include "stock/frmkiadasmunkalapra.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString P1 = QStringLiteral("0001000100010001");
const QString ML1 = QStringLiteral("0000MLAP00000000ML-1");

class KiadasMunkalapraTest : public StockWindowTest {
protected:
    void SetUp() override
    {
        StockWindowTest::SetUp();
        // Every item's minimum stock is set to zero, so no minimum warning is added to the
        // recorded dialogs. Only the warning test raises it, and only for A1.
        w().exec("UPDATE TTORZS SET FMINKESZLET = 0");
    }

    // Each test opens its own window through the fixture. The helper finds fields by object name,
    // so it returns null if a widget is renamed.
    std::unique_ptr<TfrmKiadasMunkalapra> open() { return openWindow<TfrmKiadasMunkalapra>(); }
    static QLineEdit *edit(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(name); }

    // Work sheet, code and quantity typed; the item and its positions loaded.
    void enter(TfrmKiadasMunkalapra &window, const QString &munkalap, const QString &code, const QString &qty)
    {
        edit(&window, "ed_Munkalap")->setText(munkalap);
        edit(&window, "ed_RaktKod")->setText(code);
        // Called directly, as leaving the field would. It loads the item and fills grid_Poziciok
        // before the quantity is typed.
        window.ed_RaktKodExit();
        edit(&window, "ed_Mennyiseg")->setText(qty);
    }
};

TEST_F(KiadasMunkalapraTest, IssuesFromTheSelectedPositionToTheWorkSheetLineAfterLine)
{
    // Worked numbers: lots of 5 at 10 and 4 at 12 sit on P1. Issuing 7 takes all 5 from lot1 and 2
    // from lot2. That leaves 2 at 12 (value 24) and moves 5*10+2*12 = 74 to the work sheet. The
    // lot of A is used only by the second line.
    const int lot1 = w().addLot("A1", P1, 5, 10);
    const int lot2 = w().addLot("A1", P1, 4, 12);
    w().addLot("A", P1, 3, 10);
    DialogRecorder rec;
    auto window = open();
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_Munkalap"));

    // The work sheet is typed in lower case with setText. It is expected back as "ML-1" in the
    // field and as ML1 in the movements.
    enter(*window, QStringLiteral("ml-1"), QStringLiteral("A1"), QStringLiteral("7"));
    window->btn_OkClick();

    EXPECT_EQ(rec.texts(), QStringList{"Munkalapra a kiadás megtörtént..."});
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 2);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").ertek, 24);
    EXPECT_DOUBLE_EQ(w().stock(ML1, "A1").mennyiseg, 7);
    EXPECT_DOUBLE_EQ(w().stock(ML1, "A1").ertek, 74);
    // There is one movement per lot consumed, oldest lot first. The issued quantity and each lot's
    // own net price are recorded on it.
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
        EXPECT_EQ(r.re, ML1);
        EXPECT_EQ(r.konyvelve, 1);
        EXPECT_EQ(r.datum, appclock::today());
    }
    // After a successful issue, the code and quantity are cleared. The work sheet stays, the
    // warehouse returns to the first entry, and focus moves to the code so the next line can be
    // entered.
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_Munkalap")->text(), QStringLiteral("ML-1"));
    EXPECT_EQ(window->findChild<QComboBox *>("cbo_Raktar")->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));

    // The next line goes to the same work sheet without typing it again.
    rec.clear();
    edit(window.get(), "ed_RaktKod")->setText(QStringLiteral("A"));
    window->ed_RaktKodExit();
    // The decimal separator is a comma. Taking 1.5 from the lot of 3 at 10 leaves 1.5 on P1 and
    // puts value 15 on the work sheet.
    edit(window.get(), "ed_Mennyiseg")->setText(QStringLiteral("1,5"));
    window->btn_OkClick();
    EXPECT_EQ(rec.texts(), QStringList{"Munkalapra a kiadás megtörtént..."});
    EXPECT_DOUBLE_EQ(w().stock(ML1, "A").mennyiseg, 1.5);
    EXPECT_DOUBLE_EQ(w().stock(ML1, "A").ertek, 15);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A").mennyiseg, 1.5);
}

TEST_F(KiadasMunkalapraTest, WarnsWhenTheWarehouseOrTheTotalFallsBelowTheMinimum)
{
    // The minimum for A1 becomes 5. There are 7 units on P1 and 3 on the second position, 10 in
    // all.
    w().exec("UPDATE TTORZS SET FMINKESZLET = 5 WHERE FRAKTKOD = 'A1'");
    w().addLot("A1", P1, 7, 10);
    w().addLot("A1", w().position(2).GetCode(), 3, 10);
    DialogRecorder rec;
    auto window = open();

    // 4.5 left in "Főraktár", 7.5 in all.
    enter(*window, QStringLiteral("ML-1"), QStringLiteral("A1"), QStringLiteral("2,5"));
    window->btn_OkClick();
    EXPECT_EQ(rec.texts(), (QStringList{"Munkalapra a kiadás megtörtént...",
                                        "A raktári [Főraktár] készlet a minimumkészlet [    5,00] alá csökkent: A1"}));

    // 1.5 left there, 4.5 in all: only the total is named.
    rec.clear();
    // After this issue, both 1.5 and 4.5 are under 5, yet exactly one warning, the total one, is
    // expected besides the success message.
    enter(*window, QStringLiteral("ML-1"), QStringLiteral("A1"), QStringLiteral("3"));
    window->btn_OkClick();
    EXPECT_EQ(rec.texts(), (QStringList{"Munkalapra a kiadás megtörtént...",
                                        "A raktárak összkészlete a minimumkészlet [    5,00] alá csökkent: A1"}));
}

TEST_F(KiadasMunkalapraTest, MoreThanThePositionHoldsShowsTheEnginesMessageAndStoresNothing)
{
    w().addLot("A1", P1, 5, 10);
    // All movements are counted, not only issues, so that any row written by the refused issue
    // would show.
    const size_t before = w().movements().size();
    DialogRecorder rec;
    auto window = open();
    enter(*window, QStringLiteral("ML-1"), QStringLiteral("A1"), QStringLiteral("6"));

    // 6 is asked, but the position holds 5. The engine's critical message carries the application
    // title, and neither the stock nor the movements change.
    window->btn_OkClick();

    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, applicationTitle());
    EXPECT_EQ(rec.messages()[0].icon, dialogs::Icon::Critical);
    EXPECT_TRUE(rec.texts()[0].startsWith("Nincs ennyi a tételből a kijelölt raktári helyen:")) << rec.texts()[0].toStdString();
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 5);
    EXPECT_FALSE(w().stock(ML1, "A1").exists);
    EXPECT_EQ(w().movements().size(), before);
    // The code and quantity fields are cleared even when the issue is refused.
    EXPECT_EQ(edit(window.get(), "ed_RaktKod")->text(), QString());
    EXPECT_EQ(edit(window.get(), "ed_Mennyiseg")->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));
}

TEST_F(KiadasMunkalapraTest, ChecksStopAtTheFirstFailingFieldAndFocusIt)
{
    w().addLot("A1", P1, 5, 10);
    // Each case sets the inputs and the warehouse index. It expects a single message and focus on
    // the named widget. The cases go in field order because checking stops at the first failing
    // field.
    struct Case {
        QString munkalap, code, qty;
        int comboIndex;
        QString message;
        const char *focus;
    };
    // A single blank counts as an empty work sheet, and 85 characters is one over the 84 allowed.
    const Case cases[] = {
        {" ", "A1", "1", 0, "A munkalap nem lehet üres...", "ed_Munkalap"},
        {QString(85, QLatin1Char('9')), "A1", "1", 0, "A munkalap száma legfeljebb 84 karakter lehet...",
         "ed_Munkalap"},
        {"ML-1", "", "1", 0, "A raktári kód nem lehet üres...", "ed_RaktKod"},
        {"ML-1", "A1", "0", 0, "Helytelen számformátum...", "ed_Mennyiseg"},
        {"ML-1", "A1", "1.5", 0, "Helytelen számformátum...", "ed_Mennyiseg"},   // the separator is a comma
        {"ML-1", "A1", "1", -1, "Válasszon raktárat...", "cbo_Raktar"},
        {"ML-1", "B", "1", 0, "Ki kell jelölni a raktari poziciót...", "grid_Poziciok"},   // no stock of B
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A fresh window is opened per case so that no state carries over. The recorder is created
        // after the entry, so only the OK click's dialogs are compared.
        auto window = open();
        enter(*window, c.munkalap, c.code, c.qty);
        window->findChild<QComboBox *>("cbo_Raktar")->setCurrentIndex(c.comboIndex);
        DialogRecorder rec;
        window->btn_OkClick();
        EXPECT_EQ(rec.texts(), QStringList{c.message});
        EXPECT_EQ(QApplication::focusWidget(), window->findChild<QWidget *>(c.focus));
    }
    // No case may leave an issue movement behind.
    EXPECT_EQ(w().movements("FMOZGASKOD = 4").size(), 0u);
}

TEST_F(KiadasMunkalapraTest, ScannedNumberIsCutWhenTheFieldIsLeft)
{
    // start is BarkodStartPos, counted from 1, and count is BarkodEndPos, used as the number of
    // characters kept. For example, start 3 with count 13 on "ABCDEFGHIJKLMNOPQRST" keeps
    // "CDEFGHIJKLMNO". Unticked, the text stays whole, and a 13-character scan is left as it is.
    struct Case {
        QString scanned;
        bool ticked;
        int start, count;
        QString expected;
    };
    const Case cases[] = {
        {"12345678901234567", true, 1, 13, "1234567890123"},
        {"12345678901234567", false, 1, 13, "12345678901234567"},
        {"1234567890123", true, 1, 13, "1234567890123"},
        {"ABCDEFGHIJKLMNOPQRST", true, 3, 13, "CDEFGHIJKLMNO"},
    };
    // The barcode globals are restored when the test ends, so later tests see their earlier
    // values.
    const QScopedValueRollback keepStart(BarkodStartPos);
    const QScopedValueRollback keepEnd(BarkodEndPos);
    DialogRecorder rec;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scanned.toStdString());
        BarkodStartPos = c.start;
        BarkodEndPos = c.count;
        auto window = open();
        window->findChild<QCheckBox *>("cb_Vonalkod")->setChecked(c.ticked);
        QLineEdit *munkalap = edit(window.get(), "ed_Munkalap");
        munkalap->setFocus();
        // Key clicks go through the field's own key handling, unlike setText. The cut is applied
        // when Return moves focus out of the field.
        QTest::keyClicks(munkalap, c.scanned);
        QTest::keyClick(munkalap, Qt::Key_Return);   // on to ed_RaktKod
        EXPECT_EQ(QApplication::focusWidget(), edit(window.get(), "ed_RaktKod"));
        EXPECT_EQ(munkalap->text(), c.expected);
    }
    // None of the cuts may raise a dialog.
    EXPECT_TRUE(rec.texts().isEmpty());
}

TEST_F(KiadasMunkalapraTest, WorkSheetNumberTakesNoBlankAndShowsCapitals)
{
    auto window = open();
    QLineEdit *munkalap = edit(window.get(), "ed_Munkalap");
    munkalap->setFocus();
    // Typed through the keyboard, the blank is dropped and the letters are shown as capitals. The
    // barcode box starts ticked.
    QTest::keyClicks(munkalap, QStringLiteral("ml 12"));
    EXPECT_EQ(munkalap->text(), QStringLiteral("ML12"));
    EXPECT_TRUE(window->findChild<QCheckBox *>("cb_Vonalkod")->isChecked());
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
