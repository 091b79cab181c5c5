/*
 * Loads, shows, copies, saves and deletes each master data kind: positions (cost centres and
 * warehouses), groups, types, rates, TTulajdonsag definitions and partners. Every list loads
 * through loadRows, which skips ids already listed, stamps each row with its FIDO time and appends
 * the new rows in collated name order. Every save goes through saveItem: after an optional
 * question, an item with id 0 is inserted and its id and stamp are read back by name, while a
 * stored one is updated by id, first checked against its loaded stamp when a stamp statement is
 * given, so a row someone else changed or deleted raises EStaleRowError and is not overwritten.
 * The in-use and type-change checks count referring rows through statements the caller supplies
 * and raise EInUseError naming every use.
 */
#include "core/masterdataobjects.h"

#include "core/keszlet.h"
#include "platform/clock.h"
#include "platform/collation.h"
#include "platform/database.h"
#include "platform/dialogservice.h"

#include <QSet>

#include <functional>
#include <optional>
#include <typeinfo>

namespace {

const QString kRangeCheck = QStringLiteral("Range check error");

// Maps a stored code to its display name; a code outside the list raises ERangeError instead of
// reading past the end.
QString nameFrom(const QStringList &names, int code)
{
    if (code < 0 || code >= names.size())
        throw ERangeError(kRangeCheck);
    return names.at(code);
}

// The value of a code column; null reads as 0, a value outside 0..max ends the load.
quint8 codeField(const db::Statement &table, const QString &field, int max)
{
    const db::Field &f = table.field(field);
    if (f.isNull())
        return 0;
    const qint32 value = f.asInteger();
    // Each load passes the last index of its name list as max (1, 2, 4 and 2), so every loaded
    // code has a name in nameFrom; a 3 in a partner's FTIPUS, for example, stops the load here.
    if (value < 0 || value > max)
        throw ERangeError(kRangeCheck);
    return quint8(value);
}

QString textField(const db::Statement &table, const QString &field)
{
    return table.field(field).asString();
}

// Asks a yes/no question with Yes as the default; only an explicit No counts as a refusal, and any
// other result of the dialog service confirms.
bool confirmed(const QString &caption, const QString &text)
{
    dialogs::MessageRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = dialogs::Icon::Question;
    request.buttons = dialogs::Yes | dialogs::No;
    request.defaultButton = dialogs::Yes;
    request.escapeButton = dialogs::No;   // Escape must never save
    return dialogs::service().message(request) != dialogs::No;
}

// Closes the statement however the caller's work ends.
using ClosingGuard = db::StatementCloser;

// The row's time stamp as a statement returns it; invalid for null.
QDateTime idoOf(const db::Statement &q)
{
    const db::Field &f = q.field(QStringLiteral("FIDO"));
    // A null stamp becomes an invalid QDateTime, which sameIdo treats as equal to another invalid
    // one.
    return f.isNull() ? QDateTime() : f.asDateTime();
}

bool sameIdo(const QDateTime &a, const QDateTime &b)
{
    // Two stamps match when both are null (invalid), or both are set and equal; a null stamp
    // against a set one never matches.
    return a.isValid() == b.isValid() && (!a.isValid() || a == b);
}

// Takes the stamp as the server stored it after an update, so the item holds exactly what the next
// LockUnchangedRow compares against; a missing row gives an invalid stamp.
QDateTime rereadIdo(const TMasterDataItem &item, db::Statement &idoQ)
{
    idoQ.close();
    idoQ.param(QStringLiteral("AZONOSITO")).setAsInteger(item.IntId());
    idoQ.open();
    ClosingGuard guard(idoQ);
    return idoQ.eof() ? QDateTime() : idoOf(idoQ);
}

using ParamFill = std::function<void(db::Statement &)>;

// The save of every kind: ask, insert and read the new id back by name, or
// ask and update by id (over the row as loaded, when idoQ is given). Returns
// true when a row was written.
bool saveItem(TMasterDataItem &item, db::Statement &insQ, db::Statement &updQ, db::Statement &azonQ, bool silent,
              const QString &userId, db::Statement *idoQ, const ParamFill &fillParams, const ParamFill &fillLookup,
              const ParamFill &fillUpdateParams = {})
{
    // Silent saves skip the question; a refused question returns false before anything is written.
    if (!silent && !ConfirmSave(item))
        return false;
    int rows = 0;
    // One clock reading is sent as the stamp, whether the row is inserted or updated.
    const QDateTime now = appclock::now();
    // Id 0 marks an item never stored, so it is inserted; any other id is updated in place.
    if (item.IntId() == 0) {
        insQ.close();
        fillParams(insQ);
        insQ.param(QStringLiteral("USERID")).setAsString(userId);
        insQ.param(QStringLiteral("IDO")).setAsDateTime(now);
        rows = insQ.execute();

        // The insert gives no id back: the row is found again by the lookup parameters (the name,
        // and for TTipus the group too), and the first row returned supplies the id and stamp.
        azonQ.close();
        fillLookup(azonQ);
        azonQ.open();
        ClosingGuard guard(azonQ);
        if (azonQ.eof())
            throw ECoreError(QStringLiteral("Hibás mentés: tétel nincs az adatbázisban!"));
        const db::Field &id = azonQ.field(QStringLiteral("FAZONOSITO"));
        // A null id column leaves the item's Id as it was.
        if (!id.isNull())
            item.Id = QString::number(id.asInteger());
        item.Ido = idoOf(azonQ);
    } else {
        // With a stamp statement the update goes ahead only over the row as it was loaded:
        // LockUnchangedRow throws EStaleRowError when the row is gone or its stamp differs, and
        // nothing is written.
        if (idoQ)
            LockUnchangedRow(item, *idoQ);
        updQ.close();
        updQ.param(QStringLiteral("AZONOSITO")).setAsInteger(item.IntId());
        (fillUpdateParams ? fillUpdateParams : fillParams)(updQ);
        updQ.param(QStringLiteral("USERID")).setAsString(userId);
        updQ.param(QStringLiteral("IDO")).setAsDateTime(now);
        rows = updQ.execute();
        // Only an update that touched a row takes a new stamp: re-read from the server when a
        // stamp statement exists, otherwise the clock time that was sent.
        if (rows > 0)
            item.Ido = idoQ ? rereadIdo(item, *idoQ) : now;
    }
    return rows > 0;
}

// Executes the caller's delete statement for the item's id; the affected row count is not checked,
// so a row that is already gone raises no error.
void deleteById(const TIntID &item, db::Statement &query)
{
    query.close();
    query.param(QStringLiteral("AZONOSITO")).setAsInteger(item.IntId());
    query.execute();
}

// The first column of the first row of a count statement whose parameter name is set.
int countRows(db::Statement &q, const QString &param, const QVariant &value)
{
    q.close();
    // A string value, such as the position prefix "0007", is bound as text and anything else as an
    // integer; an empty result counts as 0 uses.
    if (value.typeId() == QMetaType::QString)
        q.param(param).setAsString(value.toString());
    else
        q.param(param).setAsInteger(value.toInt());
    q.open();
    ClosingGuard guard(q);
    return q.eof() ? 0 : q.field(0).asInteger();
}

[[noreturn]] void throwInUse(const QString &name, const QStringList &uses)
{
    throw EInUseError(QStringLiteral("A(z) \"%1\" nem törölhető, mert használatban van: %2.")
                          .arg(name, uses.join(QStringLiteral(", "))));
}

// The same uses as a delete names, refusing a change of the type.
[[noreturn]] void throwTypeInUse(const QString &name, const QStringList &uses)
{
    throw EInUseError(QStringLiteral("A(z) \"%1\" típusa nem változtatható meg, mert használatban van: %2.")
                          .arg(name, uses.join(QStringLiteral(", "))));
}

// The stored type of the item's row; nullopt when the row is gone.
std::optional<int> storedTipus(const TIntID &item, db::Statement &tipusQ)
{
    tipusQ.close();
    tipusQ.param(QStringLiteral("AZONOSITO")).setAsInteger(item.IntId());
    tipusQ.open();
    ClosingGuard guard(tipusQ);
    if (tipusQ.eof())
        return std::nullopt;
    // A null stored type reads as 0, the same as a null code column does at load.
    return tipusQ.field(0).isNull() ? 0 : tipusQ.field(0).asInteger();
}

using RowReader = std::function<std::shared_ptr<TIntID>(const db::Statement &)>;

// Reads every row; a row whose id is already a key of the list is passed over.
// The reader may return nullptr to skip a row. The rows read are appended in
// Hungarian name order (the server's ORDER BY compares bytes); when a row ends
// the load with an error, the rows read before it are still appended.
void loadRows(TIntIDList &list, db::Statement &table, const RowReader &read)
{
    QSet<QString> keys;   // the list's keys, so that a large table loads in linear time
    for (int i = 0; i < list.Count(); ++i)
        keys.insert(list.Key(i));
    std::vector<std::shared_ptr<TIntID>> rows;
    // Sorts only the rows of this load and appends them after the list's existing items, which
    // keep their places.
    const auto append = [&list, &rows] {
        collation::sortBy(rows.begin(), rows.end(), [](const std::shared_ptr<TIntID> &item) { return item->Name; });
        for (const auto &item : rows)
            list.AddItem(item);
    };
    table.close();
    table.open();
    ClosingGuard guard(table);
    try {
        for (; !table.eof(); table.next()) {
            std::shared_ptr<TIntID> item = read(table);
            if (!item)
                continue;
            // Each accepted id joins keys, so duplicates within one load are skipped too: with id
            // 3 already listed and rows 3, 5, 5 read, only one item 5 is added.
            const QString key = QString::number(item->IntId());
            if (keys.contains(key))
                continue;
            // Only master data items carry a stamp; other TIntID rows are appended without one.
            if (auto *stamped = dynamic_cast<TMasterDataItem *>(item.get()))
                stamped->Ido = idoOf(table);
            rows.push_back(std::move(item));
            keys.insert(key);
        }
    } catch (...) {
        append();
        throw;
    }
    append();
}

// Appends, in list order, every item whose Tipus equals tipus exactly.
template <class List> void fillComboByType(const List &list, IdCombo &combo, quint8 tipus)
{
    // The match is exact: a TAltKtgh whose Tipus is some code other than the one requested never
    // appears, even though TipusNev shows it under the first name.
    for (int i = 0; i < list.Count(); ++i)
        if (const auto item = list.Items(i); item && item->Tipus == tipus)
            combo.addItem(item->Name, item);
}

int idField(const db::Statement &table)
{
    return table.field(QStringLiteral("FAZONOSITO")).asInteger();
}

QString nameField(const db::Statement &table)
{
    return table.field(QStringLiteral("FNEV")).asString();
}

} // namespace

