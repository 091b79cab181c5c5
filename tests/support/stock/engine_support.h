#pragma once

// A small stock world on a fresh database for the engine tests: warehouses 1
// "Főraktár" and 2 "Mellékraktár", a supplier with id 7, groups of the three
// functions, and items: "A1" (stock item), "A", "B" (components), "GY" (a
// collector of 2 A and 1 B), "TEV" (an activity).

#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "core/mozgas.h"
#include "core/torzselem.h"
#include "support/testdb.h"

#include <memory>
#include <vector>

struct StockRow {
    double mennyiseg = 0;
    double ertek = 0;
    bool exists = false;
};

struct MovementRow {
    int azonosito = 0;
    int kod = 0;
    double nettoar = 0;
    double mennyiseg = 0;
    QString rol, re;
    int elozmeny = 0;
    int konyvelve = 0;
    double fifo = 0;
    int ceg = 0;
    QDate datum;
};

// The lists a window would hold.
struct MasterLists {
    TPartnerList partners;
    TCsoportList csoportok;
    TTipusList tipusok;
    TAltKtghList ktghk;
    TAfaTipusokList afak;
    TTulajdonsagList tulajdonsagok;
    void load(TDM &dm);
};

class StockWorld {
public:
    explicit StockWorld(const QString &suite);
    ~StockWorld();

    TestDatabase tdb;
    std::unique_ptr<TDM> dm;
    MasterLists lists;

    // Opens one more data module on the same database (another storekeeper).
    std::unique_ptr<TDM> openSecond() const;

    std::shared_ptr<TTorzsElem> item(const QString &code, TDM *on = nullptr, const MasterLists *l = nullptr) const;
    TRaktariHely position(int warehouse, const QString &sor = QStringLiteral("1"),
                          const QString &doboz = QString()) const;

    // Plain SQL (autocommitted) for setting up and looking at the data.
    void exec(const QString &sql);
    // An item of the type `tipus` (1 "Csavar", 2 "Szerelés", 3 "Szett", a
    // collector), supplied by 7, in "DB", at the purchase price `price`.
    void addItem(const QString &code, int tipus, double price);
    StockRow stock(const QString &ktgh, const QString &anyag);
    std::vector<MovementRow> movements(const QString &where = QString());
    // A posted lot of `qty` at `price` into the position (row of code 2 plus its stock).
    int addLot(const QString &anyag, const QString &ktgh, double qty, double price);
    // An opening line as the entry window records it (unposted, code 10); its key.
    int addOpeningLine(const QString &anyag, const QString &ktgh, double counted, double price);
    void setStock(const QString &ktgh, const QString &anyag, double qty, double value);
};

// The figures a sound stock database keeps, checked over every stock row and
// every posted movement row:
//  - a stock row equals its posted incoming rows minus its outgoing rows, in
//    quantity (to the hundredth) and in value (an outgoing row takes its
//    lot's price out);
//  - a stock row equals the open remainders of its lots (posted rows of code
//    2 or more into its position), in quantity and value;
//  - every lot has 0 <= taken <= quantity, and its taken quantity equals the
//    rows that consumed it (rows leaving its position that point back to it);
//  - no stock row holds a negative or non-finite quantity or value.
// Returns one line per fault found; empty when the figures are sound.
QStringList StockInvariantProblems(db::Connection &connection);
// The same as a test expectation: every fault fails the running test.
void ExpectStockSound(db::Connection &connection);

// Runs a movement in a transaction of the data module's connection; commits
// on success, rolls back and rethrows on failure.
void runInTransaction(TDM &dm, TRaktariAnyagMozgasAkcio &m, bool flag, int konyvelve, TMozgasokArray &ids);

// The message of an exception thrown by f, or an empty text.
template <class F> QString errorOf(F &&f)
{
    try {
        f();
    } catch (const ECoreError &e) {
        return e.message();
    } catch (const db::Error &e) {
        return e.message();
    }
    return QString();
}
