// The opening-stock posting window against a real database: the list of
// unposted lines, the completeness check, posting every line in a transaction
// of its own (stock set to the counted quantity), and the guarded delete.

#include "stockwindow_fixture.h"

#include "core/beallitasok.h"
#include "platform/clock.h"
#include "stock/frmnyitokonyvel.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString P1 = QStringLiteral("0001000100010001");

class NyitoKonyvelTest : public StockWindowTest {
protected:
    std::unique_ptr<TfrmNyitoKonyvel> open()
    {
        // WA_DeleteOnClose is turned off so that only the unique_ptr deletes the window.
        auto window = std::make_unique<TfrmNyitoKonyvel>(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();   // the first showing fills the list
        return window;
    }
    static QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(name); }
    static QTableWidget *grid(QWidget *w) { return w->findChild<QTableWidget *>("DBGrid"); }

    // An opening line as the entry window records it (unposted, code 10).
    int line(const QString &anyag, const QString &ktgh, double counted, double price)
    {
        // Returns the new line's key (FAZONOSITO), which the tests then use to follow that row.
        return w().addOpeningLine(anyag, ktgh, counted, price);
    }
    // Returns the row's posted flag, or -1 once the row is gone, so a deleted line can be told
    // apart from an unposted one.
    int posted(int key)
    {
        const auto rows = w().movements(QStringLiteral("FAZONOSITO = %1").arg(key));
        return rows.empty() ? -1 : rows[0].konyvelve;
    }
};

TEST_F(NyitoKonyvelTest, ListsTheUnpostedLinesWithTheirTitles)
{
    const int key = line("A1", P1, 8, 12.5);
    line("A1", P1, 1, 1);
    // The UPDATE leaves only the first line unposted, and the code-2 lot is no opening line, so
    // the grid lists exactly one row.
    w().exec(QStringLiteral("UPDATE TANYAGMOZGAS SET FKONYVELVE = 1 WHERE FAZONOSITO <> %1").arg(key));
    w().addLot("A1", P1, 5, 10);   // code 2: not an opening line
    DialogRecorder rec;
    auto window = open();

    // The title is compared with its trailing space.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Nyitó készlet könyvelése "));
    QTableWidget *g = grid(window.get());
    QStringList titles;
    for (int c = 0; c < g->columnCount(); ++c)
        titles << g->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles, (QStringList{"Raktári kód", "Megnevezés", "Nettó ár", "Egység", "Mennyiség", "Felhasználó",
                                   "Rögzítve", "Mozgás-aznosító", "Rakr.hely-kód"}));
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("A1"));
    // The price is shown with a comma decimal.
    EXPECT_EQ(g->item(0, 2)->text(), QStringLiteral("12,5"));
    EXPECT_EQ(g->item(0, 4)->text(), QStringLiteral("8"));
    EXPECT_EQ(g->item(0, 7)->text(), QString::number(key));
    EXPECT_EQ(g->columnWidth(3), 100);
    // Posting stays disabled until the check (btn_LezarClick) has run.
    EXPECT_FALSE(button(window.get(), "btn_Konyvel")->isEnabled());
    EXPECT_TRUE(rec.texts().isEmpty());
}

TEST_F(NyitoKonyvelTest, PostingSetsEachStockToItsCountedQuantity)
{
    const QString P1b = w().position(1, "2").GetCode();
    w().setStock(P1, "A1", 5, 50);
    w().setStock(P1b, "A1", 5, 50);
    const int up = line("A1", P1, 8, 12);
    // Both positions hold 5; the lines raise one to 8 and lower the other to 2.
    const int down = line("A1", P1b, 2, 12);
    DialogRecorder rec;
    auto window = open();

    // The check finds a line for each stock row, so it shows no warning and enables posting.
    window->btn_LezarClick();   // every stock row has its line: no warning
    EXPECT_TRUE(rec.texts().isEmpty());
    ASSERT_TRUE(button(window.get(), "btn_Konyvel")->isEnabled());
    window->btn_KonyvelClick();

    EXPECT_EQ(rec.texts(), QStringList{"A könyvelés megtörtént!"});
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 8);
    // Posting replaces the old value (50) with the counted quantity times the counted price: 8 ×
    // 12 = 96. For P1b it is 2 × 12 = 24.
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").ertek, 96);   // the counted quantity at the counted price
    EXPECT_DOUBLE_EQ(w().stock(P1b, "A1").mennyiseg, 2);
    EXPECT_DOUBLE_EQ(w().stock(P1b, "A1").ertek, 24);
    const auto rows = w().movements("FMOZGASKOD = 10");
    // Posting only marks the existing lines posted; their quantities stay the counted ones.
    ASSERT_EQ(rows.size(), 2u);   // no new movement row; each keeps its counted quantity
    EXPECT_EQ(rows[0].azonosito, up);
    EXPECT_EQ(rows[0].re, P1);
    EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 8);
    EXPECT_EQ(rows[1].azonosito, down);
    EXPECT_EQ(rows[1].rol, QString());   // each line is its position's one lot
    EXPECT_EQ(rows[1].re, P1b);
    EXPECT_DOUBLE_EQ(rows[1].mennyiseg, 2);
    for (const auto &r : rows)
        EXPECT_EQ(r.konyvelve, 1);
    // After posting, the list is refilled with no unposted line left, and posting is disabled
    // again.
    EXPECT_EQ(grid(window.get())->rowCount(), 0);
    EXPECT_FALSE(button(window.get(), "btn_Konyvel")->isEnabled());
}