// Compares the stamp found now (nullopt: the row is gone) with the one loaded (nullopt: none).
// When both are nullopt the check passes; a gone row reports a deletion; a missing loaded stamp or
// any difference reports a modification. Both messages tell the user that the list reloads.
void CheckRowUnchanged(const std::optional<QDateTime> &stored, const std::optional<QDateTime> &loaded)
{
    if (!stored && !loaded)
        return;
    if (!stored)
        throw EStaleRowError(QStringLiteral("Ezt a tételt időközben valaki más törölte, ezért nem menthető. "
                                            "A lista újratöltődik."));
    if (!loaded || !sameIdo(*stored, *loaded))
        throw EStaleRowError(QStringLiteral("Ezt a tételt időközben valaki más módosította, ezért a változtatás "
                                            "nem lett mentve. A lista újratöltődik; szerkessze újra a friss adatokon."));
}

void LockUnchangedRow(const TMasterDataItem &item, db::Statement &idoQ)
{
    // Runs the stamp statement for this id and checks its result against the item's loaded stamp.
    // The loaded QDateTime always arrives here as a set optional, so a gone row always raises the
    // deletion message.
    idoQ.close();
    idoQ.param(QStringLiteral("AZONOSITO")).setAsInteger(item.IntId());
    idoQ.open();
    ClosingGuard guard(idoQ);
    CheckRowUnchanged(idoQ.eof() ? std::nullopt : std::optional<QDateTime>(idoOf(idoQ)), item.Ido);
}

