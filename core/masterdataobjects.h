#pragma once

// The master data: cost centres and warehouses, item groups, types inside a
// group, VAT keys, item-property definitions and partners. Each kind is an item
// with an integer id and a list that loads every row of its table. Items save
// themselves through the insert / update / look-up statements handed to them
// (asking "Ment" or "Frissít" first) and delete themselves through the delete
// statement; the callers own the transaction.
//
// SaveToDB's IdoQ, when given, is the kind's "SELECT FIDO ... WITH LOCK" by id:
// an update then first locks its row and goes on only when the row's time stamp
// is still the one the item was loaded with; otherwise EStaleRowError, nothing
// written. After a save the item holds the row's new time stamp.

#include "core/idlist.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Statement;
}

// Value sets (held in a byte).
enum TKtghTipus : quint8 { khKoltseghely = 0, khRaktar = 1 };
enum TCsoportFunkcio : quint8 { cfRaktariTetel = 0, cfTevekenyseg = 1, cfEgysegGyujto = 2 };
enum TTulajdonsagTipus : quint8 { ttUres = 0, ttSzoveg = 1, ttEgeszSzam = 2, ttValosSzam = 3, ttDatumIdo = 4 };
enum TPartnerTipus : quint8 { ptMindketto = 0, ptSzallito = 1, ptVevo = 2 };

// Display texts of the value sets, indexed by code.
const QStringList &KtghTipusNevek();
const QStringList &CsoportFunkcioNevek();
const QStringList &TulajdonsagTipusNevek();
const QStringList &PartnerTipusNevek();

// A number as "%8.2f" trimmed, with the run-time decimal separator.
QString FormatRate(double value);

// A save that found its row changed or deleted by someone else since it was
// loaded; nothing has been written.
class EStaleRowError : public ECoreError {
public:
    using ECoreError::ECoreError;
};

// A save or a movement refused because a row the window offered as a choice
// (a place, a partner) was deleted or given another kind by someone else
// since the window loaded it; nothing has been written, and the window loads
// its lists again.
class EStaleChoiceError : public EStaleRowError {
public:
    using EStaleRowError::EStaleRowError;
};

// EStaleRowError, with the lists' message, when a row locked for a save is gone
// (stored: nullopt) or carries another time stamp than it was loaded with
// (loaded: nullopt when the window knew no such row, so any row is new to it).
void CheckRowUnchanged(const std::optional<QDateTime> &stored, const std::optional<QDateTime> &loaded);

// A delete refused because other data still uses the row; the message names
// what uses it. Nothing has been deleted.
class EInUseError : public ECoreError {
public:
    using ECoreError::ECoreError;
};

// Every master-data item: an integer id, a name and the time stamp (FIDO) of
// its row as it was loaded or last saved by this item. An update writes only
// over the row it was loaded from (see SaveToDB).
class TMasterDataItem : public TIntID {
public:
    using TIntID::TIntID;
    QString ClassName() const override { return QStringLiteral("TMasterDataItem"); }
    void AssignTo(TAbstractId &dest) const override;

    QDateTime Ido;   // invalid: the row has no time stamp (or the item is new)
};

// The question a save asks unless Silent: "Ment" for a new item, "Frissít"
// for a stored one. False when the user declined.
bool ConfirmSave(const TMasterDataItem &item);

// The first step of a guarded change (core/useguard.h): locks the item's row
// (idoQ: its "..Ido" statement, which selects the time stamp with a lock)
// until the transaction ends, so that the work relying on it meets the change
// from here on. LockUnchangedRow also refuses (EStaleRowError) a row gone or
// changed since the item was loaded; LockRow locks whatever is there.
void LockUnchangedRow(const TMasterDataItem &item, db::Statement &idoQ);
void LockRow(const TIntID &item, db::Statement &idoQ);

// ---------------------------------------------------------------------------

class TAltKtgh : public TMasterDataItem {
public:
    TAltKtgh(quint8 Tipus, int IntId, QString Name, bool Deleted = false);
    QString ClassName() const override { return QStringLiteral("TAltKtgh"); }

    quint8 Tipus;
    QString TipusNev() const;   // "Raktár" for 1, otherwise "Költséghely"

