// Two storekeepers at once: each works on its own connection; the second one
// runs in a thread of its own and must wait for the first one's row lock.

#include "support/stock/engine_support.h"
#include "support/stock/secondstorekeeper.h"

#include "core/gyujtoszabaly.h"
#include "core/masterdatalock.h"
#include "core/mozgasstatements.h"
#include "core/useguard.h"
#include "platform/clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <optional>
#include <tuple>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

const QString P1 = QStringLiteral("0001000100010001");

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
        EXPECT_TRUE(SeenWaiting(w.tdb, "WITH LOCK"));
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
        m->TakeTarget(at, QStringLiteral("tellam"));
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
        EXPECT_TRUE(SeenWaiting(w.tdb, "WITH LOCK"));
        tr.commit();
    }
    second.join();
    EXPECT_EQ(second.error(), QStringLiteral("A tételt időközben már lekönyvelték, nem könyvelhető újra!"));
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 3);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 37.5);
    EXPECT_EQ(w.movements("FMOZGASKOD = 2").size(), 1u);
    ExpectStockSound(w.dm->conDB);
}

// Every posting takes its stock row before its stored row, a new stock row
// too (made at once): a second posting of the same receipt, built in its
// transaction as the windows build it, waits on the stock row, never holding
// the stored row against a poster that waits on the stock row.
TEST(EngineConcurrency, APostingIntoANewStockRowTakesTheStockRowFirst)
{
    StockWorld w(QStringLiteral("engine-conc-post-new"));
    auto item = w.item("A1");
    item->DefBeszar = 12.5;
    auto receipt = TRaktariAnyagMozgasAkcio::Create(rmkBeerkezes, item, nullptr, nullptr, 3,
                                                    w.lists.partners.FindItem("7"),
                                                    QDateTime(appclock::today(), QTime(0, 0)), "SZ-1");
    TMozgasokArray recorded;
    runInTransaction(*w.dm, *receipt, false, 0, recorded);
    ASSERT_EQ(recorded.size(), 1u);
    const auto post = [&](TDM &dm, const MasterLists &l, const char *user) {
        engine::RunMovementTransaction(dm.conDB, [&] {
            auto m = TRaktariAnyagMozgasAkcio::CreateFromDB(rmkBeerkKonyveles, recorded[0], &l.partners,
                                                            &l.csoportok, &l.tipusok, l.ktghk, &l.afak,
                                                            &l.tulajdonsagok);
            m->TakeTarget(TRaktariHely(l.ktghk.FindItem("1"), "1", "1", "1", ""), QString::fromLatin1(user));
            m->SetKonyvelve();
            TMozgasokArray ids;
            m->Run(dm.stmt("qRaktGyujtoRaktkod"), dm.stmt("qTorzsRaktKod"), dm.stmt("qTulajErtekekRaktKod"),
                   QString::fromLatin1(user), false, 1, ids);
        });
    };

    SecondStorekeeper second(w);
    {
        auto first = TRaktariAnyagMozgasAkcio::CreateFromDB(rmkBeerkKonyveles, recorded[0], &w.lists.partners,
                                                            &w.lists.csoportok, &w.lists.tipusok, w.lists.ktghk,
                                                            &w.lists.afak, &w.lists.tulajdonsagok);
        db::Transaction tr(w.dm->conDB);
        first->TakeTarget(w.position(1), QStringLiteral("elso"));
        EXPECT_FALSE(first->KeszletRe->Absent());
        first->SetKonyvelve();
        second.start([&](TDM &dm, MasterLists &lists) { post(dm, lists, "masodik"); });
        EXPECT_TRUE(SeenWaiting(w.tdb, "FROM tKeszlet"));
        TMozgasokArray ids;
        first->Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"), w.dm->stmt("qTulajErtekekRaktKod"),
                   "elso", false, 1, ids);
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
// neither position has a stock row yet. Taking a missing source row makes
// nothing and holds nothing: the second one is refused at once while the
// first one is between its two rows, each gets the engine's own answer
// (nothing to take there), and no row is made.
TEST(EngineConcurrency, OppositeFirstMovesBetweenTwoEmptyPositionsAreRefusedAtOnce)
{
    StockWorld w(QStringLiteral("engine-conc-opposite"));
    const TRaktariHely a = w.position(1), b = w.position(2);
    ASSERT_LT(a.GetCode(), b.GetCode());
    const QString nothing = QStringLiteral("Nincs ilyen tétel a kijelölt raktári helyen:\"");

    SecondStorekeeper second(w);
    QString firstError;
    {
        auto item = w.item("A1");
        db::Transaction tr(w.dm->conDB);
        // The first storekeeper's movement A -> B, between its two rows.
        TKeszlet rowA(a, *item, QString());
        EXPECT_TRUE(rowA.Absent());
        second.start([&](TDM &dm, MasterLists &lists) {
            const TRaktariHely from(lists.ktghk.FindItem("2"), "1", "1", "1", "");
            const TRaktariHely to(lists.ktghk.FindItem("1"), "1", "1", "1", "");
            engine::RunMovementTransaction(dm.conDB, [&] {
                auto m = TRaktariAnyagMozgasAkcio::Create(rmkKiadas, w.item("A1", &dm, &lists), &from, &to, 1,
                                                          nullptr, QDateTime(appclock::today(), QTime(0, 0)), "");
                TMozgasokArray ids;
                m->Run(dm.stmt("qRaktGyujtoRaktkod"), dm.stmt("qTorzsRaktKod"), dm.stmt("qTulajErtekekRaktKod"),
                       "masodik", false, 1, ids);
            });
        });
        // Refused while the first one's transaction is still open: it never
        // waited for it (a wait would end at the movement's time limit with
        // another text).
        second.join();
        firstError = errorOf([&] {
            auto m = TRaktariAnyagMozgasAkcio::Create(rmkKiadas, item, &a, &b, 1, nullptr,
                                                      QDateTime(appclock::today(), QTime(0, 0)), "");
            TMozgasokArray ids;
            m->Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"),
                   w.dm->stmt("qTulajErtekekRaktKod"), "elso", false, 1, ids);
        });
    }   // rolled back

    EXPECT_TRUE(firstError.startsWith(nothing)) << firstError.toStdString();
    EXPECT_TRUE(second.error().startsWith(nothing)) << second.error().toStdString();
    EXPECT_EQ(stockRowCount(w), 0);
    EXPECT_TRUE(w.movements().empty());
    ExpectStockSound(w.dm->conDB);
}

