#include "core/keszlet.h"

#include "platform/singleprecision.h"

#include "core/coreerrors.h"
#include "core/masterdataobjects.h"
#include "core/torzselem.h"
#include "platform/clock.h"
#include "platform/dbsidetransaction.h"
#include "platform/dbtransaction.h"

#include <algorithm>
#include <charconv>
#include <cmath>

double RoundHalfEven(double value, double step)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(value / step) * step;
}

qint64 Hundredths(double q)
{
    return qint64(std::llrint(q / 0.01));
}

double FromSingle(double value)
{
    const float f = float(value);
    if (double(f) != value || !std::isfinite(value))
        return value;
    return DecimalOfSingle(f);
}

bool StockRowBefore(const QString &ktgh1, const QString &anyag1, const QString &ktgh2, const QString &anyag2)
{
    if (ktgh1 != ktgh2)
        return ktgh1 < ktgh2;
    return anyag1 < anyag2;
}

namespace {

struct CreatedRow {
    db::Statement *remove;
    QString ktgh;
    QString anyagkod;
};

thread_local std::vector<CreatedRow> t_createdRows;

} // namespace

namespace engine {

void ForgetCreatedStockRows()
{
    t_createdRows.clear();
}

void RemoveCreatedStockRowsLeftEmpty(db::Connection &connection)
{
    std::vector<CreatedRow> rows;
    rows.swap(t_createdRows);
    for (const CreatedRow &row : rows) {
        try {
            db::Transaction transaction(connection, 0, db::TransactionMode::Checking);
            row.remove->param(QStringLiteral("KTGH")).setAsString(row.ktgh);
            row.remove->param(QStringLiteral("ANYAGKOD")).setAsString(row.anyagkod);
            row.remove->executeUncounted();
            transaction.commit();
        } catch (const std::exception &) {
            // In use by another client meanwhile, or the connection is gone
            // (the movement's own error says so): an empty row does no harm.
        }
    }
}

} // namespace engine

TKeszlet::TKeszlet(const TRaktariHely &Hely_, const TTorzsElem &Tetel_, const QString &UserId,
                   const engine::Statements &statements)
    : Tetel(&Tetel_), Hely(Hely_), m_s(statements), m_code(Hely_.GetCode()), m_userId(UserId)
{
    if (Tetel_.CsoportFunkcio() == cfEgysegGyujto) {
        Read(*m_s.qKeszlet);
        return;
    }
    Take();
}

void TKeszlet::Take()
{
    db::Statement &lock = *m_s.qKeszletZarolt;
    m_absent = !Read(lock);
    if (m_absent) {
        Mennyiseg = 0;
        Ertek = 0;
    }
    m_heldIn = lock.connection().transactionNumber();
}

void TKeszlet::CreateIfAbsent()
{
    if (!m_s.iKeszlet->connection().inTransaction())
        return;
    // A row another client's failed movement takes away again just after
    // our insert found it there is made once more.
    for (int attempt = 0; m_absent && attempt < 3; ++attempt) {
        // A creator that has not committed yet does so at once; one second
        // is plenty, and past it the movement runs again as after any
        // conflict.
        db::SideTransaction creation(m_s.iKeszlet->connection(), db::TransactionMode::Waiting, 1);
        bool ours = true;
        try {
            InsertEmpty(m_userId);
        } catch (const db::Error &e) {
            // Another client created the row first. Anything else (a lost
            // connection above all) goes on up.
            if (!e.duplicateKey())
                throw;
            ours = false;
        }
        creation.commit();
        if (ours)
            t_createdRows.push_back({m_s.dKeszletUres, m_code, Tetel->Id});
        Take();
    }
    if (m_absent)
        throw ECoreError(QStringLiteral("Programhiba: a(z) %1 készletsora nem jött létre (%2).").arg(Tetel->Id, m_code));
}

void TKeszlet::InsertEmpty(const QString &UserId)
{
    Mennyiseg = 0;
    Ertek = 0;
    db::Statement &ins = *m_s.iKeszlet;
    ins.param(QStringLiteral("KTGH")).setAsString(m_code);
    ins.param(QStringLiteral("ANYAGKOD")).setAsString(Tetel->Id);
    ins.param(QStringLiteral("MENNYISEG")).setAsFloat(0);
    ins.param(QStringLiteral("ERTEK")).setAsFloat(0);
    ins.param(QStringLiteral("IDO")).setAsDateTime(appclock::now());
    ins.param(QStringLiteral("USERID")).setAsString(UserId);
    ins.executeUncounted();
}

bool TKeszlet::Read(db::Statement &q)
{
    q.close();
    q.param(QStringLiteral("KTGH")).setAsString(m_code);
    q.param(QStringLiteral("ANYAGKOD")).setAsString(Tetel->Id);
    engine::StatementCloser closer(q);
    q.open();
    if (q.eof())
        return false;
    // Back to the precision written (installed databases keep these columns
    // single precision, where 0.1 reads as 0.10000000149).
    Mennyiseg = RoundQuantity(q.field(QStringLiteral("FMENNYISEG")).asFloat());
    Ertek = RoundValue(q.field(QStringLiteral("FERTEK")).asFloat());
    return true;
}