void LockRow(const TIntID &item, db::Statement &idoQ)
{
    // Runs the stamp statement for the item's id and closes it at once; nothing it returns is
    // read.
    idoQ.close();
    idoQ.param(QStringLiteral("AZONOSITO")).setAsInteger(item.IntId());
    idoQ.open();
    idoQ.close();
}

const QStringList &KtghTipusNevek()
{
    // The index is the stored type code; TipusNev and KindProblem pick the second name only for
    // khRaktar.
    static const QStringList names{QStringLiteral("Költséghely"), QStringLiteral("Raktár")};
    return names;
}

const QStringList &CsoportFunkcioNevek()
{
    // Three names, codes 0 to 2: the range the group load accepts for FFUNKCIO.
    static const QStringList names{QStringLiteral("Raktári tétel"), QStringLiteral("Tevékenység"),
                                   QStringLiteral("Egység / gyüjtő")};
    return names;
}

const QStringList &TulajdonsagTipusNevek()
{
    // Five names, codes 0 to 4, matching the maximum that TTulajdonsagList checks at load.
    static const QStringList names{QStringLiteral("Üres"), QStringLiteral("Szöveg"), QStringLiteral("Egész szám"),
                                   QStringLiteral("Valós szám"), QStringLiteral("Dátum/Idő")};
    return names;
}

const QStringList &PartnerTipusNevek()
{
    // Codes 0 to 2; the partner load accepts the same range.
    static const QStringList names{QStringLiteral("Mindkettő"), QStringLiteral("Szállító"), QStringLiteral("Vevő")};
    return names;
}

QString FormatRate(double value)
{
    // Formats with two decimals, trims the padding of %8.2f and swaps the point for the locale's
    // decimal point: 27 becomes "27.00", then "27,00" under a locale with a comma.
    QString text = QString::asprintf("%8.2f", value).trimmed();
    return text.replace(QLatin1Char('.'), applocale::locale().decimalPoint());
}

// ---------------------------------------------------------------------------
// TMasterDataItem

bool ConfirmSave(const TMasterDataItem &item)
{
    // Id 0 asks whether to save a new item; any other id asks whether to overwrite the stored one,
    // quoting the name.
    if (item.IntId() == 0)
        return confirmed(QStringLiteral("Ment"), QStringLiteral("Menti a következőt: ") + item.Name);
    return confirmed(QStringLiteral("Frissít"),
                     QStringLiteral("Felülírja az eredetit erre \"") + item.Name + QStringLiteral("\"?"));
}

void TMasterDataItem::AssignTo(TAbstractId &dest) const
{
    // Copies the stamp with the base fields, so a copy that is edited and then saved is still
    // checked against the row it was loaded from.
    TIntID::AssignTo(dest);
    if (auto *d = dynamic_cast<TMasterDataItem *>(&dest))
        d->Ido = Ido;
}

// ---------------------------------------------------------------------------
// TAltKtgh

