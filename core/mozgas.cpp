#include "core/mozgas.h"

#include "core/conflictretry.h"
#include "core/coreerrors.h"
#include "core/gyujtoszabaly.h"
#include "core/masterdataobjects.h"
#include "core/mennyiseg.h"
#include "core/torzselem.h"
#include "core/useguard.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <algorithm>

namespace {

// What a movement refused for master data changed meanwhile adds.
const QString kStaleChoiceTail =
    QStringLiteral(" A raktári mozgás nem lett rögzítve; a lista újratöltődik, válasszon újra!");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QStringLiteral("\"!");
}

[[noreturn]] void fail(const QString &message)
{
    throw ECoreError(message);
}

// A collector's movement that failed on one of its components names it.
QString elemHiba(const TTorzsElem &gyujto, const TTorzsElem &elem, const QString &message)
{
    return QStringLiteral("A(z) \"%1\" gyüjtő \"%2\" eleme: %3").arg(gyujto.Id, elem.Id, message);
}

// Codes whose rows are written at the item's price: a collector's components
// then need their share of it.
bool usesPrice(quint8 code, bool flag)
{
    switch (code) {
    case rmkBeerkKonyveles:
    case rmkTobblet:
    case rmkNyito:
        return true;
    case rmkArazottKiadas:
    case rmkVisszavet:
        return !flag;
    default:
        return false;
    }
}

// What is wrong with the figure the item's DefBeszar carries for this code:
// a unit price, or for codes 3 and 5 the caller's unit value or (percentage)
// value decrease. Codes priced by their lots carry none.
QString figureProblem(quint8 code, double figure, bool percentage)
{
    switch (code) {
    case rmkBeerkezes:
    case rmkBeerkKonyveles:
    case rmkTobblet:
    case rmkNyito:
        return mennyiseg::EgysegarHiba(figure);
    case rmkArazottKiadas:
    case rmkVisszavet:
        return percentage ? mennyiseg::SzazalekHiba(figure) : mennyiseg::EgysegarHiba(figure);
    default:
        return QString();
    }
}


// Locks a recorded movement row until the transaction ends and tells whether
// it is posted already; fails with `goneMessage` when the row is gone.
bool lockRecordedRow(const engine::Statements &s, int azonosito, const QString &goneMessage)
{
    db::Statement &lock = *s.qAnyagMozgasAzonZarolt;
    lock.close();
    lock.param(QStringLiteral("AZONOSITO")).setAsInteger(azonosito);
    engine::StatementCloser closer(lock);
    lock.open();
    if (lock.eof())
        fail(goneMessage);
    return lock.field(QStringLiteral("FKONYVELVE")).asInteger() != 0;
}

} // namespace

TRaktariAnyagMozgasAbstract::~TRaktariAnyagMozgasAbstract() = default;

// ---------------------------------------------------------------------------
// Building

std::unique_ptr<TRaktariAnyagMozgasAkcio>
TRaktariAnyagMozgasAkcio::Create(quint8 MozgasKod, std::shared_ptr<TTorzsElem> Anyag, const TRaktariHely *HelyRol,
                                 const TRaktariHely *HelyRe, double Mennyiseg, std::shared_ptr<TPartner> Partner,
                                 const QDateTime &Datum, const QString &BizonylatSzam,
                                 const engine::Statements &statements)
{
    auto m = Build(MozgasKod, std::move(Anyag), HelyRol, HelyRe, Mennyiseg, std::move(Partner), Datum, BizonylatSzam,
                   statements);
    // Both stock rows are taken (created or locked) in one pass in the one
    // order of all stock rows, so that no two movements wait on each other.
    std::vector<TKeszletIgeny> wanted;
    if (HelyRol)
        wanted.push_back({HelyRol, m->Anyag.get()});
    if (HelyRe)
        wanted.push_back({HelyRe, m->Anyag.get(), true});
    auto rows = TakeStockRows(wanted, QString(), statements);
    if (HelyRol)
        m->KeszletRol = std::move(rows.front());
    if (HelyRe)
        m->KeszletRe = std::move(rows.back());
    return m;
}