// A stock row another storekeeper has just made and holds is there for
// everybody at once: a second one bringing goods to it waits on the row's
// lock (never on a key nobody has committed yet), then books onto it.
TEST(EngineConcurrency, AStockRowMadeMeanwhileIsWaitedForAndFound)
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
        EXPECT_TRUE(SeenWaiting(w.tdb, "WITH LOCK"));
        tr.commit();
    }
    second.join();
    EXPECT_EQ(second.error(), QString());
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 5);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").ertek, 80);
    ExpectStockSound(w.dm->conDB);
}

// A movement that made a target row and is then refused leaves nobody
// waiting on a key: another storekeeper held up on that row books onto it as
// soon as the refused one lets go. Alone, the refused movement takes the row
// it made away again.
TEST(EngineConcurrency, ARowMadeForARefusedMovementHoldsUpNobodyAndGoesAgain)
{
    StockWorld w(QStringLiteral("engine-conc-refused-first-use"));
    w.addLot("A1", P1, 1, 10);
    const TRaktariHely p1 = w.position(1), p2 = w.position(2);
    const QString p2Code = p2.GetCode();
    const QString tooMuch = QStringLiteral("Nincs ennyi a tételből a kijelölt raktári helyen:");
    const auto transfer = [&](double qty) {
        auto m = TRaktariAnyagMozgasAkcio::Create(rmkKiadas, w.item("A1"), &p1, &p2, qty, nullptr,
                                                  QDateTime(appclock::today(), QTime(0, 0)), "");
        EXPECT_FALSE(m->KeszletRe->Absent());   // made, and held from here on
        return m;
    };
    const auto runIt = [&](TRaktariAnyagMozgasAkcio &m) {
        TMozgasokArray ids;
        m.Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"), w.dm->stmt("qTulajErtekekRaktKod"),
              "elso", false, 1, ids);
    };

    QString error = errorOf([&] { engine::RunMovementTransaction(w.dm->conDB, [&] { runIt(*transfer(5)); }); });
    EXPECT_TRUE(error.startsWith(tooMuch)) << error.toStdString();
    EXPECT_FALSE(w.stock(p2Code, "A1").exists);

    SecondStorekeeper second(w);
    error = errorOf([&] {
        engine::RunMovementTransaction(w.dm->conDB, [&] {
            auto m = transfer(5);
            second.start([&](TDM &dm, MasterLists &lists) {
                auto other = w.item("A1", &dm, &lists);
                other->DefBeszar = 20;
                const TRaktariHely at(lists.ktghk.FindItem("2"), "1", "1", "1", "");
                engine::RunMovementTransaction(dm.conDB, [&] {
                    auto s = TRaktariAnyagMozgasAkcio::Create(rmkTobblet, other, nullptr, &at, 3, nullptr,
                                                              QDateTime(appclock::today(), QTime(0, 0)), "");
                    TMozgasokArray ids;
                    s->Run(dm.stmt("qRaktGyujtoRaktkod"), dm.stmt("qTorzsRaktKod"), dm.stmt("qTulajErtekekRaktKod"),
                           "masodik", false, 1, ids);
                });
            });
            EXPECT_TRUE(SeenWaiting(w.tdb, "WITH LOCK"));
            runIt(*m);
        });
    });
    second.join();
    EXPECT_TRUE(error.startsWith(tooMuch)) << error.toStdString();
    EXPECT_EQ(second.error(), QString());
    EXPECT_DOUBLE_EQ(w.stock(p2Code, "A1").mennyiseg, 3);
    EXPECT_DOUBLE_EQ(w.stock(p2Code, "A1").ertek, 60);
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 1);
    ExpectStockSound(w.dm->conDB);
}

// ---------------------------------------------------------------------------
// First use of stock rows by several storekeepers at once

