// The movement engine against a real database: receipts and their posting,
// first-in-first-out issues, returns, opening stock, collectors, rounding and
// the engine's refusals. Every scenario ends with the stock figures sound
// (ExpectStockSound).

#include "support/stock/engine_support.h"

#include "core/leltar.h"
#include "platform/clock.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Drives the stock movement engine through scenarios on a real database. Each test builds
// movements with make and runs them with run, or records a row unposted and later reloads and
// posts it with post, then checks the movement rows and stock rows that result. Refusals are
// caught with errorOf, which gives the thrown message, or an empty string when the call went
// through, as the accepted cases of BadQuantitiesAndPricesAreRefusedByCreate rely on. Each test
// gets a fresh fixture, but loops that repeat a scenario in one test clear TANYAGMOZGAS and
// TKESZLET, or reset stock rows, themselves. The lock tests count runs of the qKeszletZarolt and
// qKeszlet statements to show how often each stock row is read.
const QString P1 = QStringLiteral("0001000100010001");
const QString P2 = QStringLiteral("0002000100010001");
const QString P1Text = QStringLiteral("\"Főraktár [Sor:0001 Oszlop:0001 Polc:0001]\"!");

// Fixture whose helpers wrap the engine calls each scenario repeats, so the tests differ only in
// codes, items, positions and figures.
class EngineTest : public ::testing::Test {
protected:
    StockWorld w{QStringLiteral("engine")};

    // Builds a movement of the given code for item anyag, dated today at midnight by appclock,
    // with no partner. The price travels through the item's DefBeszar rather than a parameter, so
    // it is written onto the item before Create. For rmkVisszavet the same figure is the return's
    // percentage or unit value.
    std::unique_ptr<TRaktariAnyagMozgasAkcio> make(quint8 code, const QString &anyag, double price,
                                                   const TRaktariHely *rol, const TRaktariHely *re, double qty,
                                                   const QString &doc = QString())
    {
        auto item = w.item(anyag);
        item->DefBeszar = price;
        // Create can itself throw, before any run, for bad quantities, prices, items or identical
        // positions, so refusals are sometimes caught around make alone.
        return TRaktariAnyagMozgasAkcio::Create(code, item, rol, re, qty, nullptr,
                                                QDateTime(appclock::today(), QTime(0, 0)), doc);
    }
    // konyvelve 0 records a row without touching stock, as ReceiptIsRecordedThenPostedOnce shows;
    // the default of 1 moves the goods at once. The returned keys are whatever the engine put into
    // ids, which stays empty for a collector.
    TMozgasokArray run(TRaktariAnyagMozgasAkcio &m, bool flag = false, int konyvelve = 1)
    {
        TMozgasokArray ids;
        runInTransaction(*w.dm, m, flag, konyvelve, ids);
        return ids;
    }
    // Reloads a stored movement of the given code by key, resolving its references against the
    // fixture's lists.
    std::unique_ptr<TRaktariAnyagMozgasAkcio> fromDB(quint8 code, int key)
    {
        auto &l = w.lists;
        return TRaktariAnyagMozgasAkcio::CreateFromDB(code, key, &l.partners, &l.csoportok, &l.tipusok, l.ktghk,
                                                      &l.afak, &l.tulajdonsagok);
    }
    // Posts a stored row the way the posting windows do; returns the engine's keys.
    TMozgasokArray post(quint8 code, int key, const TRaktariHely *into)
    {
        auto m = fromDB(code, key);
        // A collector's component data must be loaded before TakeTarget and Run, or the opening
        // line of a collector could not be split into its components.
        if (m->Anyag->CsoportFunkcio() == cfEgysegGyujto)
            m->Anyag->LoadGyujto(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"),
                                 w.dm->stmt("qTulajErtekekRaktKod"));
        // With into null the row's own HelyRe is copied and kept, as the opening postings do;
        // receipts pass the position they are posted to.
        m->TakeTarget(into ? *into : TRaktariHely(*m->HelyRe), QStringLiteral("tellam"));
        TMozgasokArray ids;
        // The transaction commits only after Run returns. A refused second posting therefore
        // leaves the movement count and the stock as they were.
        db::Transaction tr(w.dm->conDB);
        // The row is marked posted before it runs, so a second post of the same key meets an
        // already posted row and is refused.
        m->SetKonyvelve();
        m->Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"), w.dm->stmt("qTulajErtekekRaktKod"),
               QStringLiteral("tellam"), false, 1, ids);
        tr.commit();
        return ids;
    }
    void expectSound() { ExpectStockSound(w.dm->conDB); }
    // Checks both the quantity and the value of item A1 at one position; the trace names the
    // position when a check fails.
    void expectStock(const QString &ktgh, double mennyiseg, double ertek)
    {
        SCOPED_TRACE(ktgh.toStdString());
        EXPECT_DOUBLE_EQ(w.stock(ktgh, "A1").mennyiseg, mennyiseg);
        EXPECT_DOUBLE_EQ(w.stock(ktgh, "A1").ertek, ertek);
    }
    // Counts the TKESZLET rows of an item across every position. The collector tests use it to
    // show a collector never gets stock rows of its own.
    int stockRows(const QString &anyag)
    {
        db::Statement q(w.dm->conDB, QStringLiteral("SELECT COUNT(*) AS N FROM TKESZLET WHERE FANYAGKOD = :A"));
        q.param("A").setAsString(anyag);
        q.open();
        const int n = q.field("N").asInteger();
        q.close();
        return n;
    }
};