TEST_F(NyitoKonyvelTest, CheckWarnsAboutTheFirstUncoveredStockRowAndPostingLeavesItAlone)
{
    // position(2) is warehouse 2, so P1 is the stock row left without a line.
    const QString P2 = w().position(2).GetCode();
    w().setStock(P1, "A1", 5, 50);
    w().setStock(P2, "A1", 5, 50);
    // Posted in key order: the count of 3 is overwritten by 4, giving 4 worth 4 × 10 = 40.
    line("A1", P2, 3, 10);   // two lines of one position: posted in order, the last count stands
    line("A1", P2, 4, 10);
    DialogRecorder rec;
    auto window = open();

    window->btn_LezarClick();
    // The warning names the first stock row without a line: its warehouse name, its zero-padded
    // row, column and shelf, and the item code.
    EXPECT_EQ(rec.texts(), QStringList{"A leltári lista nem teljes! Nyugvó készlet -> Hely:Főraktár [Sor:0001 "
                                       "Oszlop:0001 Polc:0001] tételkód:A1"});
    // The warning does not block posting.
    EXPECT_TRUE(button(window.get(), "btn_Konyvel")->isEnabled());
    rec.clear();
    window->btn_KonyvelClick();

    EXPECT_EQ(rec.texts(), QStringList{"A könyvelés megtörtént!"});
    // The uncovered stock row keeps its old quantity and value.
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 5);
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").ertek, 50);
    EXPECT_DOUBLE_EQ(w().stock(P2, "A1").mennyiseg, 4);
    EXPECT_DOUBLE_EQ(w().stock(P2, "A1").ertek, 40);
    EXPECT_EQ(grid(window.get())->rowCount(), 0);
}

TEST_F(NyitoKonyvelTest, LinesThatCannotBePostedAreSkippedAndNamedInOneClosingMessage)
{
    w().setStock(P1, "A1", 5, 50);
    const int postedMeanwhile = line("A1", P1, 8, 12);
    const int deletedMeanwhile = line("B", P1, 4, 10);
    const int good = line("A", P1, 2, 10);
    DialogRecorder rec;
    auto window = open();
    window->btn_LezarClick();
    rec.clear();
    // Between the check and the posting, one line is marked posted and another deleted behind the
    // window's back.
    w().exec(QStringLiteral("UPDATE TANYAGMOZGAS SET FKONYVELVE = 1 WHERE FAZONOSITO = %1").arg(postedMeanwhile));
    w().exec(QStringLiteral("DELETE FROM TANYAGMOZGAS WHERE FAZONOSITO = %1").arg(deletedMeanwhile));

    window->btn_KonyvelClick();

    // A failed line neither stops the run nor produces its own dialog. All failures are gathered
    // into one critical message.
    ASSERT_EQ(rec.messages().size(), 1u);   // one message for the whole run, not "A könyvelés megtörtént!"
    EXPECT_EQ(rec.messages()[0].caption, QStringLiteral("Hiba"));
    EXPECT_EQ(rec.messages()[0].icon, dialogs::Icon::Critical);
    const QStringList lines = rec.texts()[0].split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    // The header counts the posted and the failed lines. Each failed line follows as "code
    // [azonosító: key]: reason".
    EXPECT_EQ(lines[0], QStringLiteral("A könyvelés nem teljes: 1 tétel lekönyvelve, 2 tétel nem könyvelhető:"));
    EXPECT_EQ(lines[1], QStringLiteral("A1 [azonosító: %1]: A tételt időközben már lekönyvelték, nem könyvelhető újra!")
                            .arg(postedMeanwhile));
    // For the deleted line only the prefix is checked.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("B [azonosító: %1]: ").arg(deletedMeanwhile))) << lines[2].toStdString();
    // The already-posted line is skipped, so its 8 is not booked a second time.
    EXPECT_DOUBLE_EQ(w().stock(P1, "A1").mennyiseg, 5);   // not raised a second time
    EXPECT_DOUBLE_EQ(w().stock(P1, "A").mennyiseg, 2);    // the line after the failed ones is posted
    EXPECT_DOUBLE_EQ(w().stock(P1, "A").ertek, 20);
    EXPECT_EQ(posted(good), 1);
    EXPECT_FALSE(w().stock(P1, "B").exists);               // the vanished line made no stock row
    EXPECT_EQ(grid(window.get())->rowCount(), 0);
}

