#pragma once

// The movement engine: every change of stock is one movement of one item, a
// quantity, a source and a target position (either may be absent), a unit
// price (the item's DefBeszar), a partner, a date and a document number.
//
// Stock that enters a position forms lots (posted movement rows into it);
// stock that leaves consumes the lots first in, first out, oldest key first,
// each written row carrying the lot's price and pointing back to it. A
// collector item moves as its components.
//
// The caller builds the movement, opens the transaction, calls Run, commits,
// and rolls back on any error. Every stock row Run changes is read under its
// row lock inside that transaction, once (a movement built inside the same
// transaction took its rows already; one built before takes them again), so
// storekeepers working at once on the same stock row wait for each other
// instead of overwriting each other.

#include "core/keszlet.h"
#include "core/masterdataobjects.h"
#include "core/mozgasstatements.h"
#include "core/raktarihely.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TTorzsElem;
class TPartner;
class TPartnerList;
class TCsoportList;
class TTipusList;
class TAltKtghList;
class TAfaTipusokList;
class TTulajdonsagList;

namespace db {
class Statement;
}

enum TRaktariMozgasKod : quint8 {
    rmkBeerkezes = 1,       // goods receipt recorded, not yet in stock
    rmkBeerkKonyveles = 2,  // goods receipt posted into a position
    rmkArazottKiadas = 3,   // priced issue
    rmkKiadas = 4,          // issue or transfer
    rmkVisszavet = 5,       // return from a work sheet
    rmkVisszaru = 6,        // return to a supplier (not supported: refused like an invalid code)
    rmkSelejtezes = 7,      // scrapping
    rmkTobblet = 8,         // inventory surplus
    rmkHiany = 9,           // inventory shortage
    rmkNyito = 10,          // opening stock line
};

// The keys of the movement rows one Run wrote, in the order written.
using TMozgasokArray = std::vector<int>;

class TRaktariAnyagMozgasAbstract {
public:
    virtual ~TRaktariAnyagMozgasAbstract();

    bool AnyagExternal = true;
    std::shared_ptr<TTorzsElem> Anyag;   // DefBeszar carries the unit price
    quint8 MozgasKod = 0;
    std::unique_ptr<TKeszlet> KeszletRol;
    std::unique_ptr<TKeszlet> KeszletRe;
    double Mennyiseg = 0;                // during Run: the quantity still to move
    std::shared_ptr<TPartner> Partner;
    QDateTime Datum;
    QString BizonylatSzam;
    int Azonosito = 0;                   // the stored row this movement stands for / wrote last
};

class TRaktariAnyagMozgasAkcio : public TRaktariAnyagMozgasAbstract {
public:
    // A new movement. The quantity is taken at hundredths (mennyiseg::Kerekit).
    // Fails for a quantity that is not finite, 0 or less after rounding, or
    // above the limit; a missing item; an item of an activity group; a unit
    // price that is not finite, negative or above the limit (the codes that
    // write the item's price); a source equal to the target. Takes the stock
    // rows of both positions at once (TakeStockRows): inside a transaction a
    // missing target row is made (quantity 0, empty user) and both stay
    // locked until it ends.
    static std::unique_ptr<TRaktariAnyagMozgasAkcio>
    Create(quint8 MozgasKod, std::shared_ptr<TTorzsElem> Anyag, const TRaktariHely *HelyRol,
           const TRaktariHely *HelyRe, double Mennyiseg, std::shared_ptr<TPartner> Partner,
           const QDateTime &Datum, const QString &BizonylatSzam,
           const engine::Statements &statements = engine::Current());

    // A movement standing for the stored row Azonosito, to post it: its item
    // reloaded, the stored price, quantity, partner and document number, the
    // positions parsed from the stored codes, today's date. No stock rows: the
    // caller takes the target (TakeTarget).
    static std::unique_ptr<TRaktariAnyagMozgasAkcio>
    CreateFromDB(quint8 MozgasKod, int Azonosito, const TPartnerList *PartnerList, const TCsoportList *CsoportList,
                 const TTipusList *TipusList, const TAltKtghList &AltKtghList,
                 const TAfaTipusokList *AfaTipusokList, const TTulajdonsagList *TulajdonsagList,
                 const engine::Statements &statements = engine::Current());

    // Writes one movement row from the movement's fields; returns its key, which
    // also becomes Azonosito (the old Azonosito is written as FELOZMENY).
    int InsertMovement(const QString &UserId, int Konyvelve);
    // Sets FFIFO of the row Azonosito.
    void SetFifo(int Azonosito, double Fifo);
    // Sets the target position of a movement read from the database and takes
    // its stock row as Create does (made if missing). A posting does so
    // before SetKonyvelve, so every posting takes the stock row first and
    // the stored row second, whether the stock row was there or not.
    void TakeTarget(const TRaktariHely &Hely, const QString &UserId);
    // Marks the stored row Azonosito posted. Fails, changing nothing, when the
    // row is gone or already posted (another storekeeper was first); the
    // caller then rolls back.
    void SetKonyvelve();
    // Rewrites the source and target position codes of the row Azonosito.
    void SetIrany(const QString &KtghRol, const QString &KtghRe);