TAltKtgh::TAltKtgh(quint8 Tipus, int IntId, QString Name, bool Deleted)
    : TMasterDataItem(IntId, std::move(Name), Deleted), Tipus(Tipus)
{
}

QString TAltKtgh::TipusNev() const
{
    // Any code other than khRaktar shows under the first name; unlike nameFrom, no code raises an
    // error here.
    return KtghTipusNevek().at(Tipus == khRaktar ? 1 : 0);
}

void TAltKtgh::ShowInGrid(IdGrid &grid, int ARow, int ACol)
{
    TMasterDataItem::ShowInGrid(grid, ARow, ACol);
    // The grid is made wide enough for the last column written before any cell is set.
    EnsureGridCell(grid, ACol + 1, ARow);
    grid.setCell(ACol + 1, ARow, TipusNev());
}

void TAltKtgh::AssignTo(TAbstractId &dest) const
{
    TMasterDataItem::AssignTo(dest);
    if (auto *d = dynamic_cast<TAltKtgh *>(&dest))
        d->Tipus = Tipus;
}

bool TAltKtgh::SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent,
                        const QString &UserId, db::Statement *IdoQ)
{
    // Inserts and updates both write the name and the type; a new row is found again by name
    // alone.
    return saveItem(
        *this, InsQ, UpdQ, AzonQ, Silent, UserId, IdoQ,
        [this](db::Statement &q) {
            q.param(QStringLiteral("NEV")).setAsString(Name);
            q.param(QStringLiteral("TIPUS")).setAsInteger(Tipus);
        },
        [this](db::Statement &q) { q.param(QStringLiteral("NEV")).setAsString(Name); });
}

void TAltKtgh::DeleteFromDB(db::Statement &Query)
{
    deleteById(*this, Query);
}

QString TAltKtgh::PositionCodePrefix() const
{
    // The stock and movement counts match positions by this prefix: id 7 gives "0007", while ids
    // of five or more digits stay whole, so 12345 gives "12345".
    return QString::number(IntId()).rightJustified(4, QLatin1Char('0'));
}

void TAltKtgh::CheckNotInUse(db::Statement &KeszletQ, db::Statement &MozgasQ, db::Statement &BeallitQ) const
{
    // Any counted use refuses the delete, with one message naming every use.
    if (const QStringList uses = Uses(KeszletQ, MozgasQ, BeallitQ); !uses.isEmpty())
        throwInUse(Name, uses);
}

void TAltKtgh::CheckTypeChange(db::Statement &TipusQ, db::Statement &KeszletQ, db::Statement &MozgasQ,
                               db::Statement &BeallitQ) const
{
    // A new item has no stored type to change from.
    if (IntId() == 0)
        return;
    const std::optional<int> stored = storedTipus(*this, TipusQ);
    // A row that is already gone, or whose type is unchanged, needs no check.
    if (!stored || *stored == Tipus)
        return;
    // Only the uses that the new type would break are checked.
    if (const QStringList uses = Uses(KeszletQ, MozgasQ, BeallitQ, Tipus); !uses.isEmpty())
        throwTypeInUse(Name, uses);
}

QStringList TAltKtgh::Uses(db::Statement &KeszletQ, db::Statement &MozgasQ, db::Statement &BeallitQ) const
{
    return Uses(KeszletQ, MozgasQ, BeallitQ, std::nullopt);
}

// Becoming a cost centre breaks the uses of a warehouse (its stock and its
// movements, the default warehouse); becoming a warehouse breaks only the
// default cost centre.
QStringList TAltKtgh::Uses(db::Statement &KeszletQ, db::Statement &MozgasQ, db::Statement &BeallitQ,
                           std::optional<quint8> newTipus) const
{
    // Worked cases: nullopt (a delete) checks both groups; a change to khRaktar checks only the
    // default cost centre; a change to any other type checks stock, movements and the default
    // warehouse.
    const bool warehouseUses = !newTipus || *newTipus != khRaktar;
    const bool costCentreUses = !newTipus || *newTipus == khRaktar;
    QStringList uses;
    const QString prefix = PositionCodePrefix();
    if (warehouseUses) {
        if (const int n = countRows(KeszletQ, QStringLiteral("KTGHKOD"), prefix); n > 0)
            uses << QStringLiteral("%1 készletsor").arg(n);
        if (const int n = countRows(MozgasQ, QStringLiteral("KTGHKOD"), prefix); n > 0)
            uses << QStringLiteral("%1 anyagmozgás").arg(n);
    }
    // Every settings row is scanned; each whose default warehouse or default cost centre is this
    // id adds one use, and null columns never match.
    BeallitQ.close();
    BeallitQ.open();
    {
        ClosingGuard guard(BeallitQ);
        for (; !BeallitQ.eof(); BeallitQ.next()) {
            if (warehouseUses && !BeallitQ.field(QStringLiteral("FDEFRAKTAR")).isNull()
                && BeallitQ.field(QStringLiteral("FDEFRAKTAR")).asInteger() == IntId())
                uses << QStringLiteral("a beállítások alapértelmezett raktára");
            if (costCentreUses && !BeallitQ.field(QStringLiteral("FDEFKTGH")).isNull()
                && BeallitQ.field(QStringLiteral("FDEFKTGH")).asInteger() == IntId())
                uses << QStringLiteral("a beállítások alapértelmezett költséghelye");
        }
    }
    return uses;
}