// Whether the attachment has a statement running (a lock wait keeps it so).
bool statementRunning(db::Connection &monitor, qint64 attachment)
{
    db::Statement q(monitor, QStringLiteral("SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                            "MON$ATTACHMENT_ID = :A"));
    q.param("A").setAsInteger(attachment);
    q.open();
    const bool running = q.field("N").asInteger() > 0;
    q.close();
    return running;
}


// One storekeeper's movement: code, item, source and target (warehouse and
// row of the position; warehouse 0 is work sheet "W1"), quantity.
struct Client {
    quint8 code;
    const char *item;
    int rolRaktar;
    const char *rolSor;
    int reRaktar;
    const char *reSor;
};

struct FirstUseCase {
    const char *name;
    // Lots of 10 at 10 that exist before the clients start: item, warehouse, row.
    std::vector<std::tuple<const char *, int, const char *>> lots;
    std::vector<Client> clients;
};

std::optional<TRaktariHely> placeOf(const MasterLists &lists, int raktar, const char *sor)
{
    if (raktar < 0)
        return std::nullopt;
    if (raktar == 0)
        return TRaktariHely::CreateWorkSheet(QStringLiteral("MLAP"), QStringLiteral("W1"));
    return TRaktariHely(lists.ktghk.FindItem(QString::number(raktar)), QString::fromLatin1(sor), "1", "1", "");
}

// Every client runs its movement in a plain transaction of its own (no
// second attempt), all started at once. A client that has run its movement
// keeps its transaction open until each other client has either finished,
// is holding likewise, or stands waiting in the server; then it commits. So
// every client meets the others' locks while stock rows are still missing.
// A circular wait would end in the server's deadlock report after its
// timeout, a row created twice in a key violation: both fail the client.
TEST(EngineConcurrency, FirstUseOfStockRowsInAnyOrderNeverDeadlocks)
{
    const FirstUseCase cases[] = {
        {"two: opposite transfers between two rows with stock",
         {{"A1", 1, "1"}, {"A1", 2, "1"}},
         {{rmkKiadas, "A1", 1, "1", 2, "1"}, {rmkKiadas, "A1", 2, "1", 1, "1"}}},
        {"two: existing row first and missing row first",
         {{"A1", 1, "1"}, {"A1", 2, "1"}},
         {{rmkKiadas, "A1", 1, "1", 1, "2"}, {rmkKiadas, "A1", 2, "1", 1, "2"}}},
        {"two: work sheet (missing, lowest key) against a missing target",
         {{"A1", 1, "1"}},
         {{rmkKiadas, "A1", 1, "1", 0, ""}, {rmkKiadas, "A1", 1, "1", 1, "2"}}},
        {"two: collectors over rows of both components",
         {{"A", 1, "1"}, {"B", 1, "1"}, {"A", 2, "1"}, {"B", 2, "1"}},
         {{rmkKiadas, "GY", 1, "1", 1, "2"}, {rmkKiadas, "GY", 2, "1", 1, "2"}}},
        {"three: a circle of transfers with missing rows between",
         {{"A1", 1, "1"}, {"A1", 2, "1"}, {"A1", 1, "3"}},
         {{rmkKiadas, "A1", 1, "1", 1, "2"}, {rmkKiadas, "A1", 1, "3", 2, "2"}, {rmkKiadas, "A1", 2, "1", 1, "2"}}},
        {"three: a collector and its components alone",
         {{"A", 1, "1"}, {"B", 1, "1"}, {"A", 2, "1"}, {"B", 2, "1"}},
         {{rmkKiadas, "GY", 2, "1", 1, "2"}, {rmkKiadas, "B", 1, "1", 1, "2"}, {rmkKiadas, "A", 2, "1", 0, ""}}},
        {"three: surplus, issue and scrapping on rows created at once",
         {{"A1", 2, "1"}},
         {{rmkTobblet, "A1", -1, "", 1, "2"}, {rmkKiadas, "A1", 2, "1", 1, "2"}, {rmkSelejtezes, "A1", 2, "1", -1, ""}}},
    };
    for (const FirstUseCase &c : cases) {
        SCOPED_TRACE(c.name);
        StockWorld w(QStringLiteral("engine-conc-first-use"));
        for (const auto &[item, raktar, sor] : c.lots)
            w.addLot(QString::fromLatin1(item), placeOf(w.lists, raktar, sor)->GetCode(), 10, 10);
        const int n = int(c.clients.size());

        enum State { Running, Holding, Done };
        std::vector<std::atomic<int>> state(n);
        std::vector<std::atomic<qint64>> attachment(n);
        std::vector<QString> errors(n);
        std::vector<int> ready(n, 0);
        std::atomic<int> started{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i) {
            state[i] = Running;
            attachment[i] = 0;
        }
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] {
                std::unique_ptr<TDM> dm = w.openSecond();
                const engine::Statements statements = engine::StatementsOf(*dm);
                engine::ScopedThreadBinding binding(statements);
                MasterLists lists;
                lists.load(*dm);
                db::Connection monitor;
                w.tdb.connect(monitor);
                attachment[i] = TestDatabase::attachmentId(dm->conDB);
                ++started;
                while (started < n)
                    std::this_thread::yield();
                errors[i] = errorOf([&] {
                    const Client &cl = c.clients[size_t(i)];
                    auto item = w.item(QString::fromLatin1(cl.item), dm.get(), &lists);
                    item->DefBeszar = 10;
                    const auto rol = placeOf(lists, cl.rolRaktar, cl.rolSor);
                    const auto re = placeOf(lists, cl.reRaktar, cl.reSor);
                    db::Transaction tr(dm->conDB);
                    auto m = TRaktariAnyagMozgasAkcio::Create(cl.code, item, rol ? &*rol : nullptr,
                                                              re ? &*re : nullptr, 1, nullptr,
                                                              QDateTime(appclock::today(), QTime(0, 0)), "");
                    TMozgasokArray ids;
                    m->Run(dm->stmt("qRaktGyujtoRaktkod"), dm->stmt("qTorzsRaktKod"),
                           dm->stmt("qTulajErtekekRaktKod"), "kliens", false, 1, ids);
                    state[i] = Holding;
                    for (int look = 0; look < 3000; ++look) {
                        bool othersStopped = true;
                        for (int j = 0; j < n && othersStopped; ++j)
                            if (j != i && state[j] == Running && !statementRunning(monitor, attachment[j]))
                                othersStopped = false;
                        if (othersStopped)
                            break;
                        QThread::msleep(5);
                    }
                    tr.commit();
                });
                state[i] = Done;
            });
        for (std::thread &t : threads)
            t.join();
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(errors[size_t(i)], QString()) << "client " << i;
        EXPECT_EQ(w.movements("FUSER = 'kliens'").size() > 0, true);
        ExpectStockSound(w.dm->conDB);
    }
}