void TKeszlet::Lock()
{
    if (m_heldIn != 0 && m_heldIn == m_s.qKeszletZarolt->connection().transactionNumber())
        return;
    // A row gone since the movement was built is absent again: a target is
    // made anew by the walk that takes it (TakeStockRowsAgain).
    if (Tetel->CsoportFunkcio() == cfEgysegGyujto)
        Read(*m_s.qKeszlet);
    else
        Take();
}

void TKeszlet::WriteStock(const QString &UserId, double Mennyiseg_, double Ertek_)
{
    if (m_absent)
        throw ECoreError(QStringLiteral("Programhiba: a(z) %1 készletsora nincs meg (%2).").arg(Tetel->Id, m_code));
    db::Statement &upd = *m_s.uKeszlet;
    upd.param(QStringLiteral("MENNYISEG")).setAsFloat(RoundQuantity(Mennyiseg_));
    upd.param(QStringLiteral("ERTEK")).setAsFloat(RoundValue(Ertek_));
    upd.param(QStringLiteral("IDO")).setAsDateTime(appclock::now());
    upd.param(QStringLiteral("USERID")).setAsString(UserId);
    upd.param(QStringLiteral("KTGH")).setAsString(m_code);
    upd.param(QStringLiteral("ANYAGKOD")).setAsString(Tetel->Id);
    upd.executeUncounted();
}

void TKeszlet::Increase(const QString &UserId, double Mennyiseg_, double Ertek_)
{
    WriteStock(UserId, Mennyiseg + Mennyiseg_, Ertek + Ertek_);
    Mennyiseg += Mennyiseg_;
    Ertek += Ertek_;
}

void TKeszlet::Decrease(double Mennyiseg_, double Ertek_, const QString &UserId)
{
    if (Hundredths(Mennyiseg) - Hundredths(Mennyiseg_) < 0)
        throw ECoreError(QStringLiteral("Az adott költséghelyen (") + Hely.GetText() +
                         QStringLiteral(") nincs megfelelő mennyiségű anyag(") + Tetel->Id +
                         QStringLiteral(")."));
    double quantity = Mennyiseg - Mennyiseg_;
    double value = Ertek - Ertek_;
    if (Hundredths(quantity) == 0) {
        quantity = 0;
        value = 0;
    }
    Set(UserId, quantity, value);
}

void TKeszlet::Set(const QString &UserId, double Mennyiseg_, double Ertek_)
{
    WriteStock(UserId, Mennyiseg_, Ertek_);
    Mennyiseg = Mennyiseg_;
    Ertek = Ertek_;
}

namespace {

// The walk of one movement's rows in the one order: a missing source row is
// remembered, and a missing target row is created unless a source row before
// it was missing (nothing will move; one after it leaves the created row to
// the clean-up of the failed movement).
class FirstUse {
public:
    void taken(TKeszlet &row, bool target)
    {
        if (!row.Absent())
            return;
        if (!target)
            m_sourceMissing = true;
        else if (!m_sourceMissing)
            row.CreateIfAbsent();
    }

private:
    bool m_sourceMissing = false;
};

template <typename Key>
std::vector<size_t> InStockRowOrder(size_t count, const Key &key)
{
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const auto [ktghA, anyagA] = key(a);
        const auto [ktghB, anyagB] = key(b);
        return StockRowBefore(ktghA, anyagA, ktghB, anyagB);
    });
    return order;
}

} // namespace

std::vector<std::unique_ptr<TKeszlet>> TakeStockRows(const std::vector<TKeszletIgeny> &wanted, const QString &UserId,
                                                     const engine::Statements &statements)
{
    std::vector<QString> codes;
    for (const TKeszletIgeny &w : wanted)
        codes.push_back(w.Hely->GetCode());
    std::vector<std::unique_ptr<TKeszlet>> rows(wanted.size());
    FirstUse firstUse;
    for (const size_t i : InStockRowOrder(wanted.size(), [&](size_t i) {
             return std::pair<const QString &, const QString &>(codes[i], wanted[i].Tetel->Id);
         })) {
        rows[i] = std::make_unique<TKeszlet>(*wanted[i].Hely, *wanted[i].Tetel, UserId, statements);
        firstUse.taken(*rows[i], wanted[i].Cel);
    }
    return rows;
}

void TakeStockRowsAgain(std::vector<TKeszletFogas> rows)
{
    std::erase_if(rows, [](const TKeszletFogas &r) { return r.Sor == nullptr; });
    FirstUse firstUse;
    for (const size_t i : InStockRowOrder(rows.size(), [&](size_t i) {
             return std::pair<QString, const QString &>(rows[i].Sor->Code(), rows[i].Sor->Tetel->Id);
         })) {
        rows[i].Sor->Lock();
        firstUse.taken(*rows[i].Sor, rows[i].Cel);
    }
}
