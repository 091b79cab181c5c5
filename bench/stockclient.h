#pragma once

// One storekeeper of the stress program: its own connection in its own
// thread, moving stock through the movement engine as the stock windows do
// (RunMovementTransaction around Create or CreateFromDB and Run, one
// movement per transaction), until the round's time is up.
//
// Two mixes:
//  - Stocked: positions 1-3 of warehouses 1 and 2 hold lots of A and B from
//    the start; receipts posted at once, surpluses, shortages, issues to
//    work sheets, returns, transfers (also of the collector GY), scrapping
//    of the items I1-I3.
//  - FirstUse: nothing in stock at the start; receipts recorded and posted
//    later (the client's own or anybody's still unposted), FIFO issues to
//    three work sheets, returns from them, transfers between positions 1 and
//    2 of both warehouses, scrapping. Each document has one to three lines
//    of I1-I3, each line its own movement, as the windows book them.

#include "bench/stressfigures.h"
#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/keszlet.h"
#include "core/mozgas.h"
#include "core/mozgasstatements.h"
#include "core/torzselem.h"
#include "platform/clock.h"
#include "support/stock/engine_support.h"

#include <deque>
#include <optional>
#include <random>

namespace bench {

enum class StockMix { Stocked, FirstUse };

inline const char *const kStressItems[] = {"I1", "I2", "I3"};
constexpr int kStressWorkSheets = 3;

// How many positions the mix works in: stocked, rows 1-3 of warehouses 1
// and 2; first use, rows 1-2 of each.
inline int StressPositions(StockMix mix)
{
    return mix == StockMix::Stocked ? 6 : 4;
}

// Position i (0 to StressPositions - 1) of the mix, on the given places.
inline TRaktariHely StressPosition(const TAltKtghList &places, StockMix mix, int i)
{
    const int perWarehouse = StressPositions(mix) / 2;
    return TRaktariHely(places.FindItem(QString::number(1 + i / perWarehouse)), QString::number(1 + i % perWarehouse),
                        QStringLiteral("1"), QStringLiteral("1"), QString());
}

class StockClient {
public:
    StockClient(const StockWorld &world, StockMix mix, int index, StressFigures &figures)
        : m_world(world), m_mix(mix), m_index(index), m_figures(figures),
          m_rng(std::random_device{}() + unsigned(index))
    {
    }

