// Many storekeepers at once on one Firebird server: a stress program, not a
// test. Each round creates a fresh database through the server (the one
// scripts/test.sh starts on 127.0.0.1 unless KORVEL_TEST_SERVER names
// another), then 8 clients, each on its own connection in its own thread,
// record and post receipts, post surpluses and shortages, issue to work
// sheets, return from them, transfer between positions (also a collector)
// and scrap, over a few items and positions, for a fixed time. Every
// operation goes through the same path the stock windows use
// (RunMovementTransaction, Create or CreateFromDB, Run).
//
// Printed per round: operations and transaction attempts (a second attempt
// is a run again after a refusal of concurrent work), refusals by text, the
// slowest operation, how many took over 1 s, whether any refusal carried the
// server's own text, and the stock invariants (stock row = posted in - out in
// quantity and value; stock row = open remainders of its lots).
//
// KORVEL_STRESS_CLIENTS (8), KORVEL_STRESS_ROUNDS (3), KORVEL_STRESS_SECONDS
// (20) change the shape; KORVEL_TEST_USER / KORVEL_TEST_PASSWORD the login.

#include "bench/benchenv.h"
#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/keszlet.h"
#include "core/mozgas.h"
#include "core/mozgasstatements.h"
#include "core/torzselem.h"
#include "platform/clock.h"
#include "support/stock/engine_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace {

using bench::envInt;

const char *const kItems[] = {"I1", "I2", "I3"};
constexpr int kPositions = 6;   // warehouses 1 and 2, rows 1 to 3
constexpr int kWorkSheets = 3;

struct OpResult {
    QString kind;
    qint64 ms = 0;
    int transactions = 1;   // a receipt and its posting are two
    int attempts = 0;
    QString refusal;   // empty when it went through
};

struct RoundFigures {
    std::mutex lock;
    std::vector<OpResult> ops;
    void add(OpResult r)
    {
        std::lock_guard<std::mutex> g(lock);
        ops.push_back(std::move(r));
    }
};