TEST_F(EngineTest, ReceiptIsRecordedThenPostedOnce)
{
    auto item = w.item("A1");
    item->DefBeszar = 12.5;
    auto receipt = TRaktariAnyagMozgasAkcio::Create(rmkBeerkezes, item, nullptr, nullptr, 3,
                                                    w.lists.partners.FindItem("7"),
                                                    QDateTime(QDate(2024, 3, 1), QTime(0, 0)), "SZ-1");
    // Recorded with konyvelve 0, the receipt gets one row with kod 1, no positions and no stock
    // row.
    const TMozgasokArray recorded = run(*receipt, false, 0);
    auto rows = w.movements();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(recorded, TMozgasokArray{rows[0].azonosito});
    EXPECT_EQ(rows[0].kod, 1);
    EXPECT_EQ(rows[0].konyvelve, 0);
    EXPECT_EQ(rows[0].rol, QString());
    EXPECT_EQ(rows[0].re, QString());
    EXPECT_EQ(rows[0].ceg, 7);
    EXPECT_DOUBLE_EQ(rows[0].nettoar, 12.5);
    EXPECT_FALSE(w.stock(P1, "A1").exists);

    // Posting with rmkBeerkKonyveles marks the recorded row posted and adds a kod 2 row that
    // points back to it through elozmeny.
    const TRaktariHely p1 = w.position(1);
    const TMozgasokArray posted = post(rmkBeerkKonyveles, recorded[0], &p1);
    rows = w.movements();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].konyvelve, 1);
    EXPECT_EQ(rows[1].kod, 2);
    EXPECT_EQ(rows[1].elozmeny, recorded[0]);
    EXPECT_EQ(rows[1].re, P1);
    // The posted row is dated today, not with the receipt's own date.
    EXPECT_EQ(rows[1].datum, appclock::today());
    EXPECT_EQ(posted, TMozgasokArray{rows[1].azonosito});
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 3);
    // The value is 3 × 12.5 = 37.5, the recorded price times the quantity.
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 37.5);

    // A second posting of the same key is refused, and neither the movement rows nor the stock
    // change.
    const QString again = errorOf([&] { post(rmkBeerkKonyveles, recorded[0], &p1); });
    EXPECT_EQ(again, QStringLiteral("A tételt időközben már lekönyvelték, nem könyvelhető újra!"));
    EXPECT_EQ(w.movements().size(), 2u);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 3);
    expectSound();
}

TEST_F(EngineTest, TransferConsumesLotsOldestFirst)
{
    // Two lots at P1: 5 at 10, then 4 at 12.
    const int lot1 = w.addLot("A1", P1, 5, 10);
    const int lot2 = w.addLot("A1", P1, 4, 12);
    const TRaktariHely p1 = w.position(1), p2 = w.position(2);

    // The transfer of 7 takes all 5 of the older lot and 2 of the newer one, giving one kod 4 row
    // per lot, each at its lot's price.
    const TMozgasokArray ids = run(*make(rmkKiadas, "A1", 0, &p1, &p2, 7));
    const auto rows = w.movements("FMOZGASKOD = 4");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(ids, (TMozgasokArray{rows[0].azonosito, rows[1].azonosito}));
    EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 5);
    EXPECT_DOUBLE_EQ(rows[0].nettoar, 10);
    EXPECT_EQ(rows[0].elozmeny, lot1);
    EXPECT_DOUBLE_EQ(rows[1].mennyiseg, 2);
    EXPECT_DOUBLE_EQ(rows[1].nettoar, 12);
    EXPECT_EQ(rows[1].elozmeny, lot2);
    EXPECT_EQ(rows[1].rol, P1);
    EXPECT_EQ(rows[1].re, P2);
    // fifo records how much of each lot has been taken: all 5 of the first and 2 of the second.
    EXPECT_DOUBLE_EQ(w.movements(QStringLiteral("FAZONOSITO = %1").arg(lot1))[0].fifo, 5);
    EXPECT_DOUBLE_EQ(w.movements(QStringLiteral("FAZONOSITO = %1").arg(lot2))[0].fifo, 2);
    // P1 keeps 2 at 12 = 24. P2 gets 5 × 10 + 2 × 12 = 74.
    expectStock(P1, 2, 24);
    expectStock(P2, 7, 74);
    expectSound();
}

TEST_F(EngineTest, TransferOfMoreThanTheLotsHoldRollsBackToTheEmptyTargetRow)
{
    const int lot1 = w.addLot("A1", P1, 5, 10);
    w.addLot("A1", P1, 4, 12);
    const TRaktariHely p1 = w.position(1), p2 = w.position(2);
    // 10 is asked for where the lots hold only 5 + 4 = 9.
    auto m = make(rmkKiadas, "A1", 0, &p1, &p2, 10);
    EXPECT_EQ(errorOf([&] { run(*m); }),
              QStringLiteral("Nincs ennyi a tételből a kijelölt raktári helyen:") + P1Text);
    EXPECT_TRUE(w.movements("FMOZGASKOD = 4").empty());
    // The refusal undoes the partial take: the first lot's fifo is back to 0, and P1 still holds 9
    // worth 5 × 10 + 4 × 12 = 98.
    EXPECT_DOUBLE_EQ(w.movements(QStringLiteral("FAZONOSITO = %1").arg(lot1))[0].fifo, 0);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 9);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 98);
    // The target row survives the rollback with 0 in it, because a row goods come to is made and
    // committed on its own.
    const StockRow target = w.stock(P2, "A1");
    EXPECT_TRUE(target.exists);
    EXPECT_DOUBLE_EQ(target.mennyiseg, 0);
    expectSound();
}

