#pragma once

// The master item (one TTORZS row) with its property values (TTULAJERTEK) and,
// for a collector item, its components (TRAKTGYUJTO).
//
// The item borrows the five master-data lists it was created with and the
// partner, type and VAT key it finds in them; it owns its values and its
// components. A loaded item is a snapshot; the stock windows load a fresh one
// per operation and put the movement's unit price into DefBeszar.

#include "core/idlist.h"
#include "core/masterdataobjects.h"
#include "core/torzskep.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Field;
class Param;
class Statement;
}

class TTorzsElem;

// What a window that loaded the item adds to its save; every member is optional.
struct TTorzsSaveCheck {
    // The row's time stamp (FIDO) when the window loaded the item; unset when
    // the window did not load this stock code. Set: the save goes on only
    // while the row is still there with this time stamp (EStaleRowError
    // otherwise, nothing written; a deleted item is never inserted again).
    std::optional<QDateTime> LoadedIdo;
    db::Statement *IdoQ = nullptr;           // qTorzsIdo: FIDO by RAKTKOD, WITH LOCK
    // qTulajdonsagLetezik: a value whose property definition no longer exists
    // is not saved; its name is added to Skipped.
    db::Statement *TulajdonsagQ = nullptr;
    QStringList Skipped;
    // qPartnerTipus: the supplier and the manufacturer must still be of a
    // supplier kind (EStaleChoiceError otherwise, nothing written).
    db::Statement *PartnerTipusQ = nullptr;
    // Set by a caller that asked its question (AskSave) before its transaction
    // and saves silently: whether the row was there then. Not so now: the
    // save is stale (EStaleRowError, nothing written).
    std::optional<bool> AskedExists;
};

// Lengths of the item's text columns.
namespace torzshossz {
inline constexpr int RaktKod = 70;    // TTORZS.FRAKTKOD, TRAKTGYUJTO.FTETELKOD
inline constexpr int RendKod = 70;    // FRENDKOD
inline constexpr int Nev = 100;       // FNEV
inline constexpr int Egyseg = 20;     // FEGYSEG
inline constexpr int ITJ = 70;        // FITJ
inline constexpr int Leiras = 255;    // FLEIRAS
inline constexpr int Ertek = 255;     // TTULAJERTEK.FSTRING
} // namespace torzshossz

// ---------------------------------------------------------------------------
// Property values

class TTulajdonsagErtek : public TIntID {
public:
    TTulajdonsagErtek(int IntId, QString Name, TTorzsElem *Owner, std::shared_ptr<TTulajdonsag> Tulajdonsag,
                      bool Deleted = false);
    QString ClassName() const override { return QStringLiteral("TTulajdonsagErtek"); }

    TTorzsElem *Owner;                          // the item that owns this value
    std::shared_ptr<TTulajdonsag> Tulajdonsag;  // borrowed from the property list
    QString StrValue;                           // "#NULL#": no value
    double DblValue = 0;                        // dates: days since 30 December 1899

    // Sets the value from a text by value type: 0 no value; 1 text; 2 and 3
    // numbers; 4 date and time. EConvertError for a text that is not one.
    void SetValue(const QString &S, quint8 Tipus);
    // The value as the window shows it (trimmed).
    QString GetValueText() const;
    // Inserts or updates the value row of (owner, property); true when a row changed.
    bool SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, const QString &UserId);
};

class TTulajdonsagErtekList : public TIntIDList {
public:
    QString ClassName() const override { return QStringLiteral("TTulajdonsagErtekList"); }
    std::shared_ptr<TTulajdonsagErtek> Items(int index) const { return ItemAs<TTulajdonsagErtek>(index); }
    // The value of the property with this id; nullptr when none.
    std::shared_ptr<TTulajdonsagErtek> FindByTulajdonsag(int tulajdonsagId) const;
};

class TTorzsElemList : public TAbstractStreamItemList {
public:
    QString ClassName() const override { return QStringLiteral("TTorzsElemList"); }
    std::shared_ptr<TTorzsElem> Items(int index) const;
};

// ---------------------------------------------------------------------------
// The master item

class TTorzsElem : public TAbstractStreamItem {
public:
    TTorzsElem(const QString &RaktKod, const TPartnerList *PartnerList, const TCsoportList *CsoportList,
               const TTipusList *TipusList, const TAfaTipusokList *AfaTipusokList,
               const TTulajdonsagList *TulajdonsagList);
    ~TTorzsElem() override;

    // Every field from its argument; Mennyiseg 0, no values, no components.
    static std::shared_ptr<TTorzsElem> CreateFull(
        const QString &RaktKod, const QString &RendKod, const QString &Name, const TPartnerList *PartnerList,
        const TCsoportList *CsoportList, const TTipusList *TipusList, const TAfaTipusokList *AfaTipusokList,
        const TTulajdonsagList *TulajdonsagList, std::shared_ptr<TPartner> Beszallito,
        std::shared_ptr<TPartner> Gyarto, std::shared_ptr<TTipus> CsopTip, std::shared_ptr<TAfaTipus> AfaTipus,
        double DefBeszar, double DefEladar, double MinKeszlet, double BeszIdo, const QString &Egyseg,
        const QString &ITJ, const QString &Leiras, bool Deleted);