// Texts that only the server writes: a refusal carrying one of them showed the server's text.
bool looksLikeServerText(const QString &text)
{
    for (const char *word : {"violation", "deadlock", "conflict", "lock time", "Unable", "update", "Error",
                             "error", "constraint", "request"})
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

class StressClient {
public:
    StressClient(const StockWorld &world, int index, RoundFigures &figures)
        : m_world(world), m_index(index), m_figures(figures), m_rng(std::random_device{}() + unsigned(index))
    {
    }

    void run(qint64 untilMs, const QElapsedTimer &clock)
    {
        m_dm = m_world.openSecond();
        const engine::Statements statements = engine::StatementsOf(*m_dm);
        engine::ScopedThreadBinding binding(statements);
        m_lists.load(*m_dm);
        while (clock.elapsed() < untilMs)
            oneOperation();
        m_dm.reset();
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    TRaktariHely position(int i) const
    {
        return TRaktariHely(m_lists.ktghk.FindItem(QString::number(1 + i / 3)), QString::number(1 + i % 3), "1", "1",
                            "");
    }
    static TRaktariHely workSheet(int i)
    {
        return TRaktariHely::CreateWorkSheet(QStringLiteral("MLAP"), QStringLiteral("ML%1").arg(i + 1));
    }
    std::shared_ptr<TTorzsElem> item(const QString &code)
    {
        auto it = std::make_shared<TTorzsElem>(code, &m_lists.partners, &m_lists.csoportok, &m_lists.tipusok,
                                               &m_lists.afak, &m_lists.tulajdonsagok);
        if (!it->LoadFromDB(m_dm->stmt("qTorzsRaktKod"), m_dm->stmt("qTulajErtekekRaktKod")))
            throw ECoreError(QStringLiteral("Nem létező raktári kód!"));
        if (it->CsoportFunkcio() == cfEgysegGyujto)
            it->LoadGyujto(m_dm->stmt("qRaktGyujtoRaktkod"), m_dm->stmt("qTorzsRaktKod"),
                           m_dm->stmt("qTulajErtekekRaktKod"));
        return it;
    }

    // One movement as a stock window runs it.
    void move(quint8 code, const QString &itemCode, const std::optional<TRaktariHely> &rol,
              const std::optional<TRaktariHely> &re, double qty, double price, int &attempts)
    {
        const auto it = item(itemCode);
        it->DefBeszar = price;
        const TMozgasArak prices(*it);
        engine::RunMovementTransaction(m_dm->conDB, [&] {
            ++attempts;
            prices.Restore();
            auto m = TRaktariAnyagMozgasAkcio::Create(code, it, rol ? &*rol : nullptr, re ? &*re : nullptr, qty,
                                                      nullptr, QDateTime(appclock::today(), QTime(0, 0)), "");
            TMozgasokArray ids;
            m->Run(m_dm->stmt("qRaktGyujtoRaktkod"), m_dm->stmt("qTorzsRaktKod"), m_dm->stmt("qTulajErtekekRaktKod"),
                   QStringLiteral("stressz%1").arg(m_index), false, 1, ids);
        });
    }

    // A receipt recorded, then posted into a position, as the posting window does.
    void receiptAndPosting(const QString &itemCode, const TRaktariHely &into, double qty, double price, int &attempts)
    {
        int key = 0;
        {
            const auto it = item(itemCode);
            it->DefBeszar = price;
            engine::RunMovementTransaction(m_dm->conDB, [&] {
                ++attempts;
                auto m = TRaktariAnyagMozgasAkcio::Create(rmkBeerkezes, it, nullptr, nullptr, qty,
                                                          m_lists.partners.FindItem("7"),
                                                          QDateTime(appclock::today(), QTime(0, 0)), "SZ");
                TMozgasokArray ids;
                m->Run(m_dm->stmt("qRaktGyujtoRaktkod"), m_dm->stmt("qTorzsRaktKod"),
                       m_dm->stmt("qTulajErtekekRaktKod"), QStringLiteral("stressz%1").arg(m_index), false, 0, ids);
                key = ids.at(0);
            });
        }
        engine::RunMovementTransaction(m_dm->conDB, [&] {
            ++attempts;
            auto m = TRaktariAnyagMozgasAkcio::CreateFromDB(rmkBeerkKonyveles, key, &m_lists.partners,
                                                            &m_lists.csoportok, &m_lists.tipusok, m_lists.ktghk,
                                                            &m_lists.afak, &m_lists.tulajdonsagok);
            m->HelyRe = into;
            m->KeszletRe = std::make_unique<TKeszlet>(into, *m->Anyag, QStringLiteral("stressz%1").arg(m_index));
            m->SetKonyvelve();
            TMozgasokArray ids;
            m->Run(m_dm->stmt("qRaktGyujtoRaktkod"), m_dm->stmt("qTorzsRaktKod"), m_dm->stmt("qTulajErtekekRaktKod"),
                   QStringLiteral("stressz%1").arg(m_index), false, 1, ids);
        });
    }

    void oneOperation()
    {
        const QString itemCode = QString::fromLatin1(kItems[pick(3)]);
        const int p = pick(kPositions);
        int q = pick(kPositions - 1);
        if (q >= p)
            ++q;
        const double qty = 1 + pick(3);
        const double price = 5 + pick(20);
        OpResult r;
        QElapsedTimer t;
        t.start();
        try {
            switch (pick(9)) {
            case 0:
            case 1:
                r.kind = QStringLiteral("bevét+könyvelés");
                r.transactions = 2;
                receiptAndPosting(itemCode, position(p), qty + 2, price, r.attempts);
                break;
            case 2:
                r.kind = QStringLiteral("többlet");
                move(rmkTobblet, itemCode, std::nullopt, position(p), qty, price, r.attempts);
                break;
            case 3:
                r.kind = QStringLiteral("kiadás munkalapra");
                move(rmkKiadas, itemCode, position(p), workSheet(pick(kWorkSheets)), qty, 0, r.attempts);
                break;
            case 4:
                r.kind = QStringLiteral("visszavét");
                move(rmkVisszavet, itemCode, workSheet(pick(kWorkSheets)), position(p), qty, price, r.attempts);
                break;
            case 5:
                r.kind = QStringLiteral("áthelyezés");
                move(rmkKiadas, itemCode, position(p), position(q), qty, 0, r.attempts);
                break;
            case 6:
                r.kind = QStringLiteral("gyűjtő áthelyezés");
                move(rmkKiadas, QStringLiteral("GY"), position(p), position(q), 1, 0, r.attempts);
                break;
            case 7:
                r.kind = QStringLiteral("selejtezés");
                move(rmkSelejtezes, itemCode, position(p), std::nullopt, qty, 0, r.attempts);
                break;
            default:
                r.kind = QStringLiteral("hiány");
                move(rmkHiany, itemCode, position(p), std::nullopt, qty, 0, r.attempts);
                break;
            }
        } catch (const ECoreError &e) {
            r.refusal = e.message();
        } catch (const db::Error &e) {
            r.refusal = e.message();
        } catch (const std::exception &e) {
            r.refusal = QString::fromUtf8(e.what());
        }
        r.ms = t.elapsed();
        m_figures.add(std::move(r));
    }

    const StockWorld &m_world;
    int m_index;
    RoundFigures &m_figures;
    std::mt19937 m_rng;
    std::unique_ptr<TDM> m_dm;
    MasterLists m_lists;
};

// The refusal texts, with the varying position text cut off.
QString refusalKind(const QString &text)
{
    const qsizetype quote = text.indexOf(QLatin1Char('"'));
    const qsizetype paren = text.indexOf(QLatin1Char('('));
    qsizetype cut = text.size();
    if (quote > 0)
        cut = std::min(cut, quote);
    if (paren > 0)
        cut = std::min(cut, paren);
    return text.left(std::min<qsizetype>(cut, 110));
}

double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

bool runRound(int round, int clients, int seconds)
{
    StockWorld world(QStringLiteral("stress-%1").arg(round));
    // A few stock items beside the collector GY (2 A + 1 B) of the world.
    for (const char *code : kItems)
        world.exec(QStringLiteral("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, "
                                  "FAFATIPUS, FDEFBESZAR, FEGYSEG) VALUES ('%1', 'R-%1', 'Tétel %1', 7, 7, 1, 1, "
                                  "10, 'DB')")
                       .arg(QLatin1String(code)));
    // The collector's components get some stock to move.
    for (int p = 0; p < kPositions; ++p)
        for (const char *code : {"A", "B"})
            world.addLot(QLatin1String(code),
                         TRaktariHely(world.lists.ktghk.FindItem(QString::number(1 + p / 3)), QString::number(1 + p % 3),
                                      "1", "1", "")
                             .GetCode(),
                         40, 10);

    RoundFigures figures;
    std::vector<std::unique_ptr<StressClient>> stressClients;
    for (int i = 0; i < clients; ++i)
        stressClients.push_back(std::make_unique<StressClient>(world, i, figures));
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = cpuSeconds();
    std::vector<std::thread> threads;
    for (auto &c : stressClients)
        threads.emplace_back([&c, &clock, seconds] { c->run(qint64(seconds) * 1000, clock); });
    for (auto &t : threads)
        t.join();
    const double wall = clock.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpu0;

    int ok = 0, attempts = 0, attemptsOfDone = 0, transactions = 0, overOneSecond = 0, serverTexts = 0;
    const OpResult *slowest = nullptr;
    std::map<QString, int> refusals;
    for (const OpResult &r : figures.ops) {
        attempts += r.attempts;
        attemptsOfDone += r.refusal.isEmpty() ? r.attempts : 0;
        transactions += r.refusal.isEmpty() ? r.transactions : 0;
        if (r.refusal.isEmpty())
            ++ok;
        else
            ++refusals[refusalKind(r.refusal)];
        if (!r.refusal.isEmpty() && looksLikeServerText(r.refusal))
            ++serverTexts;
        if (r.ms > 1000)
            ++overOneSecond;
        if (!slowest || r.ms > slowest->ms)
            slowest = &r;
    }
    const QStringList problems = StockInvariantProblems(world.dm->conDB);

    std::printf("round %d: %d clients x %d s on %s (wall %.1f s, client CPU %.1f s)\n", round, clients, seconds,
                qPrintable(world.tdb.params().database), wall, cpu);
    std::printf("  operations %zu, done %d, refused %zu; transaction attempts %d (of them %d by done operations, "
                "which needed %d)\n",
                figures.ops.size(), ok, figures.ops.size() - size_t(ok), attempts, attemptsOfDone, transactions);
    for (const auto &[text, n] : refusals)
        std::printf("  refused %5d x %s\n", n, qPrintable(text));
    if (slowest)
        std::printf("  slowest operation %lld ms (%s, %d attempts%s%s)\n", (long long)slowest->ms,
                    qPrintable(slowest->kind), slowest->attempts, slowest->refusal.isEmpty() ? "" : ", refused: ",
                    qPrintable(refusalKind(slowest->refusal)));
    std::printf("  operations over 1 s: %d; refusals with the server's text: %d\n", overOneSecond, serverTexts);
    std::printf("  invariants: %s\n", problems.isEmpty() ? "sound" : qPrintable(QStringLiteral("%1 problems").arg(problems.size())));
    for (int i = 0; i < problems.size() && i < 5; ++i)
        std::printf("    %s\n", qPrintable(problems[i]));
    std::fflush(stdout);
    return problems.isEmpty() && serverTexts == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KORVEL_TEST_SERVER"))
        qputenv("KORVEL_TEST_SERVER", "127.0.0.1");
    const int clients = envInt("KORVEL_STRESS_CLIENTS", 8);
    const int rounds = envInt("KORVEL_STRESS_ROUNDS", 3);
    const int seconds = envInt("KORVEL_STRESS_SECONDS", 20);
    bool sound = true;
    try {
        for (int round = 1; round <= rounds; ++round)
            sound = runRound(round, clients, seconds) && sound;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "stress: %s\n", e.what());
        return 2;
    }
    return sound ? 0 : 1;
}