    void ShowInGrid(IdGrid &grid, int ARow, int ACol) override;
    void AssignTo(TAbstractId &dest) const override;
    bool SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent, const QString &UserId,
                  db::Statement *IdoQ = nullptr);
    virtual void DeleteFromDB(db::Statement &Query);
    // Refuses (EInUseError) while stock rows or movements lie at its positions
    // (KeszletQ, MozgasQ: counts by KTGHKOD) or the company settings name it as
    // default warehouse or cost centre (BeallitQ: FDEFRAKTAR, FDEFKTGH).
    void CheckNotInUse(db::Statement &KeszletQ, db::Statement &MozgasQ, db::Statement &BeallitQ) const;
    // Before an update: refuses (EInUseError) a type other than the stored one
    // (TipusQ: FTIPUS by AZONOSITO) while the change breaks a use: a
    // warehouse with stock or movements, or named as default warehouse,
    // becoming a cost centre (its stock would no longer be reached); a cost
    // centre named as default cost centre becoming a warehouse.
    void CheckTypeChange(db::Statement &TipusQ, db::Statement &KeszletQ, db::Statement &MozgasQ,
                         db::Statement &BeallitQ) const;
    // What uses the row, in the words of the refusals; empty when nothing does.
    // With newTipus: only the uses that a change to that type breaks.
    QStringList Uses(db::Statement &KeszletQ, db::Statement &MozgasQ, db::Statement &BeallitQ) const;
    QStringList Uses(db::Statement &KeszletQ, db::Statement &MozgasQ, db::Statement &BeallitQ,
                     std::optional<quint8> newTipus) const;
    // Why the place may not be used as a Kind (1 warehouse, 0 cost centre)
    // now: another user deleted it or changed its kind since it was loaded
    // (TipusQ: FTIPUS by AZONOSITO, read as it stands). Empty when it may.
    QString KindProblem(db::Statement &TipusQ, quint8 Kind) const;
    // The beginning of the position codes of this cost centre.
    QString PositionCodePrefix() const;
};

class TCsoport : public TMasterDataItem {
public:
    TCsoport(int IntId, QString Name, quint8 Funkcio, QString Leiras, bool Deleted = false);
    QString ClassName() const override { return QStringLiteral("TCsoport"); }

    quint8 Funkcio;
    QString Leiras;
    QString FunkcioNev() const;   // ERangeError outside the value set

    void ShowInGrid(IdGrid &grid, int ARow, int ACol) override;
    void AssignTo(TAbstractId &dest) const override;
    bool SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent, const QString &UserId,
                  db::Statement *IdoQ = nullptr);
    virtual void DeleteFromDB(db::Statement &Query);
};

class TTipus : public TMasterDataItem {
public:
    // A given group goes through SetCsoport (its class check applies).
    TTipus(int IntId, QString Name, const TAbstractIdPtr &Csoport, QString Leiras, bool Deleted = false);
    QString ClassName() const override { return QStringLiteral("TTipus"); }

    QString Leiras;
    const std::shared_ptr<TCsoport> &Csoport() const { return m_csoport; }
    // Accepts none or an object whose class is exactly TCsoport; anything else
    // raises "Invalid class type!" and leaves the group unchanged.
    void SetCsoport(const TAbstractIdPtr &value);

    void ShowInGrid(IdGrid &grid, int ARow, int ACol) override;
    void AssignTo(TAbstractId &dest) const override;
    bool SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent, const QString &UserId,
                  db::Statement *IdoQ = nullptr);
    virtual void DeleteFromDB(db::Statement &Query);

private:
    std::shared_ptr<TCsoport> m_csoport;
};

class TAfaTipus : public TMasterDataItem {
public:
    TAfaTipus(int IntId, QString Name, double Afa, bool Deleted = false);
    QString ClassName() const override { return QStringLiteral("TAfaTipus"); }

    double Afa;

    void ShowInGrid(IdGrid &grid, int ARow, int ACol) override;
    void AssignTo(TAbstractId &dest) const override;
    bool SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent, const QString &UserId,
                  db::Statement *IdoQ = nullptr);
    virtual void DeleteFromDB(db::Statement &Query);
};

class TTulajdonsag : public TMasterDataItem {
public:
    TTulajdonsag(int IntId, QString Name, quint8 Tipus, QString Leiras, bool Deleted = false);
    QString ClassName() const override { return QStringLiteral("TTulajdonsag"); }

    QString Leiras;
    quint8 Tipus() const { return m_tipus; }
    // Sets the value type only while it is still "Üres" (0).
    void SetTipus(quint8 value);
    QString TipusNev() const;   // ERangeError outside the value set