// ---------------------------------------------------------------------------
// The one place every stock window runs its movement through

int countWhere(StockWorld &w, const QString &sql)
{
    db::Statement q(w.dm->conDB, sql);
    q.open();
    const int n = q.field("N").asInteger();
    q.close();
    return n;
}


// A stock row the server refuses as created twice (what a client meets when
// another one created it at the same moment) makes the whole transaction run
// again; what the refused attempt wrote is gone. One that never goes away
// ends when the movement's time is up, with our message, not the server's.
TEST(MovementTransaction, ARefusalOfConcurrentWorkRunsTheWholeTransactionAgain)
{
    StockWorld w(QStringLiteral("engine-retry"));
    w.setStock(P1, "A1", 1, 10);
    const auto work = [&](int &attempt, int failingAttempts) {
        ++attempt;
        w.exec(QStringLiteral("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Próba %1', 0)").arg(attempt));
        if (attempt <= failingAttempts)
            w.exec(QStringLiteral("INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) VALUES ('%1', 'A1', "
                                  "0, 0)")
                       .arg(P1));
    };

    int attempts = 0;
    engine::RunMovementTransaction(w.dm->conDB, [&] { work(attempts, 2); });
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(countWhere(w, "SELECT COUNT(*) AS N FROM TCSOPORTOK WHERE FNEV STARTING WITH 'Próba'"), 1);
    EXPECT_EQ(countWhere(w, "SELECT COUNT(*) AS N FROM TCSOPORTOK WHERE FNEV = 'Próba 3'"), 1);

    w.exec("DELETE FROM TCSOPORTOK WHERE FNEV STARTING WITH 'Próba'");
    attempts = 0;
    const int timeout = engine::MovementTimeout();
    engine::SetMovementTimeout(1);
    const QString message = errorOf([&] {
        engine::RunMovementTransaction(w.dm->conDB, [&] { work(attempts, 1000000); });
    });
    engine::SetMovementTimeout(timeout);
    EXPECT_GT(attempts, 3);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Egy másik felhasználó éppen ugyanezen a készleten dolgozik")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("violation"))) << message.toStdString();
    EXPECT_EQ(countWhere(w, "SELECT COUNT(*) AS N FROM TCSOPORTOK WHERE FNEV STARTING WITH 'Próba'"), 0);
    EXPECT_FALSE(w.dm->conDB.inTransaction());
}

// A movement onto a stock row that another user holds uncommitted gives up
// when the movement's time is up (its runs again included), says that
// another user is working on the same stock, and writes nothing.
TEST(MovementTransaction, AMovementOntoAHeldStockRowEndsAtItsTimeout)
{
    StockWorld w(QStringLiteral("engine-timeout"));
    w.addLot("A1", P1, 1, 10);
    const int timeout = engine::MovementTimeout();
    engine::SetMovementTimeout(1);
    SecondStorekeeper second(w);
    {
        db::Transaction holder(w.dm->conDB);
        w.exec(QStringLiteral("UPDATE TKESZLET SET FMENNYISEG = 2, FERTEK = 20 WHERE FKTGH = '%1'").arg(P1));
        second.start([&](TDM &dm, MasterLists &lists) {
            auto item = w.item("A1", &dm, &lists);
            item->DefBeszar = 10;
            const TRaktariHely at(lists.ktghk.FindItem("1"), "1", "1", "1", "");
            engine::RunMovementTransaction(dm.conDB, [&] {
                auto m = TRaktariAnyagMozgasAkcio::Create(rmkTobblet, item, nullptr, &at, 3, nullptr,
                                                          QDateTime(appclock::today(), QTime(0, 0)), "");
                TMozgasokArray ids;
                m->Run(dm.stmt("qRaktGyujtoRaktkod"), dm.stmt("qTorzsRaktKod"), dm.stmt("qTulajErtekekRaktKod"),
                       "masodik", false, 1, ids);
            });
        });
        // Ample time for the movement to give up; it must not outwait the holder.
        for (int i = 0; i < 300 && !second.ended(); ++i)
            QThread::msleep(100);
        EXPECT_TRUE(second.ended());
        holder.rollback();
    }
    second.join();
    engine::SetMovementTimeout(timeout);
    EXPECT_EQ(second.error(), QStringLiteral("Egy másik felhasználó éppen ugyanezen a készleten dolgozik, ezért a "
                                             "műveletet most nem sikerült elvégezni; semmi sem került az "
                                             "adatbázisba. Próbálja újra néhány másodperc múlva!"));
    EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 1);
    EXPECT_TRUE(w.movements("FMOZGASKOD = 8").empty());
    ExpectStockSound(w.dm->conDB);
}

