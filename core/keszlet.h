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

class TKeszlet {
public:
    // Reads the row of Tetel at Hely (qKeszlet); a missing row is inserted at
    // once with quantity 0, value 0 and the given user (iKeszlet). A row that
    // another client inserted meanwhile is read instead. A collector holds no
    // stock of its own (it moves as its components): its missing row is not
    // inserted.
    TKeszlet(const TRaktariHely &Hely, const TTorzsElem &Tetel, const QString &UserId,
             const engine::Statements &statements = engine::Current());

    // Re-reads the row inside the running transaction and locks it until the
    // transaction ends; the in-memory quantity and value become the stored ones.
    void Lock();

    // Writes an absolute quantity and value (rounded) to the row; returns the rows changed.
    int WriteStock(const QString &UserId, double Mennyiseg, double Ertek);
    int Increase(const QString &UserId, double Mennyiseg, double Ertek);
    // Fails, writing nothing, when the quantity would fall below 0 (at
    // hundredths). A row emptied to 0 keeps no value (no rounding dust).
    int Decrease(double Mennyiseg, double Ertek, const QString &UserId);
    // Writes the quantity and value as the row's new figures, in memory too.
    int Set(const QString &UserId, double Mennyiseg, double Ertek);

    QString Code() const { return m_code; }

    const TTorzsElem *Tetel;
    TRaktariHely Hely;
    double Mennyiseg = 0;
    double Ertek = 0;

private:
    bool Read(db::Statement &query);
    // Inserts the row with quantity 0 and value 0; the in-memory ones become 0.
    void InsertEmpty(const QString &UserId);

    const engine::Statements &m_s;
    QString m_code;
};