TEST_F(EngineTest, ReturnFromAWorkSheetPricesByPercentageOrValue)
{
    struct Case {
        bool flag;
        double figure;
        double price1, price2;
    };
    // With the flag set the figure is a percentage taken off each lot's price: 100 and 110 less 20
    // % give 80 and 88. Without it the figure is the unit price itself, so both lots come back at
    // 50.
    const Case cases[] = {{true, 20, 80, 88}, {false, 50, 50, 50}};
    const TRaktariHely p1 = w.position(1);
    for (const Case &c : cases) {
        const TRaktariHely sheet = TRaktariHely::CreateWorkSheet("MLAP", "123");
        // The sheet's code is asserted so the stock lookups below can use it as a position.
        ASSERT_EQ(sheet.GetCode(), QStringLiteral("0000MLAP00000000123"));
        // Each case starts over: movements deleted and both stock rows zeroed to match.
        w.exec("DELETE FROM TANYAGMOZGAS");
        w.setStock(P1, "A1", 0, 0);
        w.setStock(sheet.GetCode(), "A1", 0, 0);
        w.addLot("A1", sheet.GetCode(), 2, 100);
        w.addLot("A1", sheet.GetCode(), 3, 110);

        // Returning 4 from lots of 2 and 3 takes the whole first lot and 2 of the second, so there
        // are two kod 5 rows of 2 each.
        run(*make(rmkVisszavet, "A1", c.figure, &sheet, &p1, 4), c.flag);
        const auto rows = w.movements("FMOZGASKOD = 5");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_DOUBLE_EQ(rows[0].nettoar, c.price1);
        EXPECT_DOUBLE_EQ(rows[0].mennyiseg, 2);
        EXPECT_DOUBLE_EQ(rows[1].nettoar, c.price2);
        EXPECT_DOUBLE_EQ(rows[1].mennyiseg, 2);
        // For the percentage case P1 holds 2 × 80 + 2 × 88 = 336 in value; for the value case, 2 ×
        // 50 + 2 × 50 = 200.
        EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 2 * c.price1 + 2 * c.price2);
        // The work sheet keeps the rest of the second lot at its own price.
        EXPECT_DOUBLE_EQ(w.stock(sheet.GetCode(), "A1").mennyiseg, 1);
        EXPECT_DOUBLE_EQ(w.stock(sheet.GetCode(), "A1").ertek, 110);
        expectSound();
    }
}

TEST_F(EngineTest, ReturnFigureOutsideItsRangeIsRefusedAndNothingStays)
{
    struct Case {
        bool percentage;
        double figure;
        QString message;
    };
    // A percentage must lie within 0 and 100, so both 150 and −1 are refused; a unit value may not
    // be negative.
    const Case cases[] = {
        {true, 150, QStringLiteral("Az értékcsökkenés csak 0 és 100 % között lehet!")},
        {true, -1, QStringLiteral("Az értékcsökkenés csak 0 és 100 % között lehet!")},
        {false, -5, QStringLiteral("Az egységár nem lehet negatív!")},
    };
    const TRaktariHely p1 = w.position(1);
    const TRaktariHely sheet = TRaktariHely::CreateWorkSheet("MLAP", "7");
    w.addLot("A1", sheet.GetCode(), 2, 100);
    for (const Case &c : cases) {
        auto m = make(rmkVisszavet, "A1", c.figure, &sheet, &p1, 1);
        // Each refusal comes from run, not make; the lot on the sheet is untouched and no kod 5
        // row stays.
        EXPECT_EQ(errorOf([&] { run(*m, c.percentage); }), c.message) << c.figure;
    }
    EXPECT_EQ(w.movements("FMOZGASKOD = 5").size(), 0u);
    EXPECT_DOUBLE_EQ(w.stock(sheet.GetCode(), "A1").mennyiseg, 2);
    expectSound();
}

// Posting an opening line closes the lots still open at the position (a row
// leaving it per lot, at the lot's price) and makes the line the one lot:
// the position holds the counted quantity at the counted price.
TEST_F(EngineTest, OpeningPostingLeavesTheCountedQuantityAsTheOneLot)
{
    const TRaktariHely p1 = w.position(1);
    // The counts are above, below and equal to the 5 already at P1, so the closing behaves the
    // same whether the count adds, removes or keeps quantity.
    for (const double counted : {8.0, 2.0, 5.0}) {
        w.exec("DELETE FROM TANYAGMOZGAS");
        w.setStock(P1, "A1", 0, 0);
        const int lot = w.addLot("A1", P1, 5, 10);
        // The opening line is only recorded at first; P1 still holds the old lot's 5.
        const TMozgasokArray recorded = run(*make(rmkNyito, "A1", 12, nullptr, &p1, counted, "NYITO"), false, 0);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 5);   // recording changes nothing

        // Posted with no position given, the line keeps its own target P1.
        const TMozgasokArray ids = post(rmkNyito, recorded[0], nullptr);
        EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, counted);
        // The value comes from the count, not the old lot: for example 8 × 12 = 96.
        EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, counted * 12);
        // The old lot is closed by exactly one row with code rmkNyito, leaving P1 for no position
        // with the lot's full 5 at its price of 10.
        const auto closing = w.movements(QStringLiteral("FELOZMENY = %1").arg(lot));
        ASSERT_EQ(closing.size(), 1u);
        EXPECT_EQ(closing[0].kod, rmkNyito);
        EXPECT_DOUBLE_EQ(closing[0].mennyiseg, 5);
        EXPECT_DOUBLE_EQ(closing[0].nettoar, 10);
        EXPECT_EQ(closing[0].rol, P1);
        EXPECT_EQ(closing[0].re, QString());
        // The engine returns the closing rows first and the line's own key last.
        EXPECT_EQ(ids, (TMozgasokArray{closing[0].azonosito, recorded[0]}));
        const MovementRow line = w.movements(QStringLiteral("FAZONOSITO = %1").arg(recorded[0]))[0];
        EXPECT_EQ(line.rol, QString());
        EXPECT_EQ(line.re, P1);
        EXPECT_EQ(line.konyvelve, 1);
        EXPECT_DOUBLE_EQ(line.mennyiseg, counted);
        // The line is now the one open lot at P1: posted, holding the counted quantity, with
        // nothing taken from it yet.
        EXPECT_DOUBLE_EQ(line.fifo, 0);
        expectSound();
    }
}