std::unique_ptr<TRaktariAnyagMozgasAkcio>
TRaktariAnyagMozgasAkcio::Build(quint8 MozgasKod, std::shared_ptr<TTorzsElem> Anyag, const TRaktariHely *HelyRol,
                                const TRaktariHely *HelyRe, double Mennyiseg, std::shared_ptr<TPartner> Partner,
                                const QDateTime &Datum, const QString &BizonylatSzam,
                                const engine::Statements &statements)
{
    // Stock is kept in hundredths: what the stock rows gain and lose is
    // exactly what the movement rows carry.
    const double quantity = mennyiseg::Kerekit(Mennyiseg);
    if (const QString problem = mennyiseg::MennyisegHiba(quantity); !problem.isEmpty())
        fail(problem);
    if (!Anyag)
        fail(QStringLiteral("Üres \"Anyag\" objektum!"));
    if (Anyag->CsoportFunkcio() == cfTevekenyseg)
        fail(QStringLiteral("Mozgás a speciális tevékenységeknél nem értelmezhető"));
    if (Anyag->CsoportFunkcio() == cfEgysegGyujto)
        if (const QString problem = gyujto::MozgatottMennyisegHiba(*Anyag, quantity); !problem.isEmpty())
            fail(problem);
    // Codes 3 and 5 learn in Run whether their figure is a percentage.
    if (MozgasKod != rmkArazottKiadas && MozgasKod != rmkVisszavet)
        if (const QString problem = figureProblem(MozgasKod, Anyag->DefBeszar, false); !problem.isEmpty())
            fail(problem);
    if (HelyRol && HelyRe && HelyRol->GetCode() == HelyRe->GetCode())
        fail(QStringLiteral("A forrás és a cél raktári hely nem lehet azonos: ") + quoted(HelyRol->GetText()));

    std::unique_ptr<TRaktariAnyagMozgasAkcio> m(new TRaktariAnyagMozgasAkcio(statements));
    m->MozgasKod = MozgasKod;
    m->Anyag = std::move(Anyag);
    m->AnyagExternal = true;
    m->HelyekExternal = true;
    if (HelyRol)
        m->HelyRol = *HelyRol;
    if (HelyRe)
        m->HelyRe = *HelyRe;
    m->Mennyiseg = quantity;
    m->Partner = std::move(Partner);
    m->Datum = Datum;
    m->BizonylatSzam = BizonylatSzam;
    return m;
}

std::unique_ptr<TRaktariAnyagMozgasAkcio>
TRaktariAnyagMozgasAkcio::CreateFromDB(quint8 MozgasKod, int Azonosito, const TPartnerList *PartnerList,
                                       const TCsoportList *CsoportList, const TTipusList *TipusList,
                                       const TAltKtghList &AltKtghList, const TAfaTipusokList *AfaTipusokList,
                                       const TTulajdonsagList *TulajdonsagList, const engine::Statements &statements)
{
    std::unique_ptr<TRaktariAnyagMozgasAkcio> m(new TRaktariAnyagMozgasAkcio(statements));
    m->MozgasKod = MozgasKod;
    m->Azonosito = Azonosito;
    m->Datum = QDateTime(appclock::today(), QTime(0, 0));
    m->AnyagExternal = false;
    m->HelyekExternal = false;

    QString anyagKod, rol, re, ceg;
    double nettoAr = 0;
    {
        db::Statement &q = *statements.qAnyagMozgasAzon;
        q.close();
        q.param(QStringLiteral("AZONOSITO")).setAsInteger(Azonosito);
        engine::StatementCloser closer(q);
        q.open();
        if (q.eof())
            fail(QStringLiteral("A raktári mozgás (%1) nem található az adatbázisban!").arg(Azonosito));
        anyagKod = q.field(QStringLiteral("FANYAGKOD")).asString();
        nettoAr = FromSingle(q.field(QStringLiteral("FNETTOAR")).asFloat());
        rol = q.field(QStringLiteral("FKTGH_ROL")).asString().trimmed();
        re = q.field(QStringLiteral("FKTGH_RE")).asString().trimmed();
        m->Mennyiseg = mennyiseg::Kerekit(FromSingle(q.field(QStringLiteral("FMENNYISEG")).asFloat()));
        ceg = q.field(QStringLiteral("FCEG")).asString();
        m->BizonylatSzam = q.field(QStringLiteral("FBIZONYLATSZAM")).asString();
    }

    m->Anyag = std::make_shared<TTorzsElem>(anyagKod, PartnerList, CsoportList, TipusList, AfaTipusokList,
                                            TulajdonsagList);
    if (!m->Anyag->LoadFromDB(*statements.qTorzsRaktKod, *statements.qTulajErtekekRaktKod))
        fail(QStringLiteral("Nem létező raktári kód!"));
    m->Anyag->DefBeszar = nettoAr;
    // A stored figure that no movement could carry is not posted (an opening
    // line may count 0).
    if (m->Mennyiseg != 0)
        if (const QString problem = mennyiseg::MennyisegHiba(m->Mennyiseg); !problem.isEmpty())
            fail(problem);
    if (!rol.isEmpty())
        m->HelyRol = TRaktariHely::CreateFromCode(rol, AltKtghList);
    if (!re.isEmpty())
        m->HelyRe = TRaktariHely::CreateFromCode(re, AltKtghList);
    m->Partner = PartnerList ? PartnerList->FindItem(ceg) : nullptr;
    return m;
}