    // Executes the movement inside the caller's transaction (see mozgas.cpp).
    void Run(db::Statement &GyujtoQ, db::Statement &ItemQ, db::Statement &ValQ, const QString &UserId, bool Flag,
             int Konyvelve, TMozgasokArray &Ids);

    // Deletes a recorded (unposted) row; fails, deleting nothing, when it is
    // gone or has been posted meanwhile. For the posting windows' delete.
    static void DeleteUnposted(int Azonosito, const engine::Statements &statements = engine::Current());

    bool HelyekExternal = true;
    std::optional<TRaktariHely> HelyRol;
    std::optional<TRaktariHely> HelyRe;

private:
    explicit TRaktariAnyagMozgasAkcio(const engine::Statements &statements) : m_s(statements) {}
    // Create without its stock rows: checks the figures and fills the fields;
    // the caller hands it rows it holds already.
    static std::unique_ptr<TRaktariAnyagMozgasAkcio>
    Build(quint8 MozgasKod, std::shared_ptr<TTorzsElem> Anyag, const TRaktariHely *HelyRol,
          const TRaktariHely *HelyRe, double Mennyiseg, std::shared_ptr<TPartner> Partner, const QDateTime &Datum,
          const QString &BizonylatSzam, const engine::Statements &statements);

    // Refuses (EStaleChoiceError) a place of the movement that another user
    // deleted or gave another kind since the window loaded it, and a goods
    // receipt's supplier that is gone or a customer by now; read as they
    // stand now, in a CheckingRead beside the movement's transaction; and
    // whatever alsoStale names (a collector's make-up). Runs right after the
    // movement's first write (its stock rows taken, or its row inserted),
    // never before: a guarded change of the place or the partner (see
    // core/useguard.h) committed before that write is seen here, one in
    // flight makes it fail as a conflict (the movement runs again), and one
    // begun after it sees this movement's work.
    void RefuseStaleMasterData(const std::function<QString()> &alsoStale = {}) const;
    void RunCollector(db::Statement &GyujtoQ, db::Statement &ItemQ, db::Statement &ValQ, const QString &UserId,
                      bool Flag, int Konyvelve);
    void RunFifo(const QString &UserId, bool Flag, int Konyvelve, TMozgasokArray &Ids);
    void RunOpening(const QString &UserId, int Konyvelve, TMozgasokArray &Ids);
    struct Lot {
        int key;
        double nettoAr;
        double mennyiseg;
        double fifo;
    };
    // The open lots of the item at the position, oldest first.
    std::vector<Lot> OpenLots(const QString &Ktgh);
    void LockStockRows();
    TKeszlet &RequireSource();
    TKeszlet &RequireTarget();
    void RefuseSamePosition() const;
    int InsertRow(const QString &UserId, int Konyvelve, double Quantity);
    int InsertRow(const QString &UserId, int Konyvelve, double Quantity, const QString &Rol, const QString &Re);

    const engine::Statements &m_s;
    // A collector's component posted as part of the collector's opening line.
    bool m_componentOfLine = false;
    // A collector's component: its places are the collector's, checked already.
    bool m_partOfCollector = false;
};

// The unit prices a run overwrites (the item's DefBeszar and, for a
// collector, its components'), kept as the caller set them, so that a
// movement run again starts from the same figures.
class TMozgasArak {
public:
    explicit TMozgasArak(TTorzsElem &item);
    void Restore() const;

private:
    std::vector<std::pair<std::shared_ptr<TTorzsElem>, double>> m_components;
    TTorzsElem &m_item;
    double m_defBeszar;
};

namespace engine {

// How long one stock operation may wait in all, its runs again included, for
// the stock rows and master data that other users' work holds (seconds).
int MovementTimeout();
// For tests, which cannot wait the full time.
void SetMovementTimeout(int seconds);

// Runs one stock operation (`work`: build the movement, run it) in a
// transaction of its own on `connection` and commits it; on any error the
// transaction is rolled back before the error goes on.
//
// When the server turned the work down because of other clients' work at the
// same moment (a row held past the lock timeout, an update conflict, master
// data being changed, a stock row that another client created at the same
// moment), nothing of it stays, and it runs again from the start in a new
// transaction after a short pause, within MovementTimeout() in all (the lock
// timeout of each run is what is left of it); `work` must therefore start
// from the same inputs each time (see TMozgasArak). Past it, it fails with a
// Hungarian message that another user is working on the same stock, never
// with the server's text. A lost connection is never run again: inside the
// work it says that nothing was written; at the commit it says that the
// outcome is unknown and how to check it. Stock rows the work made for goods
// to come (TKeszlet::CreateIfAbsent) and left empty are taken away again when
// it does not commit in the end, unless the connection is gone.
void RunMovementTransaction(db::Connection &connection, const std::function<void()> &work);

// Whether the error is one that RunMovementTransaction runs the work again for.
bool IsConcurrencyRefusal(const db::Error &error);

} // namespace engine