TEST_F(EngineTest, OpeningPostingClosesEarlierLotsSoLaterIssuesFindOnlyRealGoods)
{
    const TRaktariHely p1 = w.position(1);
    const TRaktariHely sheet = TRaktariHely::CreateWorkSheet("MLAP", "55");
    w.addLot("A1", P1, 8, 10);
    w.addLot("A1", P1, 4, 12);
    // The issue of 6 takes 6 of the 8 at 10, leaving 2 × 10 + 4 × 12 = 68.
    run(*make(rmkHiany, "A1", 0, &p1, nullptr, 6));
    ASSERT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 6);
    ASSERT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 68);

    // The count of 3 at 12 replaces both remaining lots: 3 worth 36.
    const int line = run(*make(rmkNyito, "A1", 12, nullptr, &p1, 3, "NYITO"), false, 0)[0];
    post(rmkNyito, line, nullptr);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 3);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 36);
    expectSound();

    const int receipt = run(*make(rmkBeerkezes, "A1", 10, nullptr, nullptr, 5), false, 0)[0];
    // A receipt of 5 at 10 posted to P1 brings it to 8 worth 36 + 50 = 86.
    post(rmkBeerkKonyveles, receipt, &p1);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 8);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 86);

    // The issue of 5 finds the opening line first, 3 at 12, and then 2 of the receipt at 10. It
    // never reaches the closed lots, leaving 3 × 10 = 30.
    run(*make(rmkKiadas, "A1", 0, &p1, &sheet, 5));
    const auto issued = w.movements("FMOZGASKOD = 4");
    ASSERT_EQ(issued.size(), 2u);
    EXPECT_DOUBLE_EQ(issued[0].mennyiseg, 3);
    EXPECT_DOUBLE_EQ(issued[0].nettoar, 12);
    EXPECT_EQ(issued[0].elozmeny, line);
    EXPECT_DOUBLE_EQ(issued[1].mennyiseg, 2);
    EXPECT_DOUBLE_EQ(issued[1].nettoar, 10);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 3);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 30);
    expectSound();
}

TEST_F(EngineTest, OpeningCountBelowAValuableStockNeverLeavesANegativeValue)
{
    const TRaktariHely p1 = w.position(1);
    // Counted at 50 and priced at 10, the position is worth 500 afterwards, set by the count
    // rather than by taking value off the old 256.
    w.addLot("A1", P1, 80, 3.2);   // 80 worth 256
    const int line = run(*make(rmkNyito, "A1", 10, nullptr, &p1, 50, "NYITO"), false, 0)[0];
    post(rmkNyito, line, nullptr);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 50);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 500);
    // Two lines of one position are posted in turn: the last count stands.
    const int three = run(*make(rmkNyito, "A1", 10, nullptr, &p1, 3, "NYITO"), false, 0)[0];
    const int four = run(*make(rmkNyito, "A1", 10, nullptr, &p1, 4, "NYITO"), false, 0)[0];
    // Posting the line of 4 closes the line of 3 as the only open lot, so P1 ends with 4 × 10 =
    // 40.
    post(rmkNyito, three, nullptr);
    post(rmkNyito, four, nullptr);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 4);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 40);
    expectSound();
}

// A line recorded for an item that has become a collector since: its
// components become the position's lots, and the line keeps no position.
TEST_F(EngineTest, OpeningLineOfACollectorPostsItsComponentsAsLots)
{
    // A position for the collector GY, with a lot of 1 A at 7 already there.
    const TRaktariHely box = w.position(1, "1", "GY");
    w.addLot("A", box.GetCode(), 1, 7);
    // The opening line is written directly: code 10 for GY, 2 at 100, no source, target the box,
    // unposted.
    w.exec(QStringLiteral("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, FKTGH_ROL, "
                          "FKTGH_RE, FCEG, FELOZMENY, FKONYVELVE, FIDO, FFIFO, FBIZONYLATSZAM) VALUES "
                          "(CURRENT_TIMESTAMP, 10, 'GY', 100, 2, '', '%1', 0, 0, 0, CURRENT_TIMESTAMP, 0, 'NYITO')")
               .arg(box.GetCode()));
    const int line = w.movements("FANYAGKOD = 'GY'")[0].azonosito;
    post(rmkNyito, line, &box);
    // Each GY splits into 2 A at 20 and 1 B at 60, so 2 of them give 4 A worth 80 and 2 B worth
    // 120. The earlier A lot of 1 at 7 is closed, so it adds nothing.
    EXPECT_DOUBLE_EQ(w.stock(box.GetCode(), "A").mennyiseg, 4);
    EXPECT_DOUBLE_EQ(w.stock(box.GetCode(), "A").ertek, 80);
    EXPECT_DOUBLE_EQ(w.stock(box.GetCode(), "B").mennyiseg, 2);
    EXPECT_DOUBLE_EQ(w.stock(box.GetCode(), "B").ertek, 120);
    // The component rows point back to the line through elozmeny and go to the box.
    const auto lots = w.movements(QStringLiteral("FELOZMENY = %1").arg(line));
    ASSERT_EQ(lots.size(), 2u);
    EXPECT_EQ(lots[0].re, box.GetCode());
    const MovementRow posted = w.movements(QStringLiteral("FAZONOSITO = %1").arg(line))[0];
    EXPECT_EQ(posted.konyvelve, 1);
    // The posted line itself ends with no target position, and GY has no stock row anywhere.
    EXPECT_EQ(posted.re, QString());
    EXPECT_EQ(stockRows("GY"), 0);
    expectSound();
}

TEST_F(EngineTest, CollectorMovesItsComponentsAtTheirShareOfThePrice)
{
    struct Case {
        bool flag;
        double priceA, priceB;
    };
    const TRaktariHely p1 = w.position(1, "1", "GY");
    // Without the flag the 100 is split by component value: per GY 2 A at 20 and 1 B at 60 add up
    // to 100. With the flag each component row carries 100.
    for (const Case &c : {Case{false, 20, 60}, Case{true, 100, 100}}) {
        w.exec("DELETE FROM TANYAGMOZGAS");
        w.exec("DELETE FROM TKESZLET");
        // A surplus of 3 GY writes only component rows, 6 A and 3 B, and no row for GY. The engine
        // returns no keys.
        const TMozgasokArray ids = run(*make(rmkTobblet, "GY", 100, nullptr, &p1, 3), c.flag);
        EXPECT_TRUE(ids.empty());
        EXPECT_TRUE(w.movements("FANYAGKOD = 'GY'").empty());
        const auto a = w.movements("FANYAGKOD = 'A'");
        const auto b = w.movements("FANYAGKOD = 'B'");
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_DOUBLE_EQ(a[0].mennyiseg, 6);
        EXPECT_DOUBLE_EQ(a[0].nettoar, c.priceA);
        EXPECT_DOUBLE_EQ(b[0].mennyiseg, 3);
        EXPECT_DOUBLE_EQ(b[0].nettoar, c.priceB);
        EXPECT_EQ(a[0].re, p1.GetCode());
        EXPECT_EQ(stockRows("GY"), 0);
        expectSound();
    }
    w.exec("DELETE FROM TANYAGMOZGAS");
    // A merely recorded receipt of the collector is not split: it stays a single GY row.
    run(*make(rmkBeerkezes, "GY", 100, nullptr, nullptr, 3), false, 0);
    EXPECT_EQ(w.movements().size(), 1u);
    EXPECT_EQ(w.movements("FANYAGKOD = 'GY'").size(), 1u);
}

