#pragma once

// One stock row (TKESZLET): the quantity and value of one item at one position.
//
// Quantities and values are doubles in memory; the database receives the
// quantity rounded to 2 and the value to 4 decimals, half to even, at every
// write, while the in-memory running values stay unrounded. Quantities are
// compared at the stored precision of hundredths.

#include "core/mozgasstatements.h"
#include "core/raktarihely.h"

#include <QString>

#include <memory>
#include <vector>

class TTorzsElem;

// Half to even rounding to a step (0.01 for quantities, 0.0001 for values).
double RoundHalfEven(double value, double step);
inline double RoundQuantity(double q) { return RoundHalfEven(q, 0.01); }
inline double RoundValue(double v) { return RoundHalfEven(v, 0.0001); }
// A quantity in whole hundredths, the precision stock is kept at.
qint64 Hundredths(double q);
// A value read from a single-precision column, back as the shortest decimal
// that the column holds (0.1f reads as 0.1, not 0.10000000149).
double FromSingle(double value);

// The one order every movement takes its stock rows in: by position code,
// then by stock code (the row's key).
bool StockRowBefore(const QString &ktgh1, const QString &anyag1, const QString &ktgh2, const QString &anyag2);

class TKeszlet {
public:
    // Takes the row of Tetel at Hely: reads it with a row lock that holds
    // until the running transaction ends, so a caller taking several rows in
    // the order of StockRowBefore never waits on a client that waits on it.
    // A missing row is not inserted here: it is absent (quantity and value
    // 0) until CreateIfAbsent, so nothing is ever taken from an empty row
    // made for the purpose. A collector holds no stock of its own (it moves
    // as its components): its row is only read.
    TKeszlet(const TRaktariHely &Hely, const TTorzsElem &Tetel, const QString &UserId,
             const engine::Statements &statements = engine::Current());

    // Takes the row again inside the running transaction (see the
    // constructor); the in-memory quantity and value become the stored ones.
    // A row this object took in the same transaction is held already and
    // known as stored: it is neither locked nor read again.
    void Lock();

    // True while the row is missing from the database.
    bool Absent() const { return m_absent; }
    // Inside a transaction, a missing row is created in a short transaction
    // of its own that commits at once (with quantity 0, value 0 and the
    // constructor's user; another client creating it meanwhile is as good),
    // then taken as the constructor takes it. Creators of one new row so wait
    // for each other only for that instant, never for the movements around
    // them. Outside a transaction it does nothing: the row would not be held.
    void CreateIfAbsent();

    // Writes an absolute quantity and value (rounded) to the row, which this
    // object holds under its lock; an absent row is a program error.
    void WriteStock(const QString &UserId, double Mennyiseg, double Ertek);
    void Increase(const QString &UserId, double Mennyiseg, double Ertek);
    // Fails, writing nothing, when the quantity would fall below 0 (at
    // hundredths). A row emptied to 0 keeps no value (no rounding dust).
    void Decrease(double Mennyiseg, double Ertek, const QString &UserId);
    // Writes the quantity and value as the row's new figures, in memory too.
    void Set(const QString &UserId, double Mennyiseg, double Ertek);

    QString Code() const { return m_code; }

    const TTorzsElem *Tetel;
    TRaktariHely Hely;
    double Mennyiseg = 0;
    double Ertek = 0;

private:
    bool Read(db::Statement &query);
    // Locks and reads the row; a missing one is absent.
    void Take();
    // Inserts the row with quantity 0 and value 0; the in-memory ones become 0.
    void InsertEmpty(const QString &UserId);

    const engine::Statements &m_s;
    QString m_code;
    QString m_userId;
    bool m_absent = false;
    // The transaction that holds the row's lock for us (0: none).
    quint64 m_heldIn = 0;
};

namespace engine {

// The stock rows CreateIfAbsent made on the calling thread since the last
// call of either: a movement that did not happen takes away those still
// empty, each in a short transaction of its own that waits for nothing (a
// row another client is already using stays).
void ForgetCreatedStockRows();
void RemoveCreatedStockRowsLeftEmpty(db::Connection &connection);

} // namespace engine

// One stock row a movement needs: an item at a position (both borrowed),
// and whether goods come to it (Cel) or leave it.
struct TKeszletIgeny {
    const TRaktariHely *Hely;
    const TTorzsElem *Tetel;
    bool Cel = false;
};

// Takes all the stock rows one movement needs in one pass, each locked
// (TKeszlet) in the order of StockRowBefore, whatever order they are asked
// in; returns them in the order asked. A missing target row is created at
// its turn in that order (CreateIfAbsent), unless a source row before it is
// missing, from which nothing would move. Movements that take their rows this
// way never wait on each other in a circle.
std::vector<std::unique_ptr<TKeszlet>> TakeStockRows(const std::vector<TKeszletIgeny> &wanted, const QString &UserId,
                                                     const engine::Statements &statements = engine::Current());

// One stock row taken earlier, and whether goods come to it.
struct TKeszletFogas {
    TKeszlet *Sor;
    bool Cel = false;
};
// Takes rows taken earlier again in the running transaction (Lock) in the
// same order and way as TakeStockRows; null rows are skipped.
void TakeStockRowsAgain(std::vector<TKeszletFogas> rows);
