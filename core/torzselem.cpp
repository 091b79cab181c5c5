/*
 * Provides the master-item side of the stock data, plus a few locale-aware conversions it needs.
 * Date-times are kept as a double counting days from 1899-12-30. Typed property values
 * (TTulajdonsagErtek) hold both a text and a number form, and each is saved by looking up its row
 * and then inserting or updating it. TTorzsElem loads its row through caller-prepared statements,
 * resolving foreign keys through the lookup lists given at construction. It saves the row, then
 * re-checks the partners, then saves each property value, and finally re-reads the time stamp.
 * When a TTorzsSaveCheck is passed, stale rows or choices are refused by throwing.
 */
#include "core/torzselem.h"

#include "core/coreerrors.h"
#include "core/dialoghelpers.h"
#include "core/gyujtoszabaly.h"
#include "core/keszlet.h"
#include "core/mennyiseg.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dialogservice.h"

#include <cmath>

namespace {

// Marks a value with no content. SetValue stores it for ttUres, GetValueText turns it into an
// empty text, and LoadValues skips stored rows that carry it, so an existing value in memory is
// kept.
const QString kNull = QStringLiteral("#NULL#");

// Uses the first character of the locale's decimal point, falling back to '.' when the locale
// gives an empty one.
QChar decimalSeparator()
{
    const QString sep = applocale::locale().decimalPoint();
    return sep.isEmpty() ? QLatin1Char('.') : sep.at(0);
}

// Parses with the locale separator and throws EConvertError instead of returning a default.
// Callers therefore get no value at all for bad text.
double toNumber(const QString &text)
{
    const auto value = TryStrToFloat(text, decimalSeparator());
    if (!value)
        throw EConvertError(QStringLiteral("'%1' nem érvényes szám").arg(text));
    return *value;
}

using applocale::longTimeFormat;

// A critical box whose only button is Ok, so the user cannot cancel anything here.
void showPictureError(const QString &message)
{
    dialogs::service().message({QStringLiteral("Figyelem"), message, dialogs::Icon::Critical, dialogs::Ok,
                                dialogs::Ok, dialogs::Ok});
}

// Only an explicit No counts as refusal: any other result of the dialog is taken as consent.
bool confirm(const QString &caption, const QString &text)
{
    return dialogs::service().message({caption, text, dialogs::Icon::Question, dialogs::Yes | dialogs::No,
                                       dialogs::Yes, dialogs::No}) != dialogs::No;
}

// A missing list or a NULL field gives nullptr. Otherwise the integer key is used as its decimal
// text, e.g. field value 42 looks up "42".
template <class T> std::shared_ptr<T> lookUp(const TMasterDataList<T> *list, const db::Field &field)
{
    if (!list || field.isNull())
        return nullptr;
    return list->FindItem(QString::number(field.asInteger()));
}

} // namespace

// ---------------------------------------------------------------------------