TEST_F(EngineTest, CollectorWhoseComponentsAreWorthNothingIsRefused)
{
    // With A and B both at a default of 0 the collector's price has nothing to be shared by, so
    // the surplus is refused and nothing is written.
    w.exec("UPDATE TTORZS SET FDEFBESZAR = 0 WHERE FRAKTKOD IN ('A', 'B')");
    const TRaktariHely p1 = w.position(1, "1", "GY");
    auto m = make(rmkTobblet, "GY", 100, nullptr, &p1, 3);
    EXPECT_EQ(errorOf([&] { run(*m); }),
              QStringLiteral("A gyüjtő elemeinek összértéke 0, az ára nem osztható szét az elemei között: GY"));
    EXPECT_TRUE(w.movements().empty());
}

TEST_F(EngineTest, StockIsWrittenRoundedHalfToEven)
{
    const TRaktariHely p1 = w.position(1);
    auto item = w.item("A1");
    db::Transaction tr(w.dm->conDB);
    TKeszlet row(p1, *item, QStringLiteral("tellam"));
    row.CreateIfAbsent();
    // Stock is written with the quantity at hundredths and the value at ten-thousandths, ties
    // going to the even digit: 0.125 becomes 0.12, and 0.03125 becomes 0.0312.
    row.Increase(QStringLiteral("tellam"), 0.125, 0.03125);
    tr.commit();
    EXPECT_NEAR(w.stock(P1, "A1").mennyiseg, 0.12, 1e-12);
    EXPECT_NEAR(w.stock(P1, "A1").ertek, 0.0312, 1e-12);
}

// A movement's quantity is taken at hundredths as the quantity field shows
// it, so what the stock rows gain and lose is what the movement rows carry.
TEST_F(EngineTest, BadQuantitiesAndPricesAreRefusedByCreate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString notPositive = QStringLiteral("Anyagmozgás esetén a Menyiség nem lehet 0 vagy annál kisebb!!!");
    const QString notNumber = QStringLiteral("A mennyiség nem érvényes szám!");
    const QString tooMuch = QStringLiteral("A mennyiség legfeljebb 1 000 000 000 000 lehet!");
    struct Case {
        double qty, price;
        QString message;   // empty: accepted
        double stored;
    };
    // 0.004 rounds to 0 and counts as not positive. 0.005 and 0.125 round up, to 0.01 and 0.13,
    // unlike the stock row's 0.12 for the same 0.125. The limits include their ends: 1e12 passes
    // while 1e17 is refused. A price of 0 is allowed.
    const Case cases[] = {
        {0, 1, notPositive, 0},
        {-1, 1, notPositive, 0},
        {nan, 1, notNumber, 0},
        {inf, 1, notNumber, 0},
        {-inf, 1, notNumber, 0},
        {1e17, 1, tooMuch, 0},
        {1e300, 1, tooMuch, 0},
        {0.004, 1, notPositive, 0},
        {1, nan, QStringLiteral("Az egységár nem érvényes szám!"), 0},
        {1, -5, QStringLiteral("Az egységár nem lehet negatív!"), 0},
        {1, 1e13, QStringLiteral("Az egységár legfeljebb 1 000 000 000 000 lehet!"), 0},
        {0.005, 2, QString(), 0.01},
        {0.125, 2, QString(), 0.13},
        {1e12, 0, QString(), 1e12},
    };
    const TRaktariHely p1 = w.position(1);
    for (const Case &c : cases) {
        w.exec("DELETE FROM TANYAGMOZGAS");
        w.exec("DELETE FROM TKESZLET");
        // Each case starts from an empty table, and a surplus into P1 is the movement under test.
        const QString error = errorOf([&] { run(*make(rmkTobblet, "A1", c.price, nullptr, &p1, c.qty)); });
        EXPECT_EQ(error, c.message) << c.qty << " @ " << c.price;
        if (c.message.isEmpty()) {
            const auto rows = w.movements();
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_DOUBLE_EQ(rows[0].mennyiseg, c.stored);
            EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, c.stored);
            expectSound();
        } else {
            EXPECT_TRUE(w.movements().empty());
            EXPECT_FALSE(w.stock(P1, "A1").exists) << "refused before any row is written";
        }
    }
}