QString TAltKtgh::KindProblem(db::Statement &TipusQ, quint8 Kind) const
{
    // Reports as a message rather than an exception that the position was deleted, or turned into
    // the other kind, since it was loaded; an empty string means it is still usable as Kind.
    const std::optional<int> stored = storedTipus(*this, TipusQ);
    if (!stored)
        return QStringLiteral("A(z) \"%1\" költséghelyet vagy raktárat időközben valaki más törölte.").arg(Name);
    const auto kindName = [](int tipus) { return KtghTipusNevek().at(tipus == khRaktar ? 1 : 0).toLower(); };
    // Only warehouse against not-warehouse counts; the message names the expected kind first and
    // then the stored one, both in lower case.
    if ((*stored == khRaktar) != (Kind == khRaktar))
        return QStringLiteral("A(z) \"%1\" típusát időközben valaki más megváltoztatta: már nem %2, hanem %3.")
            .arg(Name, kindName(Kind), kindName(*stored));
    return {};
}

// ---------------------------------------------------------------------------
// TCsoport

TCsoport::TCsoport(int IntId, QString Name, quint8 Funkcio, QString Leiras, bool Deleted)
    : TMasterDataItem(IntId, std::move(Name), Deleted), Funkcio(Funkcio), Leiras(std::move(Leiras))
{
}

QString TCsoport::FunkcioNev() const
{
    // Throws ERangeError for a Funkcio outside 0 to 2.
    return nameFrom(CsoportFunkcioNevek(), Funkcio);
}

void TCsoport::ShowInGrid(IdGrid &grid, int ARow, int ACol)
{
    TMasterDataItem::ShowInGrid(grid, ARow, ACol);
    EnsureGridCell(grid, ACol + 2, ARow);
    grid.setCell(ACol + 1, ARow, Leiras);
    grid.setCell(ACol + 2, ARow, FunkcioNev());
    // The description column is set to width 300 on every call.
    grid.setColWidth(ACol + 1, 300);
}

void TCsoport::AssignTo(TAbstractId &dest) const
{
    TMasterDataItem::AssignTo(dest);
    if (auto *d = dynamic_cast<TCsoport *>(&dest)) {
        d->Funkcio = Funkcio;
        d->Leiras = Leiras;
    }
}

bool TCsoport::SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent,
                        const QString &UserId, db::Statement *IdoQ)
{
    return saveItem(
        *this, InsQ, UpdQ, AzonQ, Silent, UserId, IdoQ,
        [this](db::Statement &q) {
            q.param(QStringLiteral("NEV")).setAsString(Name);
            q.param(QStringLiteral("LEIRAS")).setAsString(Leiras);
            q.param(QStringLiteral("FUNKCIO")).setAsInteger(Funkcio);
        },
        [this](db::Statement &q) { q.param(QStringLiteral("NEV")).setAsString(Name); });
}

void TCsoport::DeleteFromDB(db::Statement &Query)
{
    deleteById(*this, Query);
}

// ---------------------------------------------------------------------------
// TTipus

TTipus::TTipus(int IntId, QString Name, const TAbstractIdPtr &Csoport, QString Leiras, bool Deleted)
    : TMasterDataItem(IntId, std::move(Name), Deleted), Leiras(std::move(Leiras))
{
    // A null group leaves the type with no group.
    if (Csoport)
        SetCsoport(Csoport);
}

void TTipus::SetCsoport(const TAbstractIdPtr &value)
{
    if (!value) {
        m_csoport.reset();
        return;
    }
    // The check is on the exact dynamic type, so a subclass of TCsoport is refused as well; after
    // a refusal the previous group stays.
    if (typeid(*value) != typeid(TCsoport))
        throw ECoreError(QStringLiteral("Invalid class type!"));
    m_csoport = std::static_pointer_cast<TCsoport>(value);
}

void TTipus::ShowInGrid(IdGrid &grid, int ARow, int ACol)
{
    TMasterDataItem::ShowInGrid(grid, ARow, ACol);
    EnsureGridCell(grid, ACol + 2, ARow);
    if (m_csoport)
        grid.setCell(ACol + 1, ARow, m_csoport->Name);
    grid.setCell(ACol + 2, ARow, Leiras);
}

void TTipus::AssignTo(TAbstractId &dest) const
{
    TMasterDataItem::AssignTo(dest);
    if (auto *d = dynamic_cast<TTipus *>(&dest)) {
        d->Leiras = Leiras;
        // The shared pointer is copied, so the source and the copy point at one and the same
        // TCsoport.
        d->m_csoport = m_csoport;
    }
}

