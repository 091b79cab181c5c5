// Shared rules of the stock windows that no single window test covers yet:
// the barcode cut of the work-sheet number and the minimum-stock warning.

#include "support/stock/engine_support.h"

#include "core/beallitasok.h"
#include "platform/clock.h"
#include "stock/frmselejtezes.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Each case gives the text, whether cutting is on, the 1-based start and the length kept. With
// cutting on, 17 digits from start 1 keep their first 13, and the letters from start 3 keep 13
// characters from C to O. Thirteen digits, cutting off, or 13 digits padded with blanks all come
// back unchanged.
TEST(BarkodCut, KeepsTheWorkSheetNumberOfAScan)
{
    struct Case {
        QString text;
        bool enabled;
        int start, count;
        QString expected;
    };
    const Case cases[] = {
        {"12345678901234567", true, 1, 13, "1234567890123"},
        {"1234567890123", true, 1, 13, "1234567890123"},
        {"12345678901234567", false, 1, 13, "12345678901234567"},
        {"ABCDEFGHIJKLMNOPQRST", true, 3, 13, "CDEFGHIJKLMNO"},
        {"  1234567890123  ", true, 1, 13, "  1234567890123  "},   // length counted without blanks
    };
    for (const Case &c : cases)
        EXPECT_EQ(BarkodCut(c.text, c.enabled, c.start, c.count), c.expected) << c.text.toStdString();
}

// The scrapping window has no minimum-stock warning of its own; the probe
// reaches the shared one.
class MinStockProbe : public TfrmSelejtezes {
public:
    using TfrmSelejtezes::TfrmSelejtezes;
    using TfrmRaktariMozgas::MinimumStockWarning;
    // Hands the test the window's cost-centre list, so it can find entry "1" to pass to the
    // warning.
    TAltKtghList &ktghk() { return FAltKtghList; }
};

TEST(MinimumStockWarning, WarnsForTheTotalFirstThenForTheWarehouse)
{
    StockWorld w(QStringLiteral("minstock"));
    DM = w.dm.get();
    CegAdatok.DefRaktar = 1;
    // The Hungarian locale gives the decimal comma in the expected messages. It is reset before
    // the test ends, and DM is cleared then too.
    applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const QString p1 = w.position(1).GetCode();
    const QString p2 = w.position(2).GetCode();
    MinStockProbe window(nullptr);
    // Keeps Qt from deleting the window when it closes, since the object lives on the stack.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    auto item = w.item("A1");
    const auto foraktar = window.ktghk().FindItem("1");

    struct Case {
        double minimum, inP1, inP2;
        QString expected;
    };
    // A minimum of 5 with 4,5 in P1 and none in P2 is short in total, so the total warning comes.
    // With 3 more in P2 the total of 7,5 is enough, but Főraktár's 4,5 is not, so the warehouse
    // warning comes. Exactly 5 warns of nothing. 0,7 + 0,2 is a little below 0,9 as a double, yet
    // it gives no warning.
    const Case cases[] = {
        {5, 4.5, 0, "A raktárak összkészlete a minimumkészlet [    5,00] alá csökkent: A1"},
        {5, 4.5, 3, "A raktári [Főraktár] készlet a minimumkészlet [    5,00] alá csökkent: A1"},
        {5, 5, 0, ""},
        {0.9, 0.7 + 0.2, 0, ""},   // compared at hundredths
        {0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        w.setStock(p1, "A1", c.inP1, 0);
        w.setStock(p2, "A1", c.inP2, 0);
        item->MinKeszlet = c.minimum;
        // A fresh recorder for each case, so an empty joined text means this call showed no
        // dialog.
        DialogRecorder rec;
        window.MinimumStockWarning(*item, *foraktar);
        EXPECT_EQ(rec.texts().join("/"), c.expected) << c.minimum << " " << c.inP1 << " " << c.inP2;
    }
    applocale::resetLocale();
    DM = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