// 0.125 of a component per unit, stored before component quantities were
// held to hundredths: one unit would move 0.125 of it and is refused, naming
// the quantities that work; those (0.08 units at a time, then 8) move
// hundredth-exact shares, and source and target always add up to the start.
TEST_F(EngineTest, CollectorComponentsMoveAtHundredthsAndAddUp)
{
    // A collector GY8 holding 0.125 of A per unit, written directly with a default price of 0.
    w.exec("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FDEFBESZAR, "
           "FEGYSEG) VALUES ('GY8', 'R-GY8', 'Nyolcados', 7, 7, 3, 1, 0, 'DB')");
    w.exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('GY8', 'A', 0.125)");
    const TRaktariHely box = w.position(1, "1", "GY8");
    const TRaktariHely sheet = TRaktariHely::CreateWorkSheet("MLAP", "40");
    w.addLot("A", box.GetCode(), 10, 8);
    // One unit would move 0.125 of A, which is not a whole hundredth, so Create refuses and names
    // 0.08 as the step, since 0.08 × 0.125 = 0.01.
    EXPECT_EQ(errorOf([&] { make(rmkKiadas, "GY8", 0, &box, &sheet, 1); }),
              QStringLiteral("A(z) \"GY8\" gyüjtő 1.00 mennyiségéből a(z) \"A\" elemre 0.125 jutna, de készlet csak "
                             "egész századokban mozgatható. A gyüjtő mennyisége 0.08 többszöröse lehet, például 0.96 "
                             "vagy 1.04!"));
    // Forty issues of 0.08 move 0.01 of A each, 0.40 in all; the last issue of 8 moves 8 × 0.125 =
    // 1.
    for (int i = 0; i < 40; ++i)
        run(*make(rmkKiadas, "GY8", 0, &box, &sheet, 0.08));
    run(*make(rmkKiadas, "GY8", 0, &box, &sheet, 8));
    const StockRow source = w.stock(box.GetCode(), "A");
    const StockRow target = w.stock(sheet.GetCode(), "A");
    // Source and target are added in whole hundredths: 8.60 + 1.40 makes the 10.00 the lot started
    // with. Their values add back to 10 × 8 = 80.
    EXPECT_EQ(Hundredths(source.mennyiseg) + Hundredths(target.mennyiseg), 1000);
    EXPECT_NEAR(source.mennyiseg, 8.6, 1e-9);
    EXPECT_NEAR(target.mennyiseg, 1.4, 1e-9);
    EXPECT_NEAR(source.ertek + target.ertek, 80, 1e-6);
    const auto rows = w.movements("FMOZGASKOD = 4");
    ASSERT_EQ(rows.size(), 41u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_DOUBLE_EQ(rows[i].mennyiseg, i < 40 ? 0.01 : 1);
    EXPECT_EQ(stockRows("GY8"), 0);
    expectSound();
}

TEST_F(EngineTest, QuantitiesAreComparedAtHundredths)
{
    const TRaktariHely p1 = w.position(1);
    // 0.7 + 0.2 held as doubles is not exactly 0.9. The scrap of 0.9 still empties P1, because
    // quantities are compared at hundredths.
    run(*make(rmkTobblet, "A1", 1, nullptr, &p1, 0.7));
    run(*make(rmkTobblet, "A1", 1, nullptr, &p1, 0.2));
    run(*make(rmkSelejtezes, "A1", 0, &p1, nullptr, 0.9));
    EXPECT_NEAR(w.stock(P1, "A1").mennyiseg, 0, 1e-12);
    // The scrap yields two rows with kod 7, matching the two lots it draws from.
    EXPECT_EQ(w.movements("FMOZGASKOD = 7").size(), 2u);
    expectSound();
}

TEST_F(EngineTest, ALotIssuedInTenthsIsUsedUpExactly)
{
    const int lot = w.addLot("A1", P1, 1, 10);
    const TRaktariHely p1 = w.position(1);
    for (int i = 0; i < 10; ++i)
        run(*make(rmkHiany, "A1", 0, &p1, nullptr, 0.1));
    const MovementRow used = w.movements(QStringLiteral("FAZONOSITO = %1").arg(lot))[0];
    // fifo must equal the lot's quantity exactly, not nearly, so the lot counts as used up.
    EXPECT_EQ(used.fifo, used.mennyiseg);
    EXPECT_NEAR(w.stock(P1, "A1").mennyiseg, 0, 1e-12);
    auto more = make(rmkHiany, "A1", 0, &p1, nullptr, 0.01);
    // With no open lot left, even 0.01 is refused with the no-such-item message, not the decrease
    // message.
    EXPECT_EQ(errorOf([&] { run(*more); }), QStringLiteral("Nincs ilyen tétel a kijelölt raktári helyen:") + P1Text);
    expectSound();
}

// Taking a missing row makes nothing; a row goods come to is made in a
// transaction of its own that commits at once (another client sees it while
// the movement still runs), and the movement holds it like any other.
TEST_F(EngineTest, AMissingStockRowIsMadeOnlyForGoodsThatComeAndKeepsItsUnroundedRunningValue)
{
    const TRaktariHely p1 = w.position(1);
    auto item = w.item("A1");
    db::Connection other;
    w.tdb.connect(other);
    // Counts stock rows through the second connection, which sees only what another transaction
    // has committed.
    const auto rowsSeenByOther = [&] {
        db::Statement q(other, QStringLiteral("SELECT COUNT(*) AS N FROM TKESZLET"));
        q.open();
        const int n = q.field("N").asInteger();
        q.close();
        return n;
    };
    {
        TKeszlet outside(p1, *item, QStringLiteral("tellam"));
        outside.CreateIfAbsent();   // holds nothing outside a transaction: makes nothing
        EXPECT_TRUE(outside.Absent());
    }
    db::Transaction tr(w.dm->conDB);
    TKeszlet row(p1, *item, QStringLiteral("tellam"));
    EXPECT_TRUE(row.Absent());
    EXPECT_FALSE(w.stock(P1, "A1").exists);
    // Increasing a row that does not exist yet throws a message beginning with Programhiba instead
    // of making the row.
    EXPECT_TRUE(errorOf([&] { row.Increase(QStringLiteral("tellam"), 1, 1); }).startsWith(QStringLiteral("Programhiba")));
    row.CreateIfAbsent();
    EXPECT_FALSE(row.Absent());
    // The other connection already sees the new row while this transaction is still open, and no
    // movement row was written.
    EXPECT_EQ(rowsSeenByOther(), 1);
    EXPECT_EQ(w.movements().size(), 0u);
    // The row keeps its running quantity unrounded: 0.004 is written as 0, but a second 0.004
    // brings it to 0.008, which is written as 0.01.
    row.Increase(QStringLiteral("tellam"), 0.004, 0);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 0);
    row.Increase(QStringLiteral("tellam"), 0.004, 0);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 0.01);
    // Adding 4.992 at 50 makes exactly 5, so taking 5.01 is refused while taking 5 at 50 empties
    // it.
    row.Increase(QStringLiteral("tellam"), 4.992, 50);
    EXPECT_EQ(errorOf([&] { row.Decrease(5.01, 0, QStringLiteral("tellam")); }),
              QStringLiteral("Az adott költséghelyen (Főraktár [Sor:0001 Oszlop:0001 Polc:0001]) nincs megfelelő "
                             "mennyiségű anyag(A1)."));
    row.Decrease(5, 50, QStringLiteral("tellam"));
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 0);
    tr.commit();
}