bool TTipus::SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent,
                      const QString &UserId, db::Statement *IdoQ)
{
    // A type cannot be saved without a group; this throws before the question is asked.
    if (!m_csoport)
        throw ECoreError(QStringLiteral("A típushoz nincs csoport megadva!"));
    const int csoport = m_csoport->IntId();
    return saveItem(
        *this, InsQ, UpdQ, AzonQ, Silent, UserId, IdoQ,
        [this, csoport](db::Statement &q) {
            q.param(QStringLiteral("NEV")).setAsString(Name);
            q.param(QStringLiteral("CSOPORT")).setAsInteger(csoport);
            q.param(QStringLiteral("LEIRAS")).setAsString(Leiras);
        },
        [this, csoport](db::Statement &q) {
            // A new type is found again by its name and group together.
            q.param(QStringLiteral("NEV")).setAsString(Name);
            q.param(QStringLiteral("CSOPORT")).setAsInteger(csoport);
        });
}

void TTipus::DeleteFromDB(db::Statement &Query)
{
    deleteById(*this, Query);
}

// ---------------------------------------------------------------------------
// TAfaTipus

TAfaTipus::TAfaTipus(int IntId, QString Name, double Afa, bool Deleted)
    : TMasterDataItem(IntId, std::move(Name), Deleted), Afa(Afa)
{
}

void TAfaTipus::ShowInGrid(IdGrid &grid, int ARow, int ACol)
{
    TMasterDataItem::ShowInGrid(grid, ARow, ACol);
    EnsureGridCell(grid, ACol + 1, ARow);
    grid.setCell(ACol + 1, ARow, FormatRate(Afa));
}

void TAfaTipus::AssignTo(TAbstractId &dest) const
{
    TMasterDataItem::AssignTo(dest);
    if (auto *d = dynamic_cast<TAfaTipus *>(&dest))
        d->Afa = Afa;
}

bool TAfaTipus::SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent,
                         const QString &UserId, db::Statement *IdoQ)
{
    return saveItem(
        *this, InsQ, UpdQ, AzonQ, Silent, UserId, IdoQ,
        [this](db::Statement &q) {
            q.param(QStringLiteral("NEV")).setAsString(Name);
            // The rate is bound as a float; the load reads it back through FromSingle.
            q.param(QStringLiteral("AFA")).setAsFloat(Afa);
        },
        [this](db::Statement &q) { q.param(QStringLiteral("NEV")).setAsString(Name); });
}

void TAfaTipus::DeleteFromDB(db::Statement &Query)
{
    deleteById(*this, Query);
}

// ---------------------------------------------------------------------------
// TTulajdonsag

TTulajdonsag::TTulajdonsag(int IntId, QString Name, quint8 Tipus, QString Leiras, bool Deleted)
    : TMasterDataItem(IntId, std::move(Name), Deleted), Leiras(std::move(Leiras)), m_tipus(Tipus)
{
}

void TTulajdonsag::SetTipus(quint8 value)
{
    // The type can be set only while it is still ttUres; later calls are ignored, so once a type
    // is chosen it stays.
    if (m_tipus == ttUres)
        m_tipus = value;
}

QString TTulajdonsag::TipusNev() const
{
    return nameFrom(TulajdonsagTipusNevek(), m_tipus);
}

void TTulajdonsag::ShowInGrid(IdGrid &grid, int ARow, int ACol)
{
    TMasterDataItem::ShowInGrid(grid, ARow, ACol);
    EnsureGridCell(grid, ACol + 2, ARow);
    grid.setCell(ACol + 1, ARow, TipusNev());
    grid.setCell(ACol + 2, ARow, Leiras);
}

void TTulajdonsag::AssignTo(TAbstractId &dest) const
{
    TMasterDataItem::AssignTo(dest);
    if (auto *d = dynamic_cast<TTulajdonsag *>(&dest)) {
        d->Leiras = Leiras;
        d->m_tipus = m_tipus;
    }
}

bool TTulajdonsag::SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent,
                            const QString &UserId, db::Statement *IdoQ)
{
    // A new definition is stored under its trimmed name and found again by it;
    // an update writes the name as it is.
    return saveItem(
        *this, InsQ, UpdQ, AzonQ, Silent, UserId, IdoQ,
        [this](db::Statement &q) {
            q.param(QStringLiteral("NEV")).setAsString(TrimText(Name));
            q.param(QStringLiteral("LEIRAS")).setAsString(TrimText(Leiras));
            q.param(QStringLiteral("TIPUS")).setAsInteger(m_tipus);
        },
        [this](db::Statement &q) { q.param(QStringLiteral("NEV")).setAsString(TrimText(Name)); },
        [this](db::Statement &q) {
            q.param(QStringLiteral("NEV")).setAsString(Name);
            q.param(QStringLiteral("LEIRAS")).setAsString(TrimText(Leiras));
            q.param(QStringLiteral("TIPUS")).setAsInteger(m_tipus);
        });
}

void TTulajdonsag::DeleteFromDB(db::Statement &Query, db::Statement &ValuesQuery)
{
    // The values statement runs for this id before the definition's own delete.
    ValuesQuery.close();
    ValuesQuery.param(QStringLiteral("TULAJDONSAG")).setAsInteger(IntId());
    ValuesQuery.execute();
    deleteById(*this, Query);
}