// ---------------------------------------------------------------------------
// Single rows

int TRaktariAnyagMozgasAkcio::InsertMovement(const QString &UserId, int Konyvelve)
{
    return InsertRow(UserId, Konyvelve, Mennyiseg);
}

int TRaktariAnyagMozgasAkcio::InsertRow(const QString &UserId, int Konyvelve, double Quantity)
{
    return InsertRow(UserId, Konyvelve, Quantity, KeszletRol ? KeszletRol->Code() : QString(),
                     KeszletRe ? KeszletRe->Code() : QString());
}

int TRaktariAnyagMozgasAkcio::InsertRow(const QString &UserId, int Konyvelve, double Quantity, const QString &Rol,
                                        const QString &Re)
{
    db::Statement &q = *m_s.iAnyagMozgasAzon;
    q.param(QStringLiteral("DATUM")).setAsDate(Datum.date());
    q.param(QStringLiteral("MOZGASKOD")).setAsInteger(MozgasKod);
    q.param(QStringLiteral("ANYAGKOD")).setAsString(Anyag->Id);
    q.param(QStringLiteral("ANYAGNEV")).setAsString(Anyag->Name);
    q.param(QStringLiteral("NETTOAR")).setAsFloat(Anyag->DefBeszar);
    q.param(QStringLiteral("EGYSEG")).setAsString(Anyag->Egyseg);
    q.param(QStringLiteral("MENNYISEG")).setAsFloat(Quantity);
    q.param(QStringLiteral("KTGH_ROL")).setAsString(Rol);
    q.param(QStringLiteral("KTGH_RE")).setAsString(Re);
    q.param(QStringLiteral("CEG")).setAsInteger(Partner ? Partner->IntId() : 0);
    q.param(QStringLiteral("BIZONYLATSZAM")).setAsString(BizonylatSzam);
    q.param(QStringLiteral("USERID")).setAsString(UserId);
    q.param(QStringLiteral("IDO")).setAsDateTime(appclock::now());
    q.param(QStringLiteral("FIFO")).setAsFloat(0);
    q.param(QStringLiteral("KONYVELVE")).setAsInteger(Konyvelve);
    q.param(QStringLiteral("ELOZMENY")).setAsInteger(Azonosito);
    q.executeUncounted();
    Azonosito = q.field(QStringLiteral("FAZONOSITO")).asInteger();
    return Azonosito;
}

void TRaktariAnyagMozgasAkcio::SetFifo(int Azonosito_, double Fifo)
{
    db::Statement &q = *m_s.uAnyagMozgasFifo;
    q.param(QStringLiteral("FIFO")).setAsFloat(Fifo);
    q.param(QStringLiteral("AZONOSITO")).setAsInteger(Azonosito_);
    q.executeUncounted();
}

void TRaktariAnyagMozgasAkcio::TakeTarget(const TRaktariHely &Hely, const QString &UserId)
{
    HelyRe = Hely;
    KeszletRe = std::move(TakeStockRows({{&*HelyRe, Anyag.get(), true}}, UserId, m_s).front());
}