// Built and run in one transaction, as the stock windows do, a movement takes
// each of its stock rows once: one locked read when it is built (and one more
// for a row it makes then), none again when it runs.
TEST_F(EngineTest, AMovementBuiltInItsTransactionTakesEachStockRowOnce)
{
    struct Case {
        const char *what;
        quint8 code;
        bool fromP1, toP2;
        int locks;
    };
    // An issue locks only its source and a surplus only its target. A transfer to a position with
    // no row locks the source, locks the target, makes the row and locks it once more: 3.
    const Case cases[] = {{"issue", rmkHiany, true, false, 1},
                          {"transfer to a new row", rmkKiadas, true, true, 3},
                          {"surplus", rmkTobblet, false, true, 1}};
    // One lot of 10 at 10 at P1. The transfer case makes P2's row, so the surplus after it finds a
    // row there.
    w.addLot("A1", P1, 10, 10);
    const TRaktariHely p1 = w.position(1), p2 = w.position(2);
    const db::Statement &locked = w.dm->stmt("qKeszletZarolt");
    const db::Statement &plain = w.dm->stmt("qKeszlet");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int lockedBefore = locked.runCount(), plainBefore = plain.runCount();
        engine::RunMovementTransaction(w.dm->conDB, [&] {
            auto m = make(c.code, "A1", 10, c.fromP1 ? &p1 : nullptr, c.toP2 ? &p2 : nullptr, 2);
            TMozgasokArray ids;
            m->Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"),
                   w.dm->stmt("qTulajErtekekRaktKod"), QStringLiteral("tellam"), false, 1, ids);
        });
        EXPECT_EQ(locked.runCount() - lockedBefore, c.locks);
        // The unlocked stock query is never run for a plain item.
        EXPECT_EQ(plain.runCount() - plainBefore, 0);
    }
    // P1 loses 2 to the issue and 2 to the transfer, keeping 6 worth 60. P2 gets 2 by transfer and
    // 2 by surplus at 10, so 4 worth 40.
    expectStock(P1, 6, 60);
    expectStock(P2, 4, 40);
    expectSound();
}

// A collector takes every stock row of its components at once, before any
// changes, and hands them to the components' runs: each row is read once.
TEST_F(EngineTest, ACollectorTakesEachComponentsStockRowOnce)
{
    const TRaktariHely box1 = w.position(1, "1", "GY"), box2 = w.position(2, "1", "GY");
    run(*make(rmkTobblet, "GY", 100, nullptr, &box1, 3));   // A 6 at 20, B 3 at 60
    const db::Statement &locked = w.dm->stmt("qKeszletZarolt");
    const db::Statement &plain = w.dm->stmt("qKeszlet");
    const int lockedBefore = locked.runCount(), plainBefore = plain.runCount();
    engine::RunMovementTransaction(w.dm->conDB, [&] {
        auto m = make(rmkKiadas, "GY", 0, &box1, &box2, 2);
        TMozgasokArray ids;
        m->Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"), w.dm->stmt("qTulajErtekekRaktKod"),
               QStringLiteral("tellam"), false, 1, ids);
    });
    EXPECT_EQ(locked.runCount() - lockedBefore, 6);   // A and B, at both boxes, and the two made at box 2
    EXPECT_EQ(plain.runCount() - plainBefore, 2);     // the collector's own rows, read only
    const struct {
        const char *anyag;
        const TRaktariHely &box;
        double mennyiseg, ertek;
    } expected[] = {{"A", box1, 2, 40}, {"A", box2, 4, 80}, {"B", box1, 1, 60}, {"B", box2, 2, 120}};
    for (const auto &e : expected) {
        SCOPED_TRACE(std::string(e.anyag) + " " + e.box.GetCode().toStdString());
        EXPECT_DOUBLE_EQ(w.stock(e.box.GetCode(), e.anyag).mennyiseg, e.mennyiseg);
        EXPECT_DOUBLE_EQ(w.stock(e.box.GetCode(), e.anyag).ertek, e.ertek);
    }
    expectSound();
}

// A movement built before its transaction (outside any, or in one that has
// ended) holds no lock when it runs: it takes its stock rows again and
// computes from what they hold by then.
TEST_F(EngineTest, AMovementBuiltBeforeItsTransactionTakesItsStockRowsAgain)
{
    // Two lots of 10 at 10, so the source can cover both rounds and the interfering issues.
    w.addLot("A1", P1, 10, 10);
    w.addLot("A1", P1, 10, 10);
    const TRaktariHely p1 = w.position(1), p2 = w.position(2);
    const db::Statement &locked = w.dm->stmt("qKeszletZarolt");
    for (const bool inEarlierTransaction : {false, true}) {
        SCOPED_TRACE(inEarlierTransaction ? "built in an earlier transaction" : "built outside a transaction");
        std::unique_ptr<TRaktariAnyagMozgasAkcio> m;
        if (inEarlierTransaction) {
            db::Transaction tr(w.dm->conDB);
            m = make(rmkKiadas, "A1", 0, &p1, &p2, 3);
            tr.commit();
        } else {
            // Built outside any transaction, the movement holds no lock on its rows.
            m = make(rmkKiadas, "A1", 0, &p1, &p2, 3);
        }
        // Meanwhile another issue takes 4 from the source.
        run(*make(rmkHiany, "A1", 0, &p1, nullptr, 4));
        // The stock is read after the interfering issue, so the check shows the movement worked
        // from the row as it then was, not as when it was built.
        const double before = w.stock(P1, "A1").mennyiseg;
        const int lockedBefore = locked.runCount();
        run(*m);
        // The target row is made by the first run and held again by the second.
        EXPECT_EQ(locked.runCount() - lockedBefore, inEarlierTransaction ? 2 : 3);
        expectStock(P1, before - 3, (before - 3) * 10);
    }
    // P1 loses 4 + 3 twice, from 20 to 6, and P2 gains 3 twice.
    expectStock(P1, 6, 60);
    expectStock(P2, 6, 60);
    expectSound();
}