    void ShowInGrid(IdGrid &grid, int ARow, int ACol) override;
    void AssignTo(TAbstractId &dest) const override;
    bool SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent, const QString &UserId,
                  db::Statement *IdoQ = nullptr);
    // Removes every stored value of this property (ValuesQuery), then the definition (Query).
    virtual void DeleteFromDB(db::Statement &Query, db::Statement &ValuesQuery);

private:
    quint8 m_tipus;
};

class TPartner : public TMasterDataItem {
public:
    TPartner(int IntId, QString Name, quint8 Tipus, QString Orszag, QString Irsz, QString Telepules,
             QString Utca, QString Telefon, QString Fax, QString Email, QString Adoszam, QString Bankszla,
             QString Kartyaszam, double Kedvezmeny, bool Deleted = false);
    QString ClassName() const override { return QStringLiteral("TPartner"); }

    quint8 Tipus;
    QString Orszag, Irsz, Telepules, Utca, Telefon, Fax, Email, Adoszam, Bankszla, Kartyaszam;
    double Kedvezmeny;
    QString TipusNev() const;   // ERangeError outside the value set

    void ShowInGrid(IdGrid &grid, int ARow, int ACol) override;
    void AssignTo(TAbstractId &dest) const override;
    bool SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent, const QString &UserId,
                  db::Statement *IdoQ = nullptr);
    virtual void DeleteFromDB(db::Statement &Query);
    // Refuses (EInUseError) while movements name it as partner (MozgasQ) or
    // master items as supplier or manufacturer (TorzsQ); both count by AZONOSITO.
    void CheckNotInUse(db::Statement &MozgasQ, db::Statement &TorzsQ) const;
    // Before an update: refuses (EInUseError) a change from supplier or both
    // to customer (TipusQ: the stored FTIPUS) while master items name the
    // partner as supplier or manufacturer (TorzsQ, as above).
    void CheckTypeChange(db::Statement &TipusQ, db::Statement &TorzsQ) const;
    // Why the partner may not be named as supplier or manufacturer now:
    // another user deleted it or made it a customer (TipusQ: FTIPUS by
    // AZONOSITO, read as it stands). Empty when it may.
    QString SupplierProblem(db::Statement &TipusQ) const;
};

// ---------------------------------------------------------------------------
// Lists. LoadFromDB reads every row of the whole-table statement and adds the
// rows whose id is not in the list yet (existing entries are left as they are).

template <class T> class TMasterDataList : public TIntIDList {
public:
    std::shared_ptr<T> Items(int index) const { return ItemAs<T>(index); }
    std::shared_ptr<T> FindItem(const QString &id) const { return std::dynamic_pointer_cast<T>(FindById(id)); }
};

class TAltKtghList : public TMasterDataList<TAltKtgh> {
public:
    QString ClassName() const override { return QStringLiteral("TAltKtghList"); }
    virtual void LoadFromDB(db::Statement &Table);
    void FillComboByType(IdCombo &combo, quint8 Tipus) const;
};

class TCsoportList : public TMasterDataList<TCsoport> {
public:
    QString ClassName() const override { return QStringLiteral("TCsoportList"); }
    virtual void LoadFromDB(db::Statement &Table);
};

class TTipusList : public TMasterDataList<TTipus> {
public:
    QString ClassName() const override { return QStringLiteral("TTipusList"); }
    // A row whose group is not in CsoportList is skipped.
    virtual void LoadFromDB(const TCsoportList &CsoportList, db::Statement &Table);
    // Types whose group has the same id as Csoport.
    void FillComboByCsoport(IdCombo &combo, const TCsoport &Csoport) const;
};

class TAfaTipusokList : public TMasterDataList<TAfaTipus> {
public:
    QString ClassName() const override { return QStringLiteral("TAfaTipusokList"); }
    virtual void LoadFromDB(db::Statement &Table);
};

class TTulajdonsagList : public TMasterDataList<TTulajdonsag> {
public:
    QString ClassName() const override { return QStringLiteral("TTulajdonsagList"); }
    virtual void LoadFromDB(db::Statement &Table);
};

class TPartnerList : public TMasterDataList<TPartner> {
public:
    QString ClassName() const override { return QStringLiteral("TPartnerList"); }
    virtual void LoadFromDB(db::Statement &Table);
    void FillComboByType(IdCombo &combo, quint8 Tipus) const;
};
