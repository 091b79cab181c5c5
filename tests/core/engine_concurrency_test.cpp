// Two storekeepers at once: each works on its own connection; the second one
// runs in a thread of its own and must wait for the first one's row lock.

#include "support/stock/engine_support.h"

#include "core/mozgasstatements.h"
#include "platform/clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

const QString P1 = QStringLiteral("0001000100010001");

// True once another attachment has a statement with `fragment` in its text
// running (waiting on a lock). Gives up after a bounded number of looks.
bool seenWaiting(const TestDatabase &tdb, const QString &fragment)
{
    db::Connection monitor;
    tdb.connect(monitor);
    db::Statement q(monitor, QStringLiteral("SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                            "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT "
                                            "CONTAINING :T"));
    for (int look = 0; look < 3000; ++look) {
        q.param("T").setAsString(fragment);
        q.open();
        const int n = q.field("N").asInteger();
        q.close();
        if (n > 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// The second storekeeper: its own data module, lists and engine binding,
// driven from its own thread. join() is always reached.
class SecondStorekeeper {
public:
    explicit SecondStorekeeper(StockWorld &w) : m_dm(w.openSecond()), m_statements(engine::StatementsOf(*m_dm))
    {
        m_lists.load(*m_dm);
    }
    ~SecondStorekeeper() { join(); }

    template <class F> void start(F body)
    {
        m_thread = std::thread([this, body] {
            engine::ScopedThreadBinding binding(m_statements);
            m_error = errorOf([&] { body(*m_dm, m_lists); });
        });
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    QString error() const { return m_error; }

private:
    std::unique_ptr<TDM> m_dm;
    MasterLists m_lists;
    engine::Statements m_statements;
    std::thread m_thread;
    QString m_error;
};

TEST(EngineConcurrency, SecondIssueWaitsAndComputesFromTheFirstOnesResult)
{
    StockWorld w(QStringLiteral("engine-conc-issue"));
    const int lot = w.addLot("A1", P1, 10, 10);
    const QDateTime today(appclock::today(), QTime(0, 0));

    SecondStorekeeper second(w);
    {
        const TRaktariHely p1 = w.position(1);
        auto first = TRaktariAnyagMozgasAkcio::Create(rmkHiany, w.item("A1"), &p1, nullptr, 3, nullptr, today, "");
        db::Transaction tr(w.dm->conDB);
        TMozgasokArray ids;
        first->Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"), w.dm->stmt("qTulajErtekekRaktKod"),
                   "elso", false, 1, ids);

        second.start([&](TDM &dm, MasterLists &lists) {
            auto item = w.item("A1", &dm, &lists);
            const TRaktariHely at(lists.ktghk.FindItem("1"), "1", "1", "1", "");
            auto m = TRaktariAnyagMozgasAkcio::Create(rmkHiany, item, &at, nullptr, 4, nullptr, today, "");
            TMozgasokArray ids2;
            runInTransaction(dm, *m, false, 1, ids2);
        });
        EXPECT_TRUE(seenWaiting(w.tdb, "WITH LOCK"));
        tr.commit();
    }
    second.join();
    EXPECT_EQ(second.error(), QString());

    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 3);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 30);
    double moved = 0;
    for (const MovementRow &r : w.movements("FMOZGASKOD = 9"))
        moved += r.mennyiseg;
    EXPECT_DOUBLE_EQ(10 - moved, w.stock(P1, "A1").mennyiseg);
    EXPECT_DOUBLE_EQ(w.movements(QStringLiteral("FAZONOSITO = %1").arg(lot))[0].fifo, 7);
    ExpectStockSound(w.dm->conDB);
}

TEST(EngineConcurrency, OnlyOneOfTwoPostingsOfTheSameReceiptSucceeds)
{
    StockWorld w(QStringLiteral("engine-conc-post"));
    auto item = w.item("A1");
    item->DefBeszar = 12.5;
    auto receipt = TRaktariAnyagMozgasAkcio::Create(rmkBeerkezes, item, nullptr, nullptr, 3,
                                                    w.lists.partners.FindItem("7"),
                                                    QDateTime(appclock::today(), QTime(0, 0)), "SZ-1");
    TMozgasokArray recorded;
    runInTransaction(*w.dm, *receipt, false, 0, recorded);
    ASSERT_EQ(recorded.size(), 1u);

    const auto posting = [&](const MasterLists &l) {
        auto m = TRaktariAnyagMozgasAkcio::CreateFromDB(rmkBeerkKonyveles, recorded[0], &l.partners, &l.csoportok,
                                                        &l.tipusok, l.ktghk, &l.afak, &l.tulajdonsagok);
        const TRaktariHely at(l.ktghk.FindItem("1"), "1", "1", "1", "");
        m->KeszletRe = std::make_unique<TKeszlet>(at, *m->Anyag, QStringLiteral("tellam"));
        return m;
    };

    SecondStorekeeper second(w);
    {
        auto first = posting(w.lists);
        db::Transaction tr(w.dm->conDB);
        first->SetKonyvelve();
        TMozgasokArray ids;
        first->Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"), w.dm->stmt("qTulajErtekekRaktKod"),
                   "elso", false, 1, ids);

        second.start([&](TDM &dm, MasterLists &lists) {
            auto m = posting(lists);
            db::Transaction tr2(dm.conDB);
            m->SetKonyvelve();
            TMozgasokArray ids2;
            m->Run(dm.stmt("qRaktGyujtoRaktkod"), dm.stmt("qTorzsRaktKod"), dm.stmt("qTulajErtekekRaktKod"),
                   "masodik", false, 1, ids2);
            tr2.commit();
        });
        EXPECT_TRUE(seenWaiting(w.tdb, "WITH LOCK"));
        tr.commit();
    }
    second.join();
    EXPECT_EQ(second.error(), QStringLiteral("A tételt időközben már lekönyvelték, nem könyvelhető újra!"));
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 3);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 37.5);
    EXPECT_EQ(w.movements("FMOZGASKOD = 2").size(), 1u);
    ExpectStockSound(w.dm->conDB);
}