void TRaktariAnyagMozgasAkcio::SetKonyvelve()
{
    // Lock the row first: a second storekeeper posting the same row waits
    // here and then sees it posted.
    const QString alreadyPosted = QStringLiteral("A tételt időközben már lekönyvelték, nem könyvelhető újra!");
    if (lockRecordedRow(m_s, Azonosito, QStringLiteral("A könyvelendő tételt időközben törölték, nem könyvelhető!")))
        fail(alreadyPosted);
    db::Statement &q = *m_s.uAnyagMozgasKonyvelNemKonyvelt;
    q.param(QStringLiteral("KONYVELVE")).setAsInteger(1);
    q.param(QStringLiteral("AZONOSITO")).setAsInteger(Azonosito);
    if (q.execute() != 1)
        fail(alreadyPosted);
}

void TRaktariAnyagMozgasAkcio::SetIrany(const QString &KtghRol, const QString &KtghRe)
{
    db::Statement &q = *m_s.uAnyagMozgasIrany;
    q.param(QStringLiteral("KTGH_ROL")).setAsString(KtghRol);
    q.param(QStringLiteral("KTGH_RE")).setAsString(KtghRe);
    q.param(QStringLiteral("AZONOSITO")).setAsInteger(Azonosito);
    q.executeUncounted();
}

void TRaktariAnyagMozgasAkcio::DeleteUnposted(int Azonosito, const engine::Statements &s)
{
    const QString alreadyPosted = QStringLiteral("A tételt időközben lekönyvelték, nem törölhető!");
    if (lockRecordedRow(s, Azonosito, QStringLiteral("A tételt időközben már törölték!")))
        fail(alreadyPosted);
    db::Statement &q = *s.dAnyagMozgasAzonNemKonyvelt;
    q.param(QStringLiteral("AZONOSITO")).setAsInteger(Azonosito);
    if (q.execute() != 1)
        fail(alreadyPosted);
}

// ---------------------------------------------------------------------------
// Run

TKeszlet &TRaktariAnyagMozgasAkcio::RequireSource()
{
    if (!KeszletRol)
        fail(QStringLiteral("Hiányzik a forrás raktári hely a(z) %1 kódú raktári mozgáshoz!").arg(MozgasKod));
    return *KeszletRol;
}

TKeszlet &TRaktariAnyagMozgasAkcio::RequireTarget()
{
    if (!KeszletRe)
        fail(QStringLiteral("Hiányzik a cél raktári hely a(z) %1 kódú raktári mozgáshoz!").arg(MozgasKod));
    return *KeszletRe;
}

void TRaktariAnyagMozgasAkcio::RefuseSamePosition() const
{
    if (KeszletRol && KeszletRe && KeszletRol->Code() == KeszletRe->Code())
        fail(QStringLiteral("A forrás és a cél raktári hely nem lehet azonos: ") + quoted(KeszletRol->Hely.GetText()));
}

void TRaktariAnyagMozgasAkcio::LockStockRows()
{
    // In the one order of stock rows, so two movements between the same two
    // positions cannot wait for each other.
    TakeStockRowsAgain({{KeszletRol.get(), false}, {KeszletRe.get(), true}});
}