    void run(qint64 untilMs, const QElapsedTimer &clock)
    {
        m_dm = m_world.openSecond();
        const engine::Statements statements = engine::StatementsOf(*m_dm);
        engine::ScopedThreadBinding binding(statements);
        m_lists.load(*m_dm);
        while (clock.elapsed() < untilMs) {
            if (m_mix == StockMix::Stocked)
                oneStocked();
            else
                oneFirstUse();
        }
        m_dm.reset();
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    QString user() const { return QStringLiteral("stressz%1").arg(m_index); }

    int positions() const { return StressPositions(m_mix); }
    TRaktariHely position(int i) const { return StressPosition(m_lists.ktghk, m_mix, i); }
    static TRaktariHely workSheet(int i)
    {
        return TRaktariHely::CreateWorkSheet(QStringLiteral("MLAP"), QStringLiteral("ML%1").arg(i + 1));
    }
    std::pair<int, int> twoPositions()
    {
        const int p = pick(positions());
        int q = pick(positions() - 1);
        if (q >= p)
            ++q;
        return {p, q};
    }

    // The item as a window loads it, on this client's connection and lists.
    std::shared_ptr<TTorzsElem> item(const QString &code)
    {
        if (auto it = m_world.item(code, m_dm.get(), &m_lists))
            return it;
        throw ECoreError(QStringLiteral("Nem létező raktári kód!"));
    }

    void runMovement(TRaktariAnyagMozgasAkcio &m, int konyvelve, TMozgasokArray &ids)
    {
        m.Run(m_dm->stmt("qRaktGyujtoRaktkod"), m_dm->stmt("qTorzsRaktKod"), m_dm->stmt("qTulajErtekekRaktKod"),
              user(), false, konyvelve, ids);
    }

    // One movement timed and counted; a refusal is what the window would show.
    template <class Work> void timed(const QString &kind, Work work)
    {
        StressAction a;
        a.kind = kind;
        QElapsedTimer t;
        t.start();
        try {
            work(a.attempts);
        } catch (const ECoreError &e) {
            a.refusal = e.message();
        } catch (const db::Error &e) {
            a.refusal = e.message();
        } catch (const std::exception &e) {
            a.refusal = QString::fromUtf8(e.what());
        }
        a.ms = t.elapsed();
        m_figures.add(std::move(a));
    }

    // A movement as the stock windows run it (Create, then Run).
    void move(const QString &kind, quint8 code, const QString &itemCode, const std::optional<TRaktariHely> &rol,
              const std::optional<TRaktariHely> &re, double qty, double price)
    {
        timed(kind, [&](int &attempts) {
            const auto it = item(itemCode);
            it->DefBeszar = price;
            const TMozgasArak prices(*it);
            engine::RunMovementTransaction(m_dm->conDB, [&] {
                ++attempts;
                prices.Restore();
                auto m = TRaktariAnyagMozgasAkcio::Create(code, it, rol ? &*rol : nullptr, re ? &*re : nullptr, qty,
                                                          nullptr, QDateTime(appclock::today(), QTime(0, 0)), "");
                TMozgasokArray ids;
                runMovement(*m, 1, ids);
            });
        });
    }

    // A goods receipt recorded (not yet in stock); its key, 0 when refused.
    int receipt(const QString &itemCode, double qty, double price)
    {
        int key = 0;
        timed(QStringLiteral("bevételezés"), [&](int &attempts) {
            const auto it = item(itemCode);
            it->DefBeszar = price;
            engine::RunMovementTransaction(m_dm->conDB, [&] {
                ++attempts;
                auto m = TRaktariAnyagMozgasAkcio::Create(rmkBeerkezes, it, nullptr, nullptr, qty,
                                                          m_lists.partners.FindItem("7"),
                                                          QDateTime(appclock::today(), QTime(0, 0)), "SZ");
                TMozgasokArray ids;
                runMovement(*m, 0, ids);
                key = ids.at(0);
            });
        });
        return key;
    }

    // A recorded receipt posted into a position, as the posting window does.
    void posting(const QString &kind, int key, const TRaktariHely &into)
    {
        timed(kind, [&](int &attempts) {
            engine::RunMovementTransaction(m_dm->conDB, [&] {
                ++attempts;
                auto m = TRaktariAnyagMozgasAkcio::CreateFromDB(rmkBeerkKonyveles, key, &m_lists.partners,
                                                                &m_lists.csoportok, &m_lists.tipusok, m_lists.ktghk,
                                                                &m_lists.afak, &m_lists.tulajdonsagok);
                m->TakeTarget(into, user());
                m->SetKonyvelve();
                TMozgasokArray ids;
                runMovement(*m, 1, ids);
            });
        });
    }

    // A receipt anybody recorded and nobody has posted yet, as the posting
    // window lists them; 0 when there is none.
    int anybodysUnposted()
    {
        db::Statement q(m_dm->conDB, QStringLiteral("SELECT FAZONOSITO FROM TANYAGMOZGAS WHERE FMOZGASKOD = 1 AND "
                                                    "FKONYVELVE = 0 ORDER BY FAZONOSITO"));
        std::vector<int> keys;
        for (q.open(); !q.eof(); q.next())
            keys.push_back(q.field("FAZONOSITO").asInteger());
        q.close();
        return keys.empty() ? 0 : keys[size_t(pick(int(keys.size())))];
    }

    void oneStocked()
    {
        const QString itemCode = QString::fromLatin1(kStressItems[pick(3)]);
        const auto [p, q] = twoPositions();
        const double qty = 1 + pick(3);
        const double price = 5 + pick(20);
        switch (pick(9)) {
        case 0:
        case 1:
            if (const int key = receipt(itemCode, qty + 2, price))
                posting(QStringLiteral("könyvelés"), key, position(p));
            break;
        case 2:
            move(QStringLiteral("többlet"), rmkTobblet, itemCode, std::nullopt, position(p), qty, price);
            break;
        case 3:
            move(QStringLiteral("kiadás munkalapra"), rmkKiadas, itemCode, position(p),
                 workSheet(pick(kStressWorkSheets)), qty, 0);
            break;
        case 4:
            move(QStringLiteral("visszavét"), rmkVisszavet, itemCode, workSheet(pick(kStressWorkSheets)), position(p),
                 qty, price);
            break;
        case 5:
            move(QStringLiteral("áthelyezés"), rmkKiadas, itemCode, position(p), position(q), qty, 0);
            break;
        case 6:
            move(QStringLiteral("gyűjtő áthelyezés"), rmkKiadas, QStringLiteral("GY"), position(p), position(q), 1, 0);
            break;
        case 7:
            move(QStringLiteral("selejtezés"), rmkSelejtezes, itemCode, position(p), std::nullopt, qty, 0);
            break;
        default:
            move(QStringLiteral("hiány"), rmkHiany, itemCode, position(p), std::nullopt, qty, 0);
            break;
        }
    }

    // One document of one to three lines, each of another item.
    void oneFirstUse()
    {
        std::vector<int> items = {0, 1, 2};
        std::shuffle(items.begin(), items.end(), m_rng);
        items.resize(size_t(1 + pick(3)));
        const int kind = pick(10);
        const auto [p, q] = twoPositions();
        const int sheet = pick(kStressWorkSheets);
        for (const int i : items) {
            const QString itemCode = QString::fromLatin1(kStressItems[i]);
            const double qty = 1 + pick(3);
            switch (kind) {
            case 0:
            case 1:
                if (const int key = receipt(itemCode, qty + 2, 5 + pick(20)))
                    m_ownUnposted.push_back(key);
                break;
            case 2:
            case 3:
                if (m_ownUnposted.empty())
                    break;
                posting(QStringLiteral("könyvelés (saját)"), m_ownUnposted.front(), position(p));
                m_ownUnposted.pop_front();
                break;
            case 4:
                if (const int key = anybodysUnposted())
                    posting(QStringLiteral("könyvelés (bárkié)"), key, position(p));
                break;
            case 5:
            case 6:
                move(QStringLiteral("kiadás munkalapra"), rmkKiadas, itemCode, position(p), workSheet(sheet), qty, 0);
                break;
            case 7:
                move(QStringLiteral("visszavét"), rmkVisszavet, itemCode, workSheet(sheet), position(p), qty,
                     5 + pick(20));
                break;
            case 8:
                move(QStringLiteral("áthelyezés"), rmkKiadas, itemCode, position(p), position(q), qty, 0);
                break;
            default:
                move(QStringLiteral("selejtezés"), rmkSelejtezes, itemCode, position(p), std::nullopt, qty, 0);
                break;
            }
        }
    }

    const StockWorld &m_world;
    StockMix m_mix;
    int m_index;
    StressFigures &m_figures;
    std::mt19937 m_rng;
    std::unique_ptr<TDM> m_dm;
    MasterLists m_lists;
    std::deque<int> m_ownUnposted;
};

} // namespace bench