// Builds and runs a movement in one transaction, as the stock windows do: the
// stock rows the movement creates belong to that transaction.
void moveInTransaction(TDM &dm, std::shared_ptr<TTorzsElem> item, quint8 code, const TRaktariHely *rol,
                       const TRaktariHely *re, double qty)
{
    db::Transaction tr(dm.conDB);
    auto m = TRaktariAnyagMozgasAkcio::Create(code, std::move(item), rol, re, qty, nullptr,
                                              QDateTime(appclock::today(), QTime(0, 0)), "");
    TMozgasokArray ids;
    m->Run(dm.stmt("qRaktGyujtoRaktkod"), dm.stmt("qTorzsRaktKod"), dm.stmt("qTulajErtekekRaktKod"), "tellam", false,
           1, ids);
    tr.commit();
}

int stockRowCount(StockWorld &w)
{
    db::Statement q(w.dm->conDB, QStringLiteral("SELECT COUNT(*) AS N FROM TKESZLET"));
    q.open();
    const int n = q.field("N").asInteger();
    q.close();
    return n;
}

// Two storekeepers move one item A to B and B to A at the same moment, where
// neither position has a stock row yet. The first one has created the row of
// A (the lower position code) and is about to create B's when the second one
// starts: the second one creates A's row first too, so it waits for the first
// one instead of holding B against it (a deadlock both would wait out). Each
// gets the engine's own answer (nothing to take there) and nothing stays.
TEST(EngineConcurrency, OppositeFirstMovesBetweenTwoPositionsNeverDeadlock)
{
    StockWorld w(QStringLiteral("engine-conc-opposite"));
    const TRaktariHely a = w.position(1), b = w.position(2);
    ASSERT_LT(a.GetCode(), b.GetCode());
    const QString nothing = QStringLiteral("Nincs ilyen tétel a kijelölt raktári helyen:\"");

    SecondStorekeeper second(w);
    QElapsedTimer timer;
    timer.start();
    QString firstError;
    {
        auto item = w.item("A1");
        db::Transaction tr(w.dm->conDB);
        // The first storekeeper's movement A -> B, between its two row inserts.
        TKeszlet rowA(a, *item, QString());
        second.start([&](TDM &dm, MasterLists &lists) {
            const TRaktariHely from(lists.ktghk.FindItem("2"), "1", "1", "1", "");
            const TRaktariHely to(lists.ktghk.FindItem("1"), "1", "1", "1", "");
            moveInTransaction(dm, w.item("A1", &dm, &lists), rmkKiadas, &from, &to, 1);
        });
        EXPECT_TRUE(seenWaiting(w.tdb, "INSERT INTO tKeszlet"));
        firstError = errorOf([&] {
            TKeszlet rowB(b, *item, QString());
            auto m = TRaktariAnyagMozgasAkcio::Create(rmkKiadas, item, &a, &b, 1, nullptr,
                                                      QDateTime(appclock::today(), QTime(0, 0)), "");
            TMozgasokArray ids;
            m->Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"),
                   w.dm->stmt("qTulajErtekekRaktKod"), "elso", false, 1, ids);
        });
    }   // rolled back
    second.join();
    ::testing::Test::RecordProperty("elapsed_ms", int(timer.elapsed()));

    EXPECT_TRUE(firstError.startsWith(nothing)) << firstError.toStdString();
    EXPECT_TRUE(second.error().startsWith(nothing)) << second.error().toStdString();
    EXPECT_EQ(stockRowCount(w), 0);
    EXPECT_TRUE(w.movements().empty());
    ExpectStockSound(w.dm->conDB);
}

// A stock row another storekeeper creates while this one waits to create it
// is found and used, never reported as a key violation.
TEST(EngineConcurrency, AStockRowCreatedMeanwhileIsFound)
{
    StockWorld w(QStringLiteral("engine-conc-created"));
    const QDateTime today(appclock::today(), QTime(0, 0));
    SecondStorekeeper second(w);
    {
        const TRaktariHely p1 = w.position(1);
        db::Transaction tr(w.dm->conDB);
        auto item = w.item("A1");
        item->DefBeszar = 10;
        auto first = TRaktariAnyagMozgasAkcio::Create(rmkTobblet, item, nullptr, &p1, 2, nullptr, today, "");
        TMozgasokArray ids;
        first->Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"), w.dm->stmt("qTulajErtekekRaktKod"),
                   "elso", false, 1, ids);

        second.start([&](TDM &dm, MasterLists &lists) {
            auto other = w.item("A1", &dm, &lists);
            other->DefBeszar = 20;
            const TRaktariHely at(lists.ktghk.FindItem("1"), "1", "1", "1", "");
            moveInTransaction(dm, other, rmkTobblet, nullptr, &at, 3);
        });
        EXPECT_TRUE(seenWaiting(w.tdb, "INSERT INTO tKeszlet"));
        tr.commit();
    }
    second.join();
    EXPECT_EQ(second.error(), QString());
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 5);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 80);
    ExpectStockSound(w.dm->conDB);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