double DateTimeToDays(const QDateTime &dt)
{
    // Day zero is 1899-12-30 and the fraction is the part of the day. For example, 1900-01-01
    // 12:00 gives 2 days plus 0.5, so 2.5.
    static const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(dt.date());
    return double(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime DaysToDateTime(double days)
{
    static const QDate epoch(1899, 12, 30);
    // The floor keeps the fraction non-negative for values before day zero. For example, -0.25
    // gives whole -1 and 0.75 of a day (64800000 ms), which is 1899-12-29 18:00.
    const double whole = std::floor(days);
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    return QDateTime(epoch.addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

// Tries the short date with each time format first, then the date alone at midnight, then the time
// alone. A time alone is placed on day zero, so DateTimeToDays gives a value below 1.0, which
// GetValueText shows as a bare time.
std::optional<QDateTime> StrToDateTimeLocale(const QString &text)
{
    const QLocale loc = applocale::locale();
    const QString t = text.trimmed();
    const QString shortDate = loc.dateFormat(QLocale::ShortFormat);
    const QStringList timeFormats{loc.timeFormat(QLocale::ShortFormat), longTimeFormat(),
                                  QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")};
    for (const QString &tf : timeFormats) {
        const QDateTime dt = loc.toDateTime(t, shortDate + QLatin1Char(' ') + tf);
        if (dt.isValid())
            return dt;
    }
    const QDate d = loc.toDate(t, shortDate);
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    for (const QString &tf : timeFormats) {
        const QTime tm = loc.toTime(t, tf);
        if (tm.isValid())
            return QDateTime(QDate(1899, 12, 30), tm);
    }
    return std::nullopt;
}

// Uses 15 significant digits in 'g' form, then swaps '.' for the locale separator. For example,
// 1234.5 becomes "1234,5" under a comma locale.
QString FloatToStrLocale(double value)
{
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), decimalSeparator());
    return text;
}

// ---------------------------------------------------------------------------

TTulajdonsagErtek::TTulajdonsagErtek(int IntId, QString Name, TTorzsElem *Owner_,
                                     std::shared_ptr<TTulajdonsag> Tulajdonsag_, bool Deleted_)
    : TIntID(IntId, std::move(Name), Deleted_), Owner(Owner_), Tulajdonsag(std::move(Tulajdonsag_))
{
}

// The number and date cases parse before assigning, so a thrown EConvertError leaves StrValue and
// DblValue as they were. An unknown type changes nothing. StrValue keeps the text exactly as
// given.
void TTulajdonsagErtek::SetValue(const QString &S, quint8 Tipus)
{
    switch (Tipus) {
    case ttUres:
        StrValue = kNull;
        DblValue = 0;
        break;
    case ttSzoveg:
        StrValue = S;
        DblValue = 0;
        break;
    case ttEgeszSzam:
    case ttValosSzam: {
        const double d = toNumber(S);
        StrValue = S;
        DblValue = d;
        break;
    }
    case ttDatumIdo: {
        const auto dt = StrToDateTimeLocale(S);
        if (!dt)
            throw EConvertError(QStringLiteral("'%1' nem érvényes dátum és idő").arg(S));
        StrValue = S;
        DblValue = DateTimeToDays(*dt);
        break;
    }
    default:
        break;
    }
}

// The type comes from Tulajdonsag, not from the type last passed to SetValue. A value with no
// property, or one holding kNull, reads as empty.
QString TTulajdonsagErtek::GetValueText() const
{
    if (StrValue == kNull || !Tulajdonsag)
        return QString();
    const QLocale loc = applocale::locale();
    QString text;
    switch (Tulajdonsag->Tipus()) {
    case ttUres:
        text = kNull;
        break;
    case ttSzoveg:
        text = StrValue;
        break;
    case ttEgeszSzam:
        // Whole numbers are shown from DblValue rounded to the nearest integer, not from StrValue.
        text = QString::number(qint64(std::nearbyint(DblValue)));
        break;
    case ttValosSzam:
        text = FormatRate(DblValue);
        break;
    case ttDatumIdo: {
        const QDateTime dt = DaysToDateTime(DblValue);
        // A value below one day is a time alone. Otherwise the date is shown, with the time added
        // only when it is not midnight.
        if (DblValue < 1.0) {
            text = loc.toString(dt.time(), longTimeFormat());
        } else {
            text = loc.toString(dt.date(), QLocale::ShortFormat);
            if (dt.time() != QTime(0, 0))
                text += QLatin1Char(' ') + loc.toString(dt.time(), longTimeFormat());
        }
        break;
    }
    default:
        break;
    }
    return text.trimmed();
}

// Finds the value's row by item code and property. If there is none, it inserts and then looks
// again to learn the new key; otherwise it updates that key. Id is set to the key's decimal text,
// and the result tells whether the executed statement touched any row.
bool TTulajdonsagErtek::SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ,
                                 const QString &UserId)
{
    const QString raktKod = Owner->Id;
    const int tulajdonsagId = Tulajdonsag->IntId();
    auto findRow = [&]() -> std::optional<int> {
        AzonQ.close();
        AzonQ.param(QStringLiteral("RAKTKOD")).setAsString(raktKod);
        AzonQ.param(QStringLiteral("TULAJDONSAG")).setAsInteger(tulajdonsagId);
        // The key is converted to an int in the return expression, before the closer shuts AzonQ
        // when the lambda ends.
        engine::StatementCloser closer(AzonQ);
        AzonQ.open();
        if (AzonQ.eof())
            return std::nullopt;
        const db::Field &key = AzonQ.field(QStringLiteral("FAZONOSITO"));
        // A row whose key is NULL falls back to this value's own IntId.
        return key.isNull() ? std::optional<int>(IntId()) : std::optional<int>(key.asInteger());
    };
    auto setValues = [&](db::Statement &Q) {
        Q.param(QStringLiteral("RAKTKOD")).setAsString(raktKod);
        Q.param(QStringLiteral("TULAJDONSAG")).setAsInteger(tulajdonsagId);
        Q.param(QStringLiteral("STRING")).setAsString(StrValue);
        Q.param(QStringLiteral("DOUBLE")).setAsFloat(DblValue);
        Q.param(QStringLiteral("USERID")).setAsString(UserId);
        Q.param(QStringLiteral("IDO")).setAsDateTime(appclock::now());
    };

    const auto existing = findRow();
    if (!existing) {
        setValues(InsQ);
        const int rows = InsQ.execute();
        // The insert does not report the new key, so the same lookup is run again. Not finding the
        // row afterwards is an error.
        const auto inserted = findRow();
        if (!inserted)
            throw ECoreError(QStringLiteral("Hibás mentés: tétel nincs az adatbázisban!"));
        Id = QString::number(*inserted);
        return rows > 0;
    }
    Id = QString::number(*existing);
    setValues(UpdQ);
    UpdQ.param(QStringLiteral("AZONOSITO")).setAsInteger(*existing);
    return UpdQ.execute() > 0;
}

// A linear search that returns the first value for the property and skips empty slots and values
// without a property.
std::shared_ptr<TTulajdonsagErtek> TTulajdonsagErtekList::FindByTulajdonsag(int tulajdonsagId) const
{
    for (int i = 0; i < Count(); ++i) {
        auto value = Items(i);
        if (value && value->Tulajdonsag && value->Tulajdonsag->IntId() == tulajdonsagId)
            return value;
    }
    return nullptr;
}

std::shared_ptr<TTorzsElem> TTorzsElemList::Items(int index) const
{
    return ItemAs<TTorzsElem>(index);
}

// ---------------------------------------------------------------------------

TTorzsElem::TTorzsElem(const QString &RaktKod, const TPartnerList *PartnerList_, const TCsoportList *CsoportList_,
                       const TTipusList *TipusList_, const TAfaTipusokList *AfaTipusokList_,
                       const TTulajdonsagList *TulajdonsagList_)
    : TAbstractStreamItem(RaktKod, QString(), false),
      PartnerList(PartnerList_),
      CsoportList(CsoportList_),
      TipusList(TipusList_),
      AfaTipusokList(AfaTipusokList_),
      TulajdonsagList(TulajdonsagList_)
{
}

TTorzsElem::~TTorzsElem() = default;

std::shared_ptr<TTorzsElem> TTorzsElem::CreateFull(
    const QString &RaktKod, const QString &RendKod, const QString &Name, const TPartnerList *PartnerList,
    const TCsoportList *CsoportList, const TTipusList *TipusList, const TAfaTipusokList *AfaTipusokList,
    const TTulajdonsagList *TulajdonsagList, std::shared_ptr<TPartner> Beszallito, std::shared_ptr<TPartner> Gyarto,
    std::shared_ptr<TTipus> CsopTip, std::shared_ptr<TAfaTipus> AfaTipus, double DefBeszar, double DefEladar,
    double MinKeszlet, double BeszIdo, const QString &Egyseg, const QString &ITJ, const QString &Leiras,
    bool Deleted)
{
    // The remaining fields are filled after construction because the constructor sets only the
    // code and the lookup lists.
    auto item = std::make_shared<TTorzsElem>(RaktKod, PartnerList, CsoportList, TipusList, AfaTipusokList,
                                             TulajdonsagList);
    item->Name = Name;
    item->RendKod = RendKod;
    item->Beszallito = std::move(Beszallito);
    item->Gyarto = std::move(Gyarto);
    item->CsopTip = std::move(CsopTip);
    item->AfaTipus = std::move(AfaTipus);
    item->DefBeszar = DefBeszar;
    item->DefEladar = DefEladar;
    item->MinKeszlet = MinKeszlet;
    item->BeszIdo = BeszIdo;
    item->Egyseg = Egyseg;
    item->ITJ = ITJ;
    item->Leiras = Leiras;
    item->Deleted = Deleted;
    return item;
}

// An item without a type, or whose type has no group, counts as cfRaktariTetel.
quint8 TTorzsElem::CsoportFunkcio() const
{
    if (!CsopTip || !CsopTip->Csoport())
        return cfRaktariTetel;
    return CsopTip->Csoport()->Funkcio;
}

// References resolve through the lists held since construction. A missing list or a NULL id leaves
// the reference null, which SetItemParams later refuses. A NULL FIDO becomes an invalid QDateTime,
// which lockUnchangedRow compares by validity.
void TTorzsElem::LoadRow(const db::Statement &Q)
{
    RendKod = Q.field(QStringLiteral("FRENDKOD")).asString();
    Name = Q.field(QStringLiteral("FNEV")).asString();
    Beszallito = lookUp(PartnerList, Q.field(QStringLiteral("FBESZALLITO")));
    Gyarto = lookUp(PartnerList, Q.field(QStringLiteral("FGYARTO")));
    CsopTip = lookUp(TipusList, Q.field(QStringLiteral("FCSOPTIP")));
    AfaTipus = lookUp(AfaTipusokList, Q.field(QStringLiteral("FAFATIPUS")));
    DefBeszar = FromSingle(Q.field(QStringLiteral("FDEFBESZAR")).asFloat());
    DefEladar = FromSingle(Q.field(QStringLiteral("FDEFELADAR")).asFloat());
    MinKeszlet = FromSingle(Q.field(QStringLiteral("FMINKESZLET")).asFloat());
    BeszIdo = FromSingle(Q.field(QStringLiteral("FBESZIDO")).asFloat());
    Egyseg = Q.field(QStringLiteral("FEGYSEG")).asString();
    ITJ = Q.field(QStringLiteral("FITJ")).asString();
    Leiras = Q.field(QStringLiteral("FLEIRAS")).asString();
    const db::Field &ido = Q.field(QStringLiteral("FIDO"));
    Ido = ido.isNull() ? QDateTime() : ido.asDateTime();
}

// Reuses the value already held for a property, or creates one with IntId equal to the current
// count. Rows whose property is not in TulajdonsagList are skipped, as are rows holding kNull.
void TTorzsElem::LoadValues(db::Statement &ValQ)
{
    ValQ.close();
    ValQ.param(QStringLiteral("RAKTKOD")).setAsString(Id);
    engine::StatementCloser closer(ValQ);
    for (ValQ.open(); !ValQ.eof(); ValQ.next()) {
        const QString str = ValQ.field(QStringLiteral("FSTRING")).asString();
        if (str == kNull)
            continue;
        const int tulajdonsagId = ValQ.field(QStringLiteral("FTULAJDONSAG")).asInteger();
        auto value = Ertekek.FindByTulajdonsag(tulajdonsagId);
        if (!value) {
            auto tulajdonsag = TulajdonsagList ? TulajdonsagList->FindItem(QString::number(tulajdonsagId)) : nullptr;
            if (!tulajdonsag)
                continue;
            value = std::make_shared<TTulajdonsagErtek>(Ertekek.Count(), QStringLiteral("ertek"), this,
                                                        tulajdonsag, false);
            Ertekek.AddItem(std::static_pointer_cast<TIntID>(value));
        }
        const double dbl = ValQ.field(QStringLiteral("FDOUBLE")).asFloat();
        switch (value->Tulajdonsag->Tipus()) {
        case ttUres:
            value->SetValue(QString(), ttUres);
            break;
        case ttSzoveg:
            value->SetValue(str, ttSzoveg);
            break;
        case ttEgeszSzam:
            value->SetValue(QString::number(qint64(std::nearbyint(dbl))), ttEgeszSzam);
            break;
        case ttValosSzam:
        // Both go through the number path. The stored double is formatted with the locale
        // separator and parsed back by SetValue, so DblValue gets the number again and
        // GetValueText formats it by the property's type.
        case ttDatumIdo:
            value->SetValue(FloatToStrLocale(FromSingle(dbl)), ttValosSzam);
            break;
        default:
            break;
        }
    }
}

// The inner scope closes ItemQ before LoadValues runs. No row gives false before any field is
// changed.
bool TTorzsElem::LoadFromDB(db::Statement &ItemQ, db::Statement &ValQ, TKep *Image)
{
    ItemQ.close();
    ItemQ.param(QStringLiteral("RAKTKOD")).setAsString(Id);
    {
        engine::StatementCloser closer(ItemQ);
        ItemQ.open();
        if (ItemQ.eof())
            return false;
        LoadRow(ItemQ);
        if (Image)
            LoadImage(ItemQ.field(QStringLiteral("FIMAGE")), *Image);
    }
    LoadValues(ValQ);
    return true;
}

// Looks the item up by order code and supplier, and takes Id from the found row so that LoadValues
// reads that item's values.
bool TTorzsElem::LoadByRendKod(const QString &RendKod_, int BeszallitoId, db::Statement &ItemQ,
                               db::Statement &ValQ, TKep *Image)
{
    ItemQ.close();
    ItemQ.param(QStringLiteral("RENDKOD")).setAsString(RendKod_);
    ItemQ.param(QStringLiteral("BESZALLITO")).setAsInteger(BeszallitoId);
    {
        engine::StatementCloser closer(ItemQ);
        ItemQ.open();
        if (ItemQ.eof())
            return false;
        Id = ItemQ.field(QStringLiteral("FRAKTKOD")).asString();
        LoadRow(ItemQ);
        if (Image)
            LoadImage(ItemQ.field(QStringLiteral("FIMAGE")), *Image);
    }
    LoadValues(ValQ);
    return true;
}

// All four references are checked before any parameter is set, so a refused item leaves Q
// untouched.
void TTorzsElem::SetItemParams(db::Statement &Q, const TKep *Image, const QString &UserId) const
{
    if (!Beszallito || !Gyarto || !CsopTip || !AfaTipus)
        throw ECoreError(QStringLiteral("A tétel mentéséhez a beszállító, a gyártó, a típus és az ÁFA-kulcs "
                                        "megadása kötelező!"));
    Q.param(QStringLiteral("NEV")).setAsString(Name);
    Q.param(QStringLiteral("RAKTKOD")).setAsString(Id);
    Q.param(QStringLiteral("RENDKOD")).setAsString(RendKod);
    Q.param(QStringLiteral("BESZALLITO")).setAsInteger(Beszallito->IntId());
    Q.param(QStringLiteral("GYARTO")).setAsInteger(Gyarto->IntId());
    Q.param(QStringLiteral("CSOPTIP")).setAsInteger(CsopTip->IntId());
    Q.param(QStringLiteral("AFATIPUS")).setAsInteger(AfaTipus->IntId());
    Q.param(QStringLiteral("DEFBESZAR")).setAsFloat(DefBeszar);
    Q.param(QStringLiteral("DEFELADAR")).setAsFloat(DefEladar);
    Q.param(QStringLiteral("MINKESZLET")).setAsFloat(MinKeszlet);
    Q.param(QStringLiteral("BESZIDO")).setAsFloat(BeszIdo);
    Q.param(QStringLiteral("EGYSEG")).setAsString(Egyseg);
    Q.param(QStringLiteral("ITJ")).setAsString(ITJ);
    Q.param(QStringLiteral("LEIRAS")).setAsString(Leiras);
    Q.param(QStringLiteral("USERID")).setAsString(UserId);
    Q.param(QStringLiteral("IDO")).setAsDateTime(appclock::now());
    SaveImageToParam(Q.param(QStringLiteral("IMAGE")), Image);
}

namespace {

const QString kDeletedMeanwhile = QStringLiteral(
    "Ezt a törzstételt időközben valaki más törölte, ezért nem menthető (nem kerül újra az adatbázisba).");
const QString kChangedMeanwhile = QStringLiteral(
    "Ezt a törzstételt időközben valaki más módosította, ezért a változtatás nem lett mentve. A tétel "
    "újratöltődik; szerkessze újra a friss adatokon.");

} // namespace

// The row's time stamp read through qTorzsIdo (which locks the row); nullopt when the row is gone.
std::optional<QDateTime> TTorzsElem::readIdo(db::Statement &IdoQ) const
{
    IdoQ.close();
    IdoQ.param(QStringLiteral("RAKTKOD")).setAsString(Id);
    engine::StatementCloser closer(IdoQ);
    IdoQ.open();
    if (IdoQ.eof())
        return std::nullopt;
    const db::Field &f = IdoQ.field(QStringLiteral("FIDO"));
    // A NULL stamp gives an invalid QDateTime, which is kept apart from nullopt, the case where
    // the row is gone.
    return f.isNull() ? QDateTime() : f.asDateTime();
}

// Locks the row; EStaleRowError when it is gone or carries another time stamp than loadedIdo.
void TTorzsElem::lockUnchangedRow(db::Statement &IdoQ, const QDateTime &loadedIdo) const
{
    const std::optional<QDateTime> ido = readIdo(IdoQ);
    if (!ido)
        throw EStaleRowError(kDeletedMeanwhile);
    // Two invalid stamps count as unchanged; a valid stamp against an invalid one counts as
    // changed.
    if (ido->isValid() != loadedIdo.isValid() || (ido->isValid() && *ido != loadedIdo))
        throw EStaleRowError(kChangedMeanwhile);
}

// True only when the query returns a row whose first column is above zero.
bool TTorzsElem::definitionExists(db::Statement &TulajdonsagQ, const TTulajdonsagErtek &ertek)
{
    TulajdonsagQ.close();
    TulajdonsagQ.param(QStringLiteral("AZONOSITO")).setAsInteger(ertek.Tulajdonsag->IntId());
    engine::StatementCloser closer(TulajdonsagQ);
    TulajdonsagQ.open();
    return !TulajdonsagQ.eof() && TulajdonsagQ.field(0).asInteger() > 0;
}

// The supplier and the manufacturer as they stand now: another user may have
// deleted one or made it a customer since the window offered it.
void TTorzsElem::refuseStalePartners(db::Statement &PartnerTipusQ) const
{
    // The labels go into the message. Null partners are skipped, and the first problem found
    // throws.
    const std::pair<const char *, const TPartner *> partners[] = {{"Beszállító", Beszallito.get()},
                                                                   {"Gyártó", Gyarto.get()}};
    for (const auto &[field, partner] : partners)
        if (partner)
            if (const QString problem = partner->SupplierProblem(PartnerTipusQ); !problem.isEmpty())
                throw EStaleChoiceError(QStringLiteral("A(z) „%1” mező: %2 A törzstétel nem lett mentve; a "
                                                       "partnerek listája újratöltődik.")
                                            .arg(QString::fromUtf8(field), problem));
}

bool TTorzsElem::ExistsInDB(db::Statement &AzonQ) const
{
    AzonQ.close();
    AzonQ.param(QStringLiteral("RAKTKOD")).setAsString(Id);
    engine::StatementCloser closer(AzonQ);
    AzonQ.open();
    return !AzonQ.eof();
}

// An existing code asks whether to overwrite it; a new one asks whether to save it under its name.
bool TTorzsElem::AskSave(bool exists) const
{
    return exists ? confirm(QStringLiteral("Frissít"), QStringLiteral("A raktári kód már létezik! Felülírja?"))
                  : confirm(QStringLiteral("Ment"), QStringLiteral("Menti a következőt: ") + Name);
}

// Without a Check nothing is compared and only the dialog guards the write. The return reflects
// the item row alone, not the property values.
bool TTorzsElem::SaveToDB(db::Statement &InsQ, db::Statement &UpdQ, db::Statement &AzonQ, db::Statement &ValInsQ,
                          db::Statement &ValUpdQ, db::Statement &ValAzonQ, bool Silent, const TKep *Image,
                          const QString &UserId, TTorzsSaveCheck *Check)
{
    const bool exists = ExistsInDB(AzonQ);
    const bool loaded = Check && Check->LoadedIdo.has_value();
    // A row that was loaded, or was said to exist, must still exist. A row said to be new must not
    // have appeared meanwhile. When AskedExists equals neither true nor false, only the loaded
    // stamp applies.
    if ((loaded || (Check && Check->AskedExists == true)) && !exists)
        throw EStaleRowError(kDeletedMeanwhile);
    if (Check && Check->AskedExists == false && exists)
        throw EStaleRowError(kChangedMeanwhile);
    // The checks above run before the dialog, so the user is not asked about a save that would be
    // refused.
    if (!Silent && !AskSave(exists))
        return false;
    int rows = 0;
    if (!exists) {
        SetItemParams(InsQ, Image, UserId);
        rows = InsQ.execute();
    } else {
        // The stamp is compared only on update, and only when both a loaded stamp and IdoQ are
        // given.
        if (loaded && Check->IdoQ)
            lockUnchangedRow(*Check->IdoQ, *Check->LoadedIdo);
        SetItemParams(UpdQ, Image, UserId);
        rows = UpdQ.execute();
    }
    // Read after the row is written: a partner's guarded retype committed
    // before this write is seen, one begun after it waits for this save (see
    // core/useguard.h).
    if (Check && Check->PartnerTipusQ)
        refuseStalePartners(*Check->PartnerTipusQ);
    for (int i = 0; i < Ertekek.Count(); ++i) {
        const auto ertek = Ertekek.Items(i);
        // A property removed meanwhile is skipped and its name collected in Skipped. The remaining
        // values are still saved.
        if (Check && Check->TulajdonsagQ && ertek->Tulajdonsag && !definitionExists(*Check->TulajdonsagQ, *ertek)) {
            Check->Skipped << ertek->Tulajdonsag->Name;
            continue;
        }
        ertek->SaveToDB(ValInsQ, ValUpdQ, ValAzonQ, UserId);
    }
    // Re-read so the next save compares against the stamp this save left. A row that has vanished
    // leaves an invalid stamp.
    if (Check && Check->IdoQ)
        Ido = readIdo(*Check->IdoQ).value_or(QDateTime());
    return rows > 0;
}

// Component links and property values are deleted before the item row. The count returned is that
// of the item delete.
int TTorzsElem::DeleteFromDB(db::Statement &ItemQ, db::Statement &ValQ, db::Statement &GyujtoQ)
{
    GyujtoQ.param(QStringLiteral("GYUJTOKOD")).setAsString(Id);
    GyujtoQ.execute();
    ValQ.param(QStringLiteral("RAKTKOD")).setAsString(Id);
    ValQ.execute();
    ItemQ.param(QStringLiteral("RAKTKOD")).setAsString(Id);
    return ItemQ.execute();
}

// Only a cfEgysegGyujto item takes components, a component may not be one itself, and the quantity
// must pass ElemMennyisegHiba. Any failure throws before the insert.
void TTorzsElem::AddGyujtoElem(db::Statement &InsQ, const TTorzsElem &Elem, double Mennyiseg) const
{
    if (CsoportFunkcio() != cfEgysegGyujto)
        throw ECoreError(gyujto::NemGyujtoText(Id));
    if (Elem.CsoportFunkcio() == cfEgysegGyujto)
        throw ECoreError(gyujto::GyujtoElemText(Elem.Name));
    if (const QString problem = mennyiseg::ElemMennyisegHiba(Mennyiseg); !problem.isEmpty())
        throw ECoreError(problem);
    InsQ.param(QStringLiteral("Gyujtokod")).setAsString(Id);
    InsQ.param(QStringLiteral("Tetelkod")).setAsString(Elem.Id);
    InsQ.param(QStringLiteral("Mennyiseg")).setAsFloat(Mennyiseg);
    InsQ.execute();
}

// Each link row yields a new item sharing this item's lookup lists, loaded with its values but no
// image, and given the link's quantity.
void TTorzsElem::LoadGyujto(db::Statement &GyujtoQ, db::Statement &ItemQ, db::Statement &ValQ)
{
    GyujtoQ.close();
    GyujtoQ.param(QStringLiteral("RAKTKOD")).setAsString(Id);
    engine::StatementCloser closer(GyujtoQ);
    for (GyujtoQ.open(); !GyujtoQ.eof(); GyujtoQ.next()) {
        auto component = std::make_shared<TTorzsElem>(GyujtoQ.field(QStringLiteral("FTETELKOD")).asString(),
                                                      PartnerList, CsoportList, TipusList, AfaTipusokList,
                                                      TulajdonsagList);
        // ItemQ and ValQ are reopened for each component while GyujtoQ stays open. The first
        // unknown code shows a warning and stops, keeping the components added so far.
        if (!component->LoadFromDB(ItemQ, ValQ)) {
            ShowWarning(QStringLiteral("Nem létező raktári kód!"));
            return;
        }
        component->Mennyiseg = FromSingle(GyujtoQ.field(QStringLiteral("FMENNYISEG")).asFloat());
        Gyujto.AddItem(component);
    }
}

// Clearing first means a NULL field or a failed read leaves the image empty. Decompression errors
// and unreadable bytes are both shown to the user rather than thrown.
void TTorzsElem::LoadImage(const db::Field &ImageField, TKep &Image)
{
    Image.clear();
    if (ImageField.isNull())
        return;
    QByteArray bytes;
    try {
        bytes = DecompressStream(ImageField.asBlob());
    } catch (const ECoreError &e) {
        showPictureError(e.message());
        return;
    }
    if (!Image.loadFromData(bytes))
        showPictureError(QStringLiteral("A tárolt kép nem olvasható be!"));
}

// A missing or empty image clears the parameter; otherwise the image's file bytes are stored
// compressed.
void TTorzsElem::SaveImageToParam(db::Param &Param, const TKep *Image)
{
    if (!Image || Image->isEmpty()) {
        Param.clear();
        return;
    }
    Param.setAsBlob(CompressStream(Image->fileBytes()));
}