// ---------------------------------------------------------------------------
// TPartner

TPartner::TPartner(int IntId, QString Name, quint8 Tipus, QString Orszag, QString Irsz, QString Telepules,
                   QString Utca, QString Telefon, QString Fax, QString Email, QString Adoszam, QString Bankszla,
                   QString Kartyaszam, double Kedvezmeny, bool Deleted)
    : TMasterDataItem(IntId, std::move(Name), Deleted),
      Tipus(Tipus),
      Orszag(std::move(Orszag)),
      Irsz(std::move(Irsz)),
      Telepules(std::move(Telepules)),
      Utca(std::move(Utca)),
      Telefon(std::move(Telefon)),
      Fax(std::move(Fax)),
      Email(std::move(Email)),
      Adoszam(std::move(Adoszam)),
      Bankszla(std::move(Bankszla)),
      Kartyaszam(std::move(Kartyaszam)),
      Kedvezmeny(Kedvezmeny)
{
}

QString TPartner::TipusNev() const
{
    return nameFrom(PartnerTipusNevek(), Tipus);
}

void TPartner::ShowInGrid(IdGrid &grid, int ARow, int ACol)
{
    TMasterDataItem::ShowInGrid(grid, ARow, ACol);
    // Twelve cells after the name, in this order; EnsureGridCell above covers the last one, at
    // ACol + 12.
    const QStringList cells{TipusNev(), Telepules, Irsz,     Orszag,     Utca,
                            Telefon,    Fax,       Email,    Adoszam,    Bankszla,
                            Kartyaszam, FormatRate(Kedvezmeny)};
    EnsureGridCell(grid, ACol + int(cells.size()), ARow);
    for (int i = 0; i < cells.size(); ++i)
        grid.setCell(ACol + 1 + i, ARow, cells.at(i));
}

void TPartner::AssignTo(TAbstractId &dest) const
{
    TMasterDataItem::AssignTo(dest);
    if (auto *d = dynamic_cast<TPartner *>(&dest)) {
        d->Tipus = Tipus;
        d->Orszag = Orszag;
        d->Irsz = Irsz;
        d->Telepules = Telepules;
        d->Utca = Utca;
        d->Telefon = Telefon;
        d->Fax = Fax;
        d->Email = Email;
        d->Adoszam = Adoszam;
        d->Bankszla = Bankszla;
        d->Kartyaszam = Kartyaszam;
        d->Kedvezmeny = Kedvezmeny;
    }
}

bool TPartner::SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, bool Silent,
                        const QString &UserId, db::Statement *IdoQ)
{
    return saveItem(
        *this, InsQ, UpdQ, AzonQ, Silent, UserId, IdoQ,
        [this](db::Statement &q) {
            q.param(QStringLiteral("NEV")).setAsString(Name);
            q.param(QStringLiteral("TIPUS")).setAsInteger(Tipus);
            q.param(QStringLiteral("ORSZAG")).setAsString(Orszag);
            q.param(QStringLiteral("IRSZ")).setAsString(Irsz);
            q.param(QStringLiteral("TELEPULES")).setAsString(Telepules);
            q.param(QStringLiteral("UTCA")).setAsString(Utca);
            q.param(QStringLiteral("TELEFON")).setAsString(Telefon);
            q.param(QStringLiteral("FAX")).setAsString(Fax);
            q.param(QStringLiteral("EMAIL")).setAsString(Email);
            q.param(QStringLiteral("BANKSZLA")).setAsString(Bankszla);
            q.param(QStringLiteral("ADOSZAM")).setAsString(Adoszam);
            q.param(QStringLiteral("KARTYASZAM")).setAsString(Kartyaszam);
            q.param(QStringLiteral("KEDVEZMENY")).setAsFloat(Kedvezmeny);
        },
        [this](db::Statement &q) { q.param(QStringLiteral("NEV")).setAsString(Name); });
}

void TPartner::DeleteFromDB(db::Statement &Query)
{
    deleteById(*this, Query);
}

void TPartner::CheckTypeChange(db::Statement &TipusQ, db::Statement &TorzsQ) const
{
    // Only a stored item being changed to ptVevo is checked; the change is refused while TorzsQ
    // still counts items that refer to this partner.
    if (IntId() == 0 || Tipus != ptVevo)
        return;
    const std::optional<int> stored = storedTipus(*this, TipusQ);
    if (!stored || *stored == ptVevo)
        return;
    if (const int n = countRows(TorzsQ, QStringLiteral("AZONOSITO"), IntId()); n > 0)
        throwTypeInUse(Name, {QStringLiteral("%1 törzstétel szállítóként vagy gyártóként").arg(n)});
}

QString TPartner::SupplierProblem(db::Statement &TipusQ) const
{
    // Returns why the partner can no longer be chosen as a supplier or maker: it was deleted, or
    // it is now stored as ptVevo. An empty string means it is usable.
    const std::optional<int> stored = storedTipus(*this, TipusQ);
    if (!stored)
        return QStringLiteral("A(z) \"%1\" partnert időközben valaki más törölte.").arg(Name);
    if (*stored == ptVevo)
        return QStringLiteral("A(z) \"%1\" partnert időközben valaki más vevővé változtatta, ezért nem lehet "
                              "beszállító vagy gyártó.")
            .arg(Name);
    return {};
}

