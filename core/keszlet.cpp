#include "core/keszlet.h"

#include "platform/singleprecision.h"

#include "core/coreerrors.h"
#include "core/masterdataobjects.h"
#include "core/torzselem.h"
#include "platform/clock.h"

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

TKeszlet::TKeszlet(const TRaktariHely &Hely_, const TTorzsElem &Tetel_, const QString &UserId,
                   const engine::Statements &statements)
    : Tetel(&Tetel_), Hely(Hely_), m_s(statements), m_code(Hely_.GetCode())
{
    if (Read(*m_s.qKeszlet) || Tetel_.CsoportFunkcio() == cfEgysegGyujto)
        return;
    try {
        InsertEmpty(UserId);
    } catch (const db::Error &) {
        // Another client may have created the row in the meantime.
        if (!Read(*m_s.qKeszlet))
            throw;
    }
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
    ins.execute();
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
    if (Read(*m_s.qKeszletZarolt))
        return;
    // The row has gone since the movement was built: create it again in this
    // transaction (the insert holds it for us) and start from nothing.
    InsertEmpty(QString());
}

int TKeszlet::WriteStock(const QString &UserId, double Mennyiseg_, double Ertek_)
{
    db::Statement &upd = *m_s.uKeszlet;
    upd.param(QStringLiteral("MENNYISEG")).setAsFloat(RoundQuantity(Mennyiseg_));
    upd.param(QStringLiteral("ERTEK")).setAsFloat(RoundValue(Ertek_));
    upd.param(QStringLiteral("IDO")).setAsDateTime(appclock::now());
    upd.param(QStringLiteral("USERID")).setAsString(UserId);
    upd.param(QStringLiteral("KTGH")).setAsString(m_code);
    upd.param(QStringLiteral("ANYAGKOD")).setAsString(Tetel->Id);
    return upd.execute();
}

int TKeszlet::Increase(const QString &UserId, double Mennyiseg_, double Ertek_)
{
    const int rows = WriteStock(UserId, Mennyiseg + Mennyiseg_, Ertek + Ertek_);
    Mennyiseg += Mennyiseg_;
    Ertek += Ertek_;
    return rows;
}

int TKeszlet::Decrease(double Mennyiseg_, double Ertek_, const QString &UserId)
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
    return Set(UserId, quantity, value);
}

int TKeszlet::Set(const QString &UserId, double Mennyiseg_, double Ertek_)
{
    const int rows = WriteStock(UserId, Mennyiseg_, Ertek_);
    Mennyiseg = Mennyiseg_;
    Ertek = Ertek_;
    return rows;
}