// A movement whose connection goes: inside the work nothing was written and
// it is not run again; at the commit the outcome is unknown, and the message
// says where to look before repeating it.
TEST(MovementTransaction, ALostConnectionIsNeverRunAgainAndAtTheCommitItsOutcomeIsUnknown)
{
    StockWorld w(QStringLiteral("engine-lost"));
    w.addLot("A1", P1, 10, 10);
    const QDateTime today(appclock::today(), QTime(0, 0));
    struct Case {
        const char *name;
        bool atCommit;   // killed after the movement ran, right before the commit
    };
    for (const Case c : {Case{"inside", false}, Case{"at the commit", true}}) {
        SCOPED_TRACE(c.name);
        const qint64 attachment = TestDatabase::attachmentId(w.dm->conDB);
        int attempts = 0;
        bool outcomeUnknown = false, lost = false;
        QString message;
        try {
            engine::RunMovementTransaction(w.dm->conDB, [&] {
                ++attempts;
                const TRaktariHely p1 = w.position(1);
                auto m = TRaktariAnyagMozgasAkcio::Create(rmkHiany, w.item("A1"), &p1, nullptr, 1, nullptr, today,
                                                          "");
                if (!c.atCommit)
                    w.tdb.killAttachment(attachment);
                TMozgasokArray ids;
                m->Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"),
                       w.dm->stmt("qTulajErtekekRaktKod"), "tellam", false, 1, ids);
                if (c.atCommit)
                    w.tdb.killAttachment(attachment);
            });
            ADD_FAILURE() << "the lost connection went unnoticed";
        } catch (const db::Error &e) {
            message = e.message();
            lost = e.connectionLost();
            outcomeUnknown = e.outcomeUnknown();
        }
        EXPECT_EQ(attempts, 1);
        EXPECT_TRUE(lost);
        EXPECT_EQ(outcomeUnknown, c.atCommit);
        if (c.atCommit) {
            EXPECT_TRUE(message.contains(QStringLiteral("Nem tudható, hogy a raktári mozgás bekerült-e")))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("Lekérdezések / Mozgások"))) << message.toStdString();
            EXPECT_FALSE(message.contains(QStringLiteral("semmi sem került"))) << message.toStdString();
        } else {
            EXPECT_TRUE(message.contains(QStringLiteral("semmi sem került"))) << message.toStdString();
        }
        EXPECT_FALSE(w.dm->conDB.inTransaction());
        // The next action attaches again; here the server had not committed.
        EXPECT_DOUBLE_EQ(w.stock(P1, "A1").mennyiseg, 10);
        EXPECT_TRUE(w.movements("FMOZGASKOD = 9").empty());
    }
    ExpectStockSound(w.dm->conDB);
}