    QString ClassName() const override { return QStringLiteral("TTorzsElem"); }

    // Loads the item whose stock code is Id (ItemQ: qTorzsRaktKod, ValQ:
    // qTulajErtekekRaktKod); false, changing nothing, when there is none. The
    // picture is read only when Image is given.
    bool LoadFromDB(db::Statement &ItemQ, db::Statement &ValQ, TKep *Image = nullptr);
    // The same by order code and supplier (ItemQ: qTorzsRendKodBesz); Id is taken from the row.
    bool LoadByRendKod(const QString &RendKod, int BeszallitoId, db::Statement &ItemQ, db::Statement &ValQ,
                       TKep *Image = nullptr);
    // Whether the item's row is there (AzonQ: qTorzsRaktKod).
    bool ExistsInDB(db::Statement &AzonQ) const;
    // The question before a save: "Ment" for a new row, "Frissít" over one
    // that exists. False when the user said No.
    bool AskSave(bool exists) const;
    // Inserts or updates the item after asking (unless Silent), then saves every
    // value. False when the user said No or no row changed.
    // With Check: see TTorzsSaveCheck; afterwards Ido holds the row's new time stamp.
    bool SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, db::Statement &ValInsQ,
                  db::Statement &ValUpdQ, db::Statement &ValAzonQ, bool Silent, const TKep *Image,
                  const QString &UserId, TTorzsSaveCheck *Check = nullptr);
    // Deletes the item's components, values and row; returns the item rows deleted.
    int DeleteFromDB(db::Statement &ItemQ, db::Statement &ValQ, db::Statement &GyujtoQ);
    // Adds Elem as a component of this collector (InsQ: iRaktGyujto), after
    // the checks that keep a collector whole: this item is a collector, Elem
    // is none, and the quantity is one a movement can carry
    // (mennyiseg::ElemMennyisegHiba). A refusal raises its message before
    // anything is written.
    void AddGyujtoElem(db::Statement &InsQ, const TTorzsElem &Elem, double Mennyiseg) const;
    // Appends the components (GyujtoQ: qRaktGyujtoRaktkod); stops with the
    // warning "Nem létező raktári kód!" at a component that no longer exists.
    void LoadGyujto(db::Statement &GyujtoQ, db::Statement &ItemQ, db::Statement &ValQ);

    // The picture's way between the column and a picture holder. A stream that
    // cannot be inflated or shown is reported ("Figyelem") and leaves no picture.
    static void LoadImage(const db::Field &ImageField, TKep &Image);
    static void SaveImageToParam(db::Param &Param, const TKep *Image);

    // The function of the item's group (0 stock item, 1 activity, 2 collector);
    // 0 when the item has no type or the type no group.
    quint8 CsoportFunkcio() const;

    const TPartnerList *PartnerList;
    const TCsoportList *CsoportList;
    const TTipusList *TipusList;
    const TAfaTipusokList *AfaTipusokList;
    const TTulajdonsagList *TulajdonsagList;

    QString RendKod;
    std::shared_ptr<TPartner> Beszallito;
    std::shared_ptr<TPartner> Gyarto;
    std::shared_ptr<TTipus> CsopTip;
    std::shared_ptr<TAfaTipus> AfaTipus;
    double DefBeszar = 0;
    double DefEladar = 0;
    double MinKeszlet = 0;
    double BeszIdo = 0;
    QString Egyseg = QStringLiteral("DB");
    QString ITJ;
    QString Leiras;
    double Mennyiseg = 0;   // as a component: its quantity in one unit of the collector
    QDateTime Ido;          // FIDO of the row as loaded or last saved (invalid: none)

    TTulajdonsagErtekList Ertekek;
    TTorzsElemList Gyujto;

private:
    void LoadRow(const db::Statement &ItemQ);
    void LoadValues(db::Statement &ValQ);
    void SetItemParams(db::Statement &Q, const TKep *Image, const QString &UserId) const;
    std::optional<QDateTime> readIdo(db::Statement &IdoQ) const;
    void lockUnchangedRow(db::Statement &IdoQ, const QDateTime &loadedIdo) const;
    static bool definitionExists(db::Statement &TulajdonsagQ, const TTulajdonsagErtek &ertek);
    void refuseStalePartners(db::Statement &PartnerTipusQ) const;
};

// Day numbers with the time of day as fraction, counted from 30 December 1899.
double DateTimeToDays(const QDateTime &dt);
QDateTime DaysToDateTime(double days);
// A date, date and time, or time text in the locale's short formats.
std::optional<QDateTime> StrToDateTimeLocale(const QString &text);
// A number as text with up to 15 significant digits and the locale's decimal separator.
QString FloatToStrLocale(double value);