TEST_F(EngineTest, RefusalsCarryTheirMessages)
{
    const TRaktariHely p1 = w.position(1), p2 = w.position(2);
    // A quantity of 0, the item TEV, a null item and identical positions are refused by Create
    // itself.
    EXPECT_EQ(errorOf([&] { make(rmkKiadas, "A1", 0, &p1, &p2, 0); }),
              QStringLiteral("Anyagmozgás esetén a Menyiség nem lehet 0 vagy annál kisebb!!!"));
    EXPECT_EQ(errorOf([&] { make(rmkKiadas, "TEV", 0, &p1, &p2, 1); }),
              QStringLiteral("Mozgás a speciális tevékenységeknél nem értelmezhető"));
    EXPECT_EQ(errorOf([&] {
                  TRaktariAnyagMozgasAkcio::Create(rmkKiadas, nullptr, &p1, &p2, 1, nullptr, QDateTime(), "");
              }),
              QStringLiteral("Üres \"Anyag\" objektum!"));
    // The codes 0, 6 and 11 pass Create and are refused only when run.
    for (quint8 code : {0, 6, 11}) {
        auto m = make(code, "A1", 1, nullptr, &p1, 1);
        EXPECT_EQ(errorOf([&] { run(*m); }), QStringLiteral("Hibás kódú raktári mozgás!")) << int(code);
    }
    const QString same = errorOf([&] { make(rmkKiadas, "A1", 0, &p1, &p1, 1); });
    EXPECT_TRUE(same.startsWith(QStringLiteral("A forrás és a cél raktári hely nem lehet azonos"))) << same.toStdString();
    // An rmkKiadas without a source is built without complaint and refused when run.
    auto noSource = make(rmkKiadas, "A1", 0, nullptr, &p2, 1);
    EXPECT_EQ(errorOf([&] { run(*noSource); }),
              QStringLiteral("Hiányzik a forrás raktári hely a(z) 4 kódú raktári mozgáshoz!"));
    auto noLot = make(rmkKiadas, "A1", 0, &p1, &p2, 1);
    EXPECT_EQ(errorOf([&] { run(*noLot); }),
              QStringLiteral("Nincs ilyen tétel a kijelölt raktári helyen:") + P1Text);
    // None of the refusals left a movement row.
    EXPECT_TRUE(w.movements().empty());
    expectSound();
}

TEST_F(EngineTest, StockRowHoldingLessThanTheLotFailsWithTheDecreaseMessage)
{
    // The lot says 5 while the stock row holds only 2 worth 20.
    w.addLot("A1", P1, 5, 10);
    w.setStock(P1, "A1", 2, 20);
    const TRaktariHely p1 = w.position(1);
    // Issuing 3 passes the lot check but fails at the stock row's decrease, which leaves the row
    // at 2.
    auto m = make(rmkHiany, "A1", 0, &p1, nullptr, 3);
    EXPECT_EQ(errorOf([&] { run(*m); }),
              QStringLiteral("Az adott költséghelyen (Főraktár [Sor:0001 Oszlop:0001 Polc:0001]) nincs megfelelő "
                             "mennyiségű anyag(A1)."));
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 2);
}

TEST_F(EngineTest, DeletingARecordedRowRefusesOnePostedMeanwhile)
{
    const TRaktariHely p1 = w.position(1);
    const int first = run(*make(rmkBeerkezes, "A1", 1, nullptr, nullptr, 1), false, 0)[0];
    const int second = run(*make(rmkBeerkezes, "A1", 1, nullptr, nullptr, 1), false, 0)[0];
    post(rmkBeerkKonyveles, second, &p1);
    // The unposted first row can be deleted. The posted second row, and a second delete of the
    // first, are refused with their own messages.
    TRaktariAnyagMozgasAkcio::DeleteUnposted(first);
    EXPECT_EQ(errorOf([&] { TRaktariAnyagMozgasAkcio::DeleteUnposted(second); }),
              QStringLiteral("A tételt időközben lekönyvelték, nem törölhető!"));
    EXPECT_EQ(errorOf([&] { TRaktariAnyagMozgasAkcio::DeleteUnposted(first); }),
              QStringLiteral("A tételt időközben már törölték!"));
    // Only the posted receipt's kod 1 row is left.
    EXPECT_EQ(w.movements("FMOZGASKOD = 1").size(), 1u);
    expectSound();
}

// The invariant check itself: phantom lots, a lot taken without rows taking
// it, and a stock row without movements are each reported.
TEST_F(EngineTest, InvariantCheckReportsBrokenFigures)
{
    const int lot = w.addLot("A1", P1, 5, 10);
    EXPECT_TRUE(StockInvariantProblems(w.dm->conDB).isEmpty());
    w.setStock(P1, "A1", 3, 30);
    EXPECT_EQ(StockInvariantProblems(w.dm->conDB).size(), 2);   // movements and lots say 5
    w.setStock(P1, "A1", 5, 50);
    w.exec(QStringLiteral("UPDATE TANYAGMOZGAS SET FFIFO = 2 WHERE FAZONOSITO = %1").arg(lot));
    EXPECT_EQ(StockInvariantProblems(w.dm->conDB).size(), 2);   // taken without rows; lots hold 3
    w.exec(QStringLiteral("UPDATE TANYAGMOZGAS SET FFIFO = 0 WHERE FAZONOSITO = %1").arg(lot));
    w.setStock(P2, "A1", -1, -10);
    EXPECT_EQ(StockInvariantProblems(w.dm->conDB).size(), 1);   // negative stock
}

TEST_F(EngineTest, InventoryListAppendsEveryStockRowWithAQuantity)
{
    w.setStock(P1, "A1", 3, 30);
    w.setStock(P2, "A1", 0, 0);
    // Each LoadFromKeszlet appends rather than replaces, and skips the zero row at P2, so two
    // calls give two copies of the P1 line.
    TLeltarList list;
    list.LoadFromKeszlet();
    list.LoadFromKeszlet();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1)->Ktgh, P1);
    EXPECT_EQ(list.Items(1)->Anyagkod, QStringLiteral("A1"));
    // The second appended copy gets id 2.
    EXPECT_EQ(list.Items(1)->IntId(), 2);
    EXPECT_EQ(list.Items(0)->Name, QStringLiteral("Leltári sor"));
}

} // namespace

int main(int argc, char **argv)
{
    // The QApplication is created before Google Test is set up and lives for the whole run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