void TPartner::CheckNotInUse(db::Statement &MozgasQ, db::Statement &TorzsQ) const
{
    QStringList uses;
    // Both counts are gathered first, so one message lists the movements and the items together.
    if (const int n = countRows(MozgasQ, QStringLiteral("AZONOSITO"), IntId()); n > 0)
        uses << QStringLiteral("%1 anyagmozgás").arg(n);
    if (const int n = countRows(TorzsQ, QStringLiteral("AZONOSITO"), IntId()); n > 0)
        uses << QStringLiteral("%1 törzstétel szállítóként vagy gyártóként").arg(n);
    if (!uses.isEmpty())
        throwInUse(Name, uses);
}

// ---------------------------------------------------------------------------
// Lists

void TAltKtghList::LoadFromDB(db::Statement &Table)
{
    loadRows(*this, Table, [](const db::Statement &t) {
        // An FTIPUS above 1 ends the load with ERangeError; a null one reads as 0.
        const quint8 tipus = codeField(t, QStringLiteral("FTIPUS"), 1);
        return std::make_shared<TAltKtgh>(tipus, idField(t), nameField(t), false);
    });
}

void TAltKtghList::FillComboByType(IdCombo &combo, quint8 Tipus) const
{
    fillComboByType(*this, combo, Tipus);
}

void TCsoportList::LoadFromDB(db::Statement &Table)
{
    loadRows(*this, Table, [](const db::Statement &t) {
        const quint8 funkcio = codeField(t, QStringLiteral("FFUNKCIO"), 2);
        return std::make_shared<TCsoport>(idField(t), nameField(t), funkcio, textField(t, QStringLiteral("FLEIRAS")),
                                          false);
    });
}

void TTipusList::LoadFromDB(const TCsoportList &CsoportList, db::Statement &Table)
{
    loadRows(*this, Table, [&CsoportList](const db::Statement &t) -> std::shared_ptr<TIntID> {
        // A type whose group is not in CsoportList is left out of the list, so types appear only
        // once their groups are loaded.
        const int csoportId = t.field(QStringLiteral("FCSOPORT")).asInteger();
        const QString leiras = textField(t, QStringLiteral("FLEIRAS"));
        const TAbstractIdPtr csoport = CsoportList.FindById(QString::number(csoportId));
        if (!csoport)
            return nullptr;
        return std::make_shared<TTipus>(idField(t), nameField(t), csoport, leiras, false);
    });
}

void TTipusList::FillComboByCsoport(IdCombo &combo, const TCsoport &Csoport) const
{
    const int id = Csoport.IntId();
    for (int i = 0; i < Count(); ++i) {
        const auto item = Items(i);
        // The match is by id, so a TCsoport from another list finds the same types.
        if (item && item->Csoport() && item->Csoport()->IntId() == id)
            combo.addItem(item->Name, item);
    }
}

void TAfaTipusokList::LoadFromDB(db::Statement &Table)
{
    loadRows(*this, Table, [](const db::Statement &t) {
        // FAFA is read back as the decimal the single-precision column holds, so 0.1 stays 0.1.
        return std::make_shared<TAfaTipus>(idField(t), nameField(t),
                                           FromSingle(t.field(QStringLiteral("FAFA")).asFloat()), false);
    });
}

void TTulajdonsagList::LoadFromDB(db::Statement &Table)
{
    loadRows(*this, Table, [](const db::Statement &t) {
        const quint8 tipus = codeField(t, QStringLiteral("FTIPUS"), 4);
        return std::make_shared<TTulajdonsag>(idField(t), nameField(t), tipus,
                                              textField(t, QStringLiteral("FLEIRAS")), false);
    });
}

void TPartnerList::LoadFromDB(db::Statement &Table)
{
    loadRows(*this, Table, [](const db::Statement &t) {
        // Partner types 0 to 2 are accepted; a 3 stops the load, and the rows read before it are
        // kept.
        const quint8 tipus = codeField(t, QStringLiteral("FTIPUS"), 2);
        return std::make_shared<TPartner>(
            idField(t), nameField(t), tipus, textField(t, QStringLiteral("FORSZAG")),
            textField(t, QStringLiteral("FIRSZ")), textField(t, QStringLiteral("FTELEPULES")),
            textField(t, QStringLiteral("FUTCA")), textField(t, QStringLiteral("FTELEFON")),
            textField(t, QStringLiteral("FFAX")), textField(t, QStringLiteral("FEMAIL")),
            textField(t, QStringLiteral("FADOSZAM")), textField(t, QStringLiteral("FBANKSZLA")),
            textField(t, QStringLiteral("FKARTYASZAM")),
            FromSingle(t.field(QStringLiteral("FKEDVEZMENY")).asFloat()), false);
    });
}

void TPartnerList::FillComboByType(IdCombo &combo, quint8 Tipus) const
{
    fillComboByType(*this, combo, Tipus);
}
