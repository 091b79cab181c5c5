#pragma once

// A storage position: a cost centre or warehouse refined by row, column, shelf
// and box, and its position code, the key of stock rows and the source and
// target of movement rows.
//
// Code layout: characters 1-4 the cost centre's id (zero-filled, wider for ids
// over 9999), then row, column and shelf (each its first 4 characters, zero
// filled on the left to 4), then the trimmed box. A work sheet is the pseudo
// position of cost centre 0 with row "MLAP" and the work-sheet number as box.

#include <QString>

#include <memory>

class TAltKtgh;
class TAltKtghList;
class TDM;

class TRaktariHely {
public:
    // Ktgh stays the caller's (KtghExternal true); only the first 4 characters
    // of Sor, Oszlop and Polc count.
    TRaktariHely(std::shared_ptr<TAltKtgh> Ktgh, const QString &Sor, const QString &Oszlop,
                 const QString &Polc, const QString &Doboz);

    // Parses a position code. The cost centre is looked up in KtghList by its
    // id; an id the list lacks (0 of a work sheet) gives an own placeholder
    // cost centre with id 0 and an empty name. EConvertError when the first 4
    // characters are not an integer.
    static TRaktariHely CreateFromCode(const QString &Code, const TAltKtghList &KtghList);
    // The cost centre's id in a position code (its first 4 characters);
    // EConvertError when they are not an integer.
    static int KtghId(const QString &Code);

    // The work-sheet pseudo position: callers pass "MLAP" and the trimmed number.
    static TRaktariHely CreateWorkSheet(const QString &Sor, const QString &Doboz);

    QString GetCode() const;
    // "Főraktár [Sor:0001 Oszlop:0002 Polc:0003 Doboz:A7]"; " Doboz:" only with a box.
    QString GetText() const;

    // True when any stock row (of any item) has this position's code.
    bool Exists() const;

    bool KtghExternal = true;
    std::shared_ptr<TAltKtgh> Ktgh;
    QString Sor;
    QString Oszlop;
    QString Polc;
    QString Doboz;

    // Row, column and shelf: the first 4 characters, zero filled on the left.
    static QString NormalizePart(const QString &text);
    // The box: characters of code 32 or less removed from both ends.
    static QString NormalizeBox(const QString &text);

private:
    TRaktariHely() = default;
    static std::shared_ptr<TAltKtgh> Placeholder();
};