void TRaktariAnyagMozgasAkcio::RefuseStaleMasterData(const std::function<QString()> &alsoStale) const
{
    if (m_partOfCollector)   // the collector's run checked its places
        return;
    // After the movement's first write: a change of what it relies on that
    // is in flight makes this read fail at once, and the movement runs again
    // (core/useguard.h).
    CheckingRead read(m_s.qKtghTipus->connection());
    // The places written (the stock rows') and the places asked for; a work
    // sheet (cost centre 0) or a place the window's list did not know has
    // nothing to compare.
    std::vector<const TAltKtgh *> places;
    const TRaktariHely *asked[] = {KeszletRol ? &KeszletRol->Hely : nullptr, KeszletRe ? &KeszletRe->Hely : nullptr,
                                   HelyRol ? &*HelyRol : nullptr, HelyRe ? &*HelyRe : nullptr};
    for (const TRaktariHely *hely : asked) {
        const TAltKtgh *ktgh = hely ? hely->Ktgh.get() : nullptr;
        if (!ktgh || ktgh->IntId() == 0)
            continue;
        const auto same = [ktgh](const TAltKtgh *p) { return p->IntId() == ktgh->IntId(); };
        if (std::none_of(places.begin(), places.end(), same))
            places.push_back(ktgh);
    }
    for (const TAltKtgh *ktgh : places)
        if (const QString problem = ktgh->KindProblem(*m_s.qKtghTipus, ktgh->Tipus); !problem.isEmpty())
            throw EStaleChoiceError(problem + kStaleChoiceTail);
    if (MozgasKod == rmkBeerkezes && Partner && Partner->IntId() != 0)
        if (const QString problem = Partner->SupplierProblem(*m_s.qPartnerTipus); !problem.isEmpty())
            throw EStaleChoiceError(problem + kStaleChoiceTail);
    if (alsoStale)
        if (const QString problem = alsoStale(); !problem.isEmpty())
            throw EStaleChoiceError(problem + kStaleChoiceTail);
    read.commit();
}

void TRaktariAnyagMozgasAkcio::Run(db::Statement &GyujtoQ, db::Statement &ItemQ, db::Statement &ValQ,
                                   const QString &UserId, bool Flag, int Konyvelve, TMozgasokArray &Ids)
{
    if (!Anyag)
        fail(QStringLiteral("Üres \"Anyag\" objektum!"));
    if (const QString problem = figureProblem(MozgasKod, Anyag->DefBeszar, Flag); !problem.isEmpty())
        fail(problem);
    if (Anyag->CsoportFunkcio() == cfEgysegGyujto && MozgasKod != rmkBeerkezes) {
        RunCollector(GyujtoQ, ItemQ, ValQ, UserId, Flag, Konyvelve);
        return;
    }
    Ids.clear();
    RefuseSamePosition();
    switch (MozgasKod) {
    case rmkBeerkezes:
        Ids.push_back(InsertMovement(UserId, Konyvelve));
        RefuseStaleMasterData();
        break;
    case rmkBeerkKonyveles:
    case rmkTobblet: {
        TKeszlet &target = RequireTarget();
        LockStockRows();
        RefuseStaleMasterData();
        target.Increase(UserId, Mennyiseg, Anyag->DefBeszar * Mennyiseg);
        Ids.push_back(InsertMovement(UserId, Konyvelve));
        break;
    }
    case rmkArazottKiadas:
    case rmkKiadas:
    case rmkVisszavet:
    case rmkSelejtezes:
    case rmkHiany:
        RunFifo(UserId, Flag, Konyvelve, Ids);
        break;
    case rmkNyito:
        RunOpening(UserId, Konyvelve, Ids);
        break;
    default:   // 0, 6 (return to a supplier has no window and no lot look-up) and 11..255
        fail(QStringLiteral("Hibás kódú raktári mozgás!"));
    }
}