// DBGridDblClick acts on the current row. The recorder's answer() sets what the Yes/No question
// returns.
TEST_F(NyitoKonyvelTest, DoubleClickDeletesOnlyAnUnpostedLine)
{
    const int first = line("A1", P1, 8, 12);
    const int second = line("B", P1, 2, 10);
    auto window = open();
    QTableWidget *g = grid(window.get());

    {   // No: nothing happens
        DialogRecorder rec;
        rec.answer(dialogs::No);
        // Selecting row 0 makes A1, the first line, the one to delete.
        g->setCurrentCell(0, 0);
        window->DBGridDblClick();
        ASSERT_EQ(rec.messages().size(), 1u);
        EXPECT_EQ(rec.messages()[0].caption, QStringLiteral("Figyelem"));
        EXPECT_EQ(rec.texts()[0], QStringLiteral("Törli a kijelölt nyitó tételt: A1?"));
        // No is the default button, so a bare Enter keeps the line.
        EXPECT_EQ(rec.messages()[0].defaultButton, dialogs::No);
        EXPECT_EQ(posted(first), 0);
    }
    {   // Yes: deleted, the list refreshed
        DialogRecorder rec;
        rec.answer(dialogs::Yes);
        window->DBGridDblClick();
        // The first text is the question; the second confirms the delete.
        EXPECT_EQ(rec.texts().value(1), QStringLiteral("A törlés sikerült!!!!"));
        EXPECT_EQ(posted(first), -1);
        // The list is refilled after the delete, leaving only B.
        ASSERT_EQ(g->rowCount(), 1);
    }
    {   // posted meanwhile: refused, kept
        // The line is posted in the database while the grid still shows it as unposted.
        w().exec(QStringLiteral("UPDATE TANYAGMOZGAS SET FKONYVELVE = 1 WHERE FAZONOSITO = %1").arg(second));
        DialogRecorder rec;
        rec.answer(dialogs::Yes);
        g->setCurrentCell(0, 0);
        window->DBGridDblClick();
        ASSERT_EQ(rec.messages().size(), 2u);
        EXPECT_EQ(rec.messages()[1].caption, QStringLiteral("Hiba"));
        // After Yes, the posted flag is checked again and the delete is refused.
        EXPECT_EQ(rec.texts()[1], QStringLiteral("A tételt időközben lekönyvelték, nem törölhető!"));
        EXPECT_EQ(posted(second), 1);
        // The refused delete also refills the list, and a posted line no longer appears in it.
        EXPECT_EQ(g->rowCount(), 0);
    }
}

TEST_F(NyitoKonyvelTest, ActivationAmongTheWindowsRefreshesAndDisablesPosting)
{
    DialogRecorder rec;
    // A real QMdiArea is needed so that switching sub-windows sends the activation the window
    // reacts to.
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    auto *window = new TfrmNyitoKonyvel(nullptr);
    QMdiSubWindow *mine = area.addSubWindow(window);
    mine->show();
    QMdiSubWindow *other = area.addSubWindow(new QWidget);
    other->show();
    area.setActiveSubWindow(mine);
    // The check enables posting while the window is active.
    window->btn_LezarClick();
    ASSERT_TRUE(button(window, "btn_Konyvel")->isEnabled());
    // A new line is added after the check, so the list shown is out of date.
    line("A1", P1, 8, 12);

    // Leaving the window and coming back refills the list, so the new line appears. It also
    // disables posting, so the check has to run again before anything can be posted.
    area.setActiveSubWindow(other);
    area.setActiveSubWindow(mine);

    EXPECT_EQ(grid(window)->rowCount(), 1);
    EXPECT_FALSE(button(window, "btn_Konyvel")->isEnabled());
}

} // namespace

int main(int argc, char **argv)
{
    // Each test binary creates its own QApplication before running the tests.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