// A collector's make-up (its components, their function, the collector
// itself) changes only while its boxes are empty, and a kit booked into a box
// relies on the make-up it was built with. Each change checks and writes in a
// guarded transaction, the row it changes locked first; the movement reads the
// make-up again once it holds its stock rows. So the two never both commit,
// whichever goes first: the change in flight makes the movement run again
// until it has ended, and then refuse the stale make-up; the movement in
// flight makes the change run again until it has ended, and then refuse for
// the kit. A component issued alone to a work sheet relies on no make-up and
// goes through at once, but the change after it refuses for the sheet.
TEST(EngineConcurrency, AMakeUpChangeAndAKitBookedIntoTheBoxNeverBothCommit)
{
    const QString box = QStringLiteral("Főraktár [Sor:0001 Oszlop:0001 Polc:0001 Doboz:GY], \"A\" ") + FormatRate(2);
    const QString tail = QStringLiteral(" A raktári mozgás nem lett rögzítve; a lista újratöltődik, válasszon újra!");
    const struct {
        const char *name;
        std::function<QString(TDM &)> check;   // the change's check, as its window runs it
        QStringList write;
        QString lock;       // the row the change locks first, as its window does
        QString stale;      // the movement's refusal when the change went first
        QString refusal;    // the change's refusal when the movement went first
        bool loose = false;   // the movement: a component issued alone to a work sheet, not a kit into the box
    } cases[] = {
        {"a component deleted", [](TDM &dm) { return gyujto::ElemValtozasHiba(dm, "GY"); },
         {"DELETE FROM TRAKTGYUJTO WHERE FGYUJTOKOD = 'GY' AND FTETELKOD = 'B'"}, QStringLiteral("SELECT FIDO FROM TTORZS WHERE FRAKTKOD = 'GY' WITH LOCK"),
         QStringLiteral("A(z) \"GY\" gyüjtő elemei időközben megváltoztak.") + tail,
         QStringLiteral("A(z) \"GY\" gyüjtő elemei nem változhatnak, amíg a dobozában készlet van: ") + box + "!"},
        {"a component added", [](TDM &dm) { return gyujto::ElemValtozasHiba(dm, "GY"); },
         {"INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('GY', 'A1', 1)"},
         QStringLiteral("SELECT FIDO FROM TTORZS WHERE FRAKTKOD = 'GY' WITH LOCK"), QStringLiteral("A(z) \"GY\" gyüjtő elemei időközben megváltoztak.") + tail,
         QStringLiteral("A(z) \"GY\" gyüjtő elemei nem változhatnak, amíg a dobozában készlet van: ") + box + "!"},
        {"the components' group made activities",
         [](TDM &dm) { return gyujto::FunkcioValtasHiba(dm, gyujto::Erintett::Csoport(1), cfTevekenyseg); },
         {"UPDATE TCSOPORTOK SET FFUNKCIO = 1 WHERE FAZONOSITO = 1"}, QStringLiteral("SELECT FIDO FROM TCSOPORTOK WHERE FAZONOSITO = 1 WITH LOCK"),
         QStringLiteral("A(z) \"GY\" gyüjtő \"A\" eleme időközben tevékenység lett.") + tail,
         QStringLiteral("A(z) \"A\" tétel nem lehet tevékenység, mert a(z) \"GY\" gyüjtő eleme, és a gyüjtő "
                        "dobozában készlet van: ") + box + "!"},
        {"the collector deleted", [](TDM &dm) { return gyujto::TorlesHiba(dm, "GY", "Tétel GY"); },
         {"DELETE FROM TRAKTGYUJTO WHERE FGYUJTOKOD = 'GY'", "DELETE FROM TTORZS WHERE FRAKTKOD = 'GY'"},
         QStringLiteral("SELECT FIDO FROM TTORZS WHERE FRAKTKOD = 'GY' WITH LOCK"), QStringLiteral("A(z) \"GY\" tételt időközben törölték.") + tail,
         QStringLiteral("A(z) \"Tétel GY\" nem törölhető, mert használatban van: a dobozában lévő készlet (") + box +
             ")."},
        // A component on a work sheet may be part of a kit: the make-up waits
        // for its return. The component alone does not rely on the make-up.
        {"a component deleted, the component issued to a work sheet",
         [](TDM &dm) { return gyujto::ElemValtozasHiba(dm, "GY"); },
         {"DELETE FROM TRAKTGYUJTO WHERE FGYUJTOKOD = 'GY' AND FTETELKOD = 'B'"}, QStringLiteral("SELECT FIDO FROM TTORZS WHERE FRAKTKOD = 'GY' WITH LOCK"),
         QString(),
         QStringLiteral("A(z) \"GY\" gyüjtő elemei nem változhatnak, amíg munkalapon készlet van belőlük: munkalap "
                        "\"ML\", \"A\" ") + FormatRate(2) + "!",
         true},
    };
    const auto makeUp = [](StockWorld &w) {
        return SelectedRows(w.dm->conDB, "SELECT g.FTETELKOD, g.FMENNYISEG, t.FCSOPTIP, c.FFUNKCIO FROM TRAKTGYUJTO "
                                         "g JOIN TTORZS t ON t.FRAKTKOD = g.FTETELKOD JOIN TTIPUSOK ti ON "
                                         "ti.FAZONOSITO = t.FCSOPTIP JOIN TCSOPORTOK c ON c.FAZONOSITO = ti.FCSOPORT "
                                         "ORDER BY 1") +
               SelectedRows(w.dm->conDB, "SELECT FRAKTKOD FROM TTORZS WHERE FRAKTKOD = 'GY'");
    };
    // One kit of GY into its box, as a surplus, or 2 A from a shelf to a work
    // sheet, on the data module's connection, as the stock windows run it (the
    // item loaded once, the movement built and run in its transaction).
    const auto kit = [](bool loose, StockWorld &w, TDM &dm, MasterLists &lists, bool retried) {
        const QDateTime today(appclock::today(), QTime(0, 0));
        auto item = w.item(loose ? "A" : "GY", &dm, &lists);
        item->DefBeszar = loose ? 0 : 30;
        const TRaktariHely shelf(lists.ktghk.FindItem("1"), "2", "1", "1", "");
        const TRaktariHely sheet = TRaktariHely::CreateWorkSheet("MLAP", "ML");
        const TRaktariHely box(lists.ktghk.FindItem("1"), "1", "1", "1", "GY");
        const TMozgasArak prices(*item);
        const auto run = [&] {
            prices.Restore();
            auto m = loose ? TRaktariAnyagMozgasAkcio::Create(rmkKiadas, item, &shelf, &sheet, 2, nullptr, today, "")
                           : TRaktariAnyagMozgasAkcio::Create(rmkTobblet, item, nullptr, &box, 1, nullptr, today, "");
            TMozgasokArray ids;
            m->Run(dm.stmt("qRaktGyujtoRaktkod"), dm.stmt("qTorzsRaktKod"), dm.stmt("qTulajErtekekRaktKod"), "elso",
                   false, 1, ids);
        };
        if (retried)
            engine::RunMovementTransaction(dm.conDB, run);
        else
            run();
    };
    const auto lockRow = [](TDM &dm, const QString &sql) {
        db::Statement q(dm.conDB, sql);
        q.open();
        q.close();
    };
    const auto booked = [](bool loose, StockWorld &w) {
        return w.stock(loose ? TRaktariHely::CreateWorkSheet("MLAP", "ML").GetCode() : "0001000100010001GY", "A")
            .mennyiseg;
    };
    const int timeout = MasterDataLockTimeout();
    SetMasterDataLockTimeout(30);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {   // The change first: written, not committed, while the kit is booked.
            StockWorld w(QStringLiteral("engine-conc-makeup"));
            w.addLot("A", w.position(1, "2").GetCode(), 10, 10);
            SecondStorekeeper second(w);
            {
                UseGuardTransaction change(*w.dm);
                lockRow(*w.dm, c.lock);
                ASSERT_EQ(c.check(*w.dm), QString());
                for (const QString &sql : c.write)
                    w.exec(sql);
                const QStringList changed = makeUp(w);
                second.start([&](TDM &dm, MasterLists &lists) { kit(c.loose, w, dm, lists, true); });
                QThread::msleep(300);
                // A kit keeps running again while the change is in flight; a
                // loose component relies on no make-up and is not held up.
                EXPECT_EQ(second.ended(), c.loose);
                change.commit();
                second.join();
                EXPECT_EQ(makeUp(w), changed);
            }
            EXPECT_EQ(second.error(), c.stale);
            EXPECT_DOUBLE_EQ(booked(c.loose, w), c.stale.isEmpty() ? 2 : 0);
            ExpectStockSound(w.dm->conDB);
        }
        {   // The kit first: booked, not committed, while the change is saved.
            StockWorld w(QStringLiteral("engine-conc-makeup"));
            w.addLot("A", w.position(1, "2").GetCode(), 10, 10);
            const QStringList before = makeUp(w);
            SecondStorekeeper second(w);
            QString refusal;
            {
                db::Transaction movement(w.dm->conDB);
                kit(c.loose, w, *w.dm, w.lists, false);
                second.start([&](TDM &dm, MasterLists &) {
                    useguard::Run(dm, [&] {   // runs again until the kit has ended
                        lockRow(dm, c.lock);
                        refusal = c.check(dm);
                        if (!refusal.isEmpty())
                            return;
                        for (const QString &sql : c.write)
                            dm.conDB.executeImmediate(sql);
                    });
                });
                QThread::msleep(300);
                EXPECT_FALSE(second.ended());
                movement.commit();
            }
            second.join();
            EXPECT_EQ(second.error(), QString());
            EXPECT_EQ(refusal, c.refusal);
            EXPECT_EQ(makeUp(w), before);
            EXPECT_DOUBLE_EQ(booked(c.loose, w), 2);
            ExpectStockSound(w.dm->conDB);
        }
    }
    SetMasterDataLockTimeout(timeout);
}

