#include "core/keszlet.h"

#include "platform/singleprecision.h"

#include "core/coreerrors.h"
#include "core/masterdataobjects.h"
#include "core/torzselem.h"
#include "platform/clock.h"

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

TKeszlet::TKeszlet(const TRaktariHely &Hely_, const TTorzsElem &Tetel_, const QString &UserId,
                   const engine::Statements &statements)
    : Tetel(&Tetel_), Hely(Hely_), m_s(statements), m_code(Hely_.GetCode())
{
    if (Tetel_.CsoportFunkcio() == cfEgysegGyujto) {
        Read(*m_s.qKeszlet);
        return;
    }
    Take(UserId);
}

void TKeszlet::Take(const QString &UserId)
{
    db::Statement &lock = *m_s.qKeszletZarolt;
    if (!Read(lock)) {
        try {
            InsertEmpty(UserId);
        } catch (const db::Error &e) {
            // Another client inserted the row first; our insert waited for it to
            // commit. Anything else (a lost connection above all) goes on up.
            if (!e.duplicateKey())
                throw;
            if (!Read(lock))
                throw;
        }
    }
    m_heldIn = lock.connection().transactionNumber();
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
    // A row gone since the movement was built is created again in this
    // transaction and starts from nothing.
    if (Tetel->CsoportFunkcio() == cfEgysegGyujto)
        Read(*m_s.qKeszlet);
    else
        Take(QString());
}

void TKeszlet::WriteStock(const QString &UserId, double Mennyiseg_, double Ertek_)
{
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

std::vector<std::unique_ptr<TKeszlet>> TakeStockRows(const std::vector<TKeszletIgeny> &wanted, const QString &UserId,
                                                     const engine::Statements &statements)
{
    std::vector<size_t> order(wanted.size());
    std::vector<QString> codes;
    for (size_t i = 0; i < wanted.size(); ++i) {
        order[i] = i;
        codes.push_back(wanted[i].Hely->GetCode());
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return StockRowBefore(codes[a], wanted[a].Tetel->Id, codes[b], wanted[b].Tetel->Id);
    });
    std::vector<std::unique_ptr<TKeszlet>> rows(wanted.size());
    for (const size_t i : order)
        rows[i] = std::make_unique<TKeszlet>(*wanted[i].Hely, *wanted[i].Tetel, UserId, statements);
    return rows;
}