void TRaktariAnyagMozgasAkcio::RunCollector(db::Statement &GyujtoQ, db::Statement &ItemQ, db::Statement &ValQ,
                                            const QString &UserId, bool Flag, int Konyvelve)
{
    if (Anyag->Gyujto.Count() == 0)
        fail(QStringLiteral("Nincs eleme a gyüjtőnek:") + Anyag->Id);
    // Components loaded after Create (a posting) are checked here.
    if (const QString problem = gyujto::MozgatottMennyisegHiba(*Anyag, Mennyiseg); !problem.isEmpty())
        fail(problem);

    double sum = 0;
    for (int i = 0; i < Anyag->Gyujto.Count(); ++i) {
        const auto component = Anyag->Gyujto.Items(i);
        sum += component->DefBeszar * component->Mennyiseg;
    }
    const bool splitByValue = !Flag;
    if (splitByValue && sum == 0 && usesPrice(MozgasKod, Flag))
        fail(QStringLiteral("A gyüjtő elemeinek összértéke 0, az ára nem osztható szét az elemei között: ") +
             Anyag->Id);

    const TRaktariHely *rol = KeszletRol ? &KeszletRol->Hely : (HelyRol ? &*HelyRol : nullptr);
    const TRaktariHely *re = KeszletRe ? &KeszletRe->Hely : (HelyRe ? &*HelyRe : nullptr);
    for (int i = 0; i < Anyag->Gyujto.Count(); ++i)
        if (!Anyag->Gyujto.Items(i)->LoadFromDB(ItemQ, ValQ))
            fail(elemHiba(*Anyag, *Anyag->Gyujto.Items(i), QStringLiteral("Nem létező raktári kód!")));
    // Every stock row of every component is taken before any is changed, all
    // in the one order of stock rows: the components' own runs are handed
    // their rows held and read already, and two collectors sharing components
    // (in any list order) never wait for each other.
    std::vector<TKeszletIgeny> wanted;
    for (int i = 0; i < Anyag->Gyujto.Count(); ++i)
        for (const TRaktariHely *hely : {rol, re})
            if (hely)
                wanted.push_back({hely, Anyag->Gyujto.Items(i).get(), hely == re});
    auto held = TakeStockRows(wanted, QString(), m_s);
    const size_t placesPerComponent = (rol ? 1 : 0) + (re ? 1 : 0);
    // A component missing at the source stops the whole collector: then its
    // target rows may not all have been made, and none of them is run.
    int missingSource = -1;
    for (int i = 0; rol && i < Anyag->Gyujto.Count() && missingSource < 0; ++i)
        if (held[size_t(i) * placesPerComponent]->Absent())
            missingSource = i;
    // Taking the stock rows was this movement's first write to them: a change
    // of a place or of the make-up committed before it is read now, and one
    // in flight makes the movement run again (core/useguard.h).
    RefuseStaleMasterData([this] { return gyujto::ElavultOsszetetel(*m_s.qGyujtoOsszetetel, *Anyag); });
    // Each component is one item of its own (the make-up's key), and a
    // component that is a collector itself has no components loaded and is
    // refused by its run: no row is written through two of these objects.
    for (int i = 0; i < Anyag->Gyujto.Count(); ++i) {
        const auto component = Anyag->Gyujto.Items(i);
        if (Flag)
            component->DefBeszar = Anyag->DefBeszar;
        else if (sum != 0)
            component->DefBeszar = Anyag->DefBeszar / sum * component->DefBeszar;
        else
            component->DefBeszar = 0;   // the lots' prices are used anyway
        try {
            auto child = Build(MozgasKod, component, rol, re, component->Mennyiseg * Mennyiseg, Partner, Datum,
                               BizonylatSzam, m_s);
            // With a component missing only the refusals of the components
            // before it are looked for: the first in the make-up's order is
            // told.
            if (missingSource >= 0) {
                if (i == missingSource)
                    fail(QStringLiteral("Nincs ilyen tétel a kijelölt raktári helyen:") + quoted(rol->GetText()));
                continue;
            }
            const auto own = held.begin() + std::ptrdiff_t(size_t(i) * placesPerComponent);
            if (rol)
                child->KeszletRol = std::move(own[0]);
            if (re)
                child->KeszletRe = std::move(own[rol ? 1 : 0]);
            child->Azonosito = Azonosito;
            child->m_componentOfLine = MozgasKod == rmkNyito;
            child->m_partOfCollector = true;
            TMozgasokArray childIds;
            child->Run(GyujtoQ, ItemQ, ValQ, UserId, Flag, Konyvelve, childIds);
        } catch (const ECoreError &e) {   // database errors go on as they are
            fail(elemHiba(*Anyag, *component, e.message()));
        }
    }
    // A posted opening line of a collector: its components' lots at the
    // position stand for it, so the line itself holds no position.
    if (MozgasKod == rmkNyito && Konyvelve == 1)
        SetIrany(QString(), QString());
}