// A guarded change waits at most for the work in flight on what it changes,
// never for work elsewhere: with another connection's work written and not
// committed (another item onto its shelf or to a work sheet, a kit into
// another collector's box, a component of the changed collector between two
// shelves, another item, type or group saved), every change of a collector nobody uses, of its component's group
// or type, or of an unused group or item checks and writes in its guarded
// transaction at once: its reads meet none of the movement's rows.
TEST(EngineConcurrency, AGuardedChangeDoesNotMeetWorkElsewhere)
{
    StockWorld w(QStringLiteral("engine-conc-elsewhere"));
    // Group 4 "Szerszámok" (type 4) holds F, the component of the collector
    // GY2, and D; group 5 "Üres" (type 5) holds U. Nobody moves any of these
    // but F, and F only between shelves.
    w.exec("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Szerszámok', 0)");
    w.exec("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Üres', 0)");
    w.exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('Fogó', 4)");
    w.exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('Üres típus', 5)");
    for (const auto &[code, tipus] : {std::pair{"F", 4}, {"D", 4}, {"U", 5}, {"GY2", 3}})
        w.exec(QStringLiteral("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, "
                              "FAFATIPUS, FDEFBESZAR, FEGYSEG) VALUES ('%1', 'R-%1', 'Tétel %1', 7, 7, %2, 1, 10, "
                              "'DB')")
                   .arg(QLatin1String(code))
                   .arg(tipus));
    w.exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('GY2', 'F', 1)");
    w.lists.load(*w.dm);
    w.addLot("A1", w.position(1, "2").GetCode(), 10, 10);
    w.addLot("A", w.position(1, "1", "GY").GetCode(), 2, 10);
    w.addLot("F", w.position(1, "3").GetCode(), 10, 10);

    const auto lock = [](TDM &dm, const QString &sql) {
        db::Statement q(dm.conDB, sql);
        q.open();
        q.close();
    };
    const QString gy2 = QStringLiteral("SELECT FIDO FROM TTORZS WHERE FRAKTKOD = 'GY2' WITH LOCK");
    const struct {
        const char *name;
        std::function<QString(TDM &, MasterLists &)> change;   // locks, checks and writes; the check's refusal
    } changes[] = {
        {"a component added to a collector nobody uses",
         [&](TDM &dm, MasterLists &lists) {
             lock(dm, gy2);
             QString refusal = gyujto::ElemValtozasHiba(dm, "GY2");
             dm.conDB.executeImmediate("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('GY2', "
                                       "'D', 1)");
             return refusal + gyujto::UjElemHiba(dm.stmt("qGyujtoOsszetetel"), "GY2", *w.item("D", &dm, &lists));
         }},
        {"its component deleted",
         [&](TDM &dm, MasterLists &) {
             lock(dm, gy2);
             dm.conDB.executeImmediate("DELETE FROM TRAKTGYUJTO WHERE FGYUJTOKOD = 'GY2' AND FTETELKOD = 'F'");
             return gyujto::ElemValtozasHiba(dm, "GY2");
         }},
        {"the collector deleted",
         [&](TDM &dm, MasterLists &) {
             lock(dm, gy2);
             const QString refusal = gyujto::TorlesHiba(dm, "GY2", "Tétel GY2");
             dm.conDB.executeImmediate("DELETE FROM TRAKTGYUJTO WHERE FGYUJTOKOD = 'GY2'");
             dm.conDB.executeImmediate("DELETE FROM TTORZS WHERE FRAKTKOD = 'GY2'");
             return refusal;
         }},
        {"the collector made a plain item in the item window",
         [&](TDM &dm, MasterLists &) {
             lock(dm, gy2);
             const QString refusal = gyujto::FunkcioValtasHiba(dm, gyujto::Erintett::Tetel("GY2"), cfRaktariTetel);
             dm.conDB.executeImmediate("UPDATE TTORZS SET FCSOPTIP = 5 WHERE FRAKTKOD = 'GY2'");
             return refusal;
         }},
        {"the group of its component made activities",
         [&](TDM &dm, MasterLists &) {
             lock(dm, "SELECT FIDO FROM TCSOPORTOK WHERE FAZONOSITO = 4 WITH LOCK");
             const QString refusal = gyujto::FunkcioValtozasHiba(dm, gyujto::Erintett::Csoport(4),
                                                                 dm.stmt("qCsoportFunkcio"), 4, cfTevekenyseg);
             dm.conDB.executeImmediate("UPDATE TCSOPORTOK SET FFUNKCIO = 1 WHERE FAZONOSITO = 4");
             return refusal;
         }},
        {"the type of its component moved into the group of activities",
         [&](TDM &dm, MasterLists &) {
             lock(dm, "SELECT FIDO FROM TTIPUSOK WHERE FAZONOSITO = 4 WITH LOCK");
             const QString refusal = gyujto::FunkcioValtozasHiba(dm, gyujto::Erintett::Tipus(4),
                                                                 dm.stmt("qTipusFunkcio"), 4, cfTevekenyseg);
             dm.conDB.executeImmediate("UPDATE TTIPUSOK SET FCSOPORT = 2 WHERE FAZONOSITO = 4");
             return refusal;
         }},
        {"an unused group made collectors",
         [&](TDM &dm, MasterLists &) {
             lock(dm, "SELECT FIDO FROM TCSOPORTOK WHERE FAZONOSITO = 5 WITH LOCK");
             const QString refusal = gyujto::FunkcioValtozasHiba(dm, gyujto::Erintett::Csoport(5),
                                                                 dm.stmt("qCsoportFunkcio"), 5, cfEgysegGyujto);
             dm.conDB.executeImmediate("UPDATE TCSOPORTOK SET FFUNKCIO = 2 WHERE FAZONOSITO = 5");
             return refusal;
         }},
        {"an unused item made a collector in the item window",
         [&](TDM &dm, MasterLists &) {
             lock(dm, "SELECT FIDO FROM TTORZS WHERE FRAKTKOD = 'U' WITH LOCK");
             const QString refusal = gyujto::FunkcioValtasHiba(dm, gyujto::Erintett::Tetel("U"), cfEgysegGyujto);
             dm.conDB.executeImmediate("UPDATE TTORZS SET FCSOPTIP = 3 WHERE FRAKTKOD = 'U'");
             return refusal;
         }},
    };
    const QDateTime today(appclock::today(), QTime(0, 0));
    // A movement as the stock windows run it, in the data module's transaction.
    const auto movement = [&](quint8 kod, const char *anyag, std::optional<TRaktariHely> rol, TRaktariHely re) {
        return [=, &w] {
            auto item = w.item(anyag);
            item->DefBeszar = 10;
            auto m = TRaktariAnyagMozgasAkcio::Create(kod, item, rol ? &*rol : nullptr, &re, 1, nullptr, today, "");
            TMozgasokArray ids;
            m->Run(w.dm->stmt("qRaktGyujtoRaktkod"), w.dm->stmt("qTorzsRaktKod"),
                   w.dm->stmt("qTulajErtekekRaktKod"), "elso", false, 1, ids);
        };
    };
    const auto save = [&](const char *sql) { return [sql, &w] { w.dm->conDB.executeImmediate(sql); }; };
    const struct {
        const char *name;
        std::function<void()> write;   // in the data module's transaction, left in flight
    } elsewhere[] = {
        {"another item onto its shelf", movement(rmkTobblet, "A1", std::nullopt, w.position(1, "2"))},
        {"another item to a work sheet",
         movement(rmkKiadas, "A1", w.position(1, "2"), TRaktariHely::CreateWorkSheet("MLAP", "ML"))},
        {"a kit into another collector's box", movement(rmkTobblet, "GY", std::nullopt, w.position(1, "1", "GY"))},
        {"the collector's component between shelves", movement(rmkKiadas, "F", w.position(1, "3"), w.position(2, "3"))},
        {"another item saved", save("UPDATE TTORZS SET FNEV = 'Új név' WHERE FRAKTKOD = 'A1'")},
        {"another type and group saved",
         save("EXECUTE BLOCK AS BEGIN UPDATE TTIPUSOK SET FLEIRAS = 'új' WHERE FAZONOSITO = 1; UPDATE TCSOPORTOK SET "
              "FLEIRAS = 'új' WHERE FAZONOSITO = 1; END")},
    };
    const auto clerk = w.openSecond();
    MasterLists clerkLists;
    clerkLists.load(*clerk);
    for (const auto &e : elsewhere) {
        SCOPED_TRACE(e.name);
        db::Transaction inFlight(w.dm->conDB);
        e.write();
        for (const auto &c : changes) {
            SCOPED_TRACE(c.name);
            // Checked and written once, as the first run of useguard::Run does;
            // rolled back, so that every change starts from the same world.
            QString refusal;
            const QString error = errorOf([&] {
                UseGuardTransaction change(*clerk);
                refusal = c.change(*clerk, clerkLists);
            });
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        }
        inFlight.commit();
    }
    ExpectStockSound(w.dm->conDB);
}