std::vector<TRaktariAnyagMozgasAkcio::Lot> TRaktariAnyagMozgasAkcio::OpenLots(const QString &Ktgh)
{
    // Read while the position's stock row is locked: every consumer of these
    // lots holds that lock, so they cannot change under us.
    std::vector<Lot> lots;
    db::Statement &q = *m_s.qRaktarBevetNyitott;
    q.close();
    q.param(QStringLiteral("RAKTHELY")).setAsString(Ktgh);
    q.param(QStringLiteral("RAKTKOD")).setAsString(Anyag->Id);
    q.param(QStringLiteral("KONYVELVE")).setAsInteger(1);
    engine::StatementCloser closer(q);
    for (q.open(); !q.eof(); q.next())
        lots.push_back({q.field(QStringLiteral("FAZONOSITO")).asInteger(),
                        FromSingle(q.field(QStringLiteral("FNETTOAR")).asFloat()),
                        FromSingle(q.field(QStringLiteral("FMENNYISEG")).asFloat()),
                        FromSingle(q.field(QStringLiteral("FFIFO")).asFloat())});
    return lots;
}

void TRaktariAnyagMozgasAkcio::RunFifo(const QString &UserId, bool Flag, int Konyvelve, TMozgasokArray &Ids)
{
    TKeszlet &source = RequireSource();
    TKeszlet *target = KeszletRe.get();
    LockStockRows();
    RefuseStaleMasterData();

    // Codes 3 and 5: the caller's percentage (Flag) or unit value.
    const double figure = Anyag->DefBeszar;
    const bool callerPrice = MozgasKod == rmkArazottKiadas || MozgasKod == rmkVisszavet;

    const std::vector<Lot> lots = source.Absent() ? std::vector<Lot>() : OpenLots(source.Code());
    if (lots.empty())
        fail(QStringLiteral("Nincs ilyen tétel a kijelölt raktári helyen:") + quoted(source.Hely.GetText()));

    double remaining = Mennyiseg;
    for (const Lot &lot : lots) {
        double price = lot.nettoAr;
        if (callerPrice)
            price = Flag ? lot.nettoAr - lot.nettoAr * figure / 100.0 : figure;
        Anyag->DefBeszar = price;

        const double available = lot.mennyiseg - lot.fifo;
        Azonosito = lot.key;
        if (Hundredths(available) < 0)
            fail(QStringLiteral("Programhiba: TAnyagMozgas.Run eljárásban \"rmkKiadas,rmkTobblet,rmkSelejtezes\" ..."));
        if (Hundredths(available) == 0)
            continue;   // used up but for float dust

        // A lot taken to the last hundredth is closed at its own quantity,
        // so no float dust keeps it open.
        const bool wholeLot = Hundredths(remaining - available) >= 0;
        const double taken = RoundQuantity(wholeLot ? available : remaining);
        // The source gives up what the goods were booked at; a return at a
        // new price (codes 3 and 5) books the new value into the target only.
        const double value = taken * price;
        source.Decrease(taken, taken * lot.nettoAr, UserId);
        SetFifo(lot.key, wholeLot ? lot.mennyiseg : RoundQuantity(lot.fifo + taken));
        if (target)
            target->Increase(UserId, taken, value);
        Ids.push_back(InsertRow(UserId, Konyvelve, taken));

        remaining -= available;
        Mennyiseg = remaining;
        if (Hundredths(remaining) <= 0)
            break;
    }
    if (Hundredths(remaining) > 0)
        fail(QStringLiteral("Nincs ennyi a tételből a kijelölt raktári helyen:") + quoted(source.Hely.GetText()));
}

// Posting an opening line sets the position to what was counted: the lots
// still open there leave it, each by a row at its own price that uses it up,
// and the counted quantity at the counted price becomes the position's one
// lot. So the stock row, its lots and its movement rows keep agreeing.
void TRaktariAnyagMozgasAkcio::RunOpening(const QString &UserId, int Konyvelve, TMozgasokArray &Ids)
{
    if (Konyvelve == 0) {
        Ids.push_back(InsertMovement(UserId, 0));
        RefuseStaleMasterData();
        return;
    }
    if (Konyvelve != 1)
        return;

    TKeszlet &stock = RequireTarget();
    LockStockRows();
    RefuseStaleMasterData();
    const QString code = stock.Code();
    const int line = Azonosito;
    const double counted = Mennyiseg;
    const double price = Anyag->DefBeszar;

    for (const Lot &lot : OpenLots(code)) {
        if (lot.key == line)
            continue;
        const double rest = RoundQuantity(lot.mennyiseg - lot.fifo);
        if (Hundredths(rest) > 0) {
            Anyag->DefBeszar = lot.nettoAr;
            Azonosito = lot.key;
            Ids.push_back(InsertRow(UserId, 1, rest, code, QString()));
        }
        SetFifo(lot.key, lot.mennyiseg);
    }
    Anyag->DefBeszar = price;
    Azonosito = line;
    if (m_componentOfLine) {
        // A component of a collector's line: its share is a lot of its own,
        // pointing back to the line.
        Ids.push_back(InsertRow(UserId, 1, counted, QString(), code));
    } else {
        // The line itself is the lot: it enters the position.
        SetIrany(QString(), code);
        Ids.push_back(line);
    }
    stock.Set(UserId, counted, counted * price);
}

// ---------------------------------------------------------------------------
// Running a movement in its transaction, again when other clients were in the way

TMozgasArak::TMozgasArak(TTorzsElem &item) : m_item(item), m_defBeszar(item.DefBeszar)
{
    for (int i = 0; i < item.Gyujto.Count(); ++i) {
        const auto component = item.Gyujto.Items(i);
        m_components.emplace_back(component, component->DefBeszar);
    }
}

void TMozgasArak::Restore() const
{
    m_item.DefBeszar = m_defBeszar;
    for (const auto &[component, price] : m_components)
        component->DefBeszar = price;
}

namespace engine {

namespace {

const QString kBusy = QStringLiteral(
    "Egy másik felhasználó éppen ugyanezen a készleten dolgozik, ezért a műveletet most nem sikerült elvégezni; "
    "semmi sem került az adatbázisba. Próbálja újra néhány másodperc múlva!");

int g_movementTimeout = 10;

const QString kMovementOutcomeUnknown = QStringLiteral(
    "Megszakadt a kapcsolat az adatbázissal (a kiszolgáló vagy a hálózat nem érhető el) a művelet véglegesítése "
    "közben. Nem tudható, hogy a raktári mozgás bekerült-e az adatbázisba. Mielőtt megismételné, nézze meg a "
    "Lekérdezések / Mozgások menüpontban (Raktári mozgások lekérdezés), hogy megtörtént-e! A következő művelet "
    "újra kapcsolódik.");

} // namespace

bool IsConcurrencyRefusal(const db::Error &error)
{
    if (error.connectionLost())
        return false;
    if (error.conflict())
        return true;
    // A stock row made twice at the same moment, refused with its key (the
    // engine makes rows in a transaction of their own that takes this in its
    // stride; this keeps any other insert of one from failing the movement).
    return error.duplicateKey() && error.names().contains(QStringLiteral("TKESZLET"), Qt::CaseInsensitive);
}

int MovementTimeout()
{
    return g_movementTimeout;
}

void SetMovementTimeout(int seconds)
{
    g_movementTimeout = seconds > 0 ? seconds : 1;
}

void RunMovementTransaction(db::Connection &connection, const std::function<void()> &work)
{
    ConflictRetry retry(MovementTimeout());
    // Stock rows made for a movement that does not happen in the end go again
    // once its transaction has let go of them (its reruns find them made).
    // Over a lost connection they stay: an empty row is no stock.
    struct CreatedRowsCleanUp {
        db::Connection &connection;
        bool done = false;
        ~CreatedRowsCleanUp()
        {
            if (done || connection.isLost() || !connection.isOpen())
                ForgetCreatedStockRows();
            else
                RemoveCreatedStockRowsLeftEmpty(connection);
        }
    };
    ForgetCreatedStockRows();
    CreatedRowsCleanUp cleanUp{connection};
    for (;;) {
        try {
            db::Transaction transaction(connection, retry.remainingSeconds());
            work();
            transaction.commit();
            cleanUp.done = true;
            return;
        } catch (const db::Error &e) {
            // The transaction is rolled back here already.
            if (e.outcomeUnknown())
                throw db::Error(kMovementOutcomeUnknown, e.sqlCode(), e.gdsCode(), true).setOutcomeUnknown();
            if (!IsConcurrencyRefusal(e))
                throw;
            if (!retry.pause())
                throw ECoreError(kBusy);
        }
    }
}

} // namespace engine