// A refusal names the place where the stock in the way lies, reading that
// place alone: another place's save in flight does not hold it up.
TEST(EngineConcurrency, ARefusalReadsOnlyThePlaceItNames)
{
    StockWorld w(QStringLiteral("engine-conc-refusal"));
    w.addLot("B", w.position(1, "1", "GY").GetCode(), 4, 30);
    w.addLot("A1", w.position(2).GetCode(), 5, 10);
    const struct {
        const char *name;
        int renamed;   // the other place, saved and not committed meanwhile
        std::function<QString(TDM &)> check;
        QString refusal;
    } cases[] = {
        {"the collector deleted, stock in its box", 2,
         [](TDM &dm) { return gyujto::TorlesHiba(dm, "GY", "Tétel GY"); },
         QStringLiteral("A(z) \"Tétel GY\" nem törölhető, mert használatban van: a dobozában lévő készlet (Főraktár "
                        "[Sor:0001 Oszlop:0001 Polc:0001 Doboz:GY], \"B\" ") + FormatRate(4) + ")."},
        {"an item with stock of its own made a collector", 1,
         [](TDM &dm) { return gyujto::FunkcioValtasHiba(dm, gyujto::Erintett::Tetel("A1"), cfEgysegGyujto); },
         QStringLiteral("A(z) \"A1\" tétel nem lehet gyüjtő, mert saját készlete van: Mellékraktár [Sor:0001 "
                        "Oszlop:0001 Polc:0001], ") + FormatRate(5) + "!"},
    };
    const auto clerk = w.openSecond();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db::Transaction inFlight(w.dm->conDB);
        w.dm->conDB.executeImmediate(
            QStringLiteral("UPDATE TKOLTSEGHELYEK SET FNEV = FNEV || ' (új)' WHERE FAZONOSITO = %1").arg(c.renamed));
        QString refusal;
        const QString error = errorOf([&] {
            UseGuardTransaction change(*clerk);
            refusal = c.check(*clerk);
        });
        inFlight.rollback();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(refusal.toStdString(), c.refusal.toStdString());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
