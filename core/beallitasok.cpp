/*
 * Holds the program-wide CegAdatok record and moves the one settings row between the database and
 * TBeallitasok or RBeallitasok. Reading goes through one template, readSettingsRow, which looks up
 * each column by name and lets the destination member's type pick a readInto overload, so both
 * types share one column list. TBeallitasok adds the FIDO time on top of that list. SaveToParams
 * only fills the named parameters of a prepared statement; executing it is the caller's work.
 * LoadCegAdatok reopens DM's tBeallit, copies its first row into CegAdatok and shows any failure
 * in a message box instead of passing it on.
 */
#include "core/beallitasok.h"

#include "core/datamodule.h"
#include "core/keszlet.h"
#include "platform/database.h"
#include "platform/dialogservice.h"

#include <QGuiApplication>

// Default-constructed until LoadCegAdatok copies a row into it: empty texts and zero numbers,
// including SzlaPeldany 0, not the 2 a TBeallitasok starts with.
RBeallitasok CegAdatok;

namespace {

// Null texts read as empty, null numbers as 0; an integer column read into a
// text gives its decimal form; a single-precision number reads as the decimal
// it was stored from.
void readInto(const db::Field &f, QString &value) { value = f.asString(); }
// Picked when the member is qint32, so DefKtgh goes through here for TBeallitasok but through the
// text overload for RBeallitasok, where it is a QString.
void readInto(const db::Field &f, qint32 &value) { value = f.asInteger(); }
void readInto(const db::Field &f, double &value) { value = FromSingle(f.asFloat()); }

// Copies the settings row field by field, in column order, into a
// TBeallitasok or an RBeallitasok (the same field names in both).
template <class Row> void readSettingsRow(const db::Statement &t, Row &r)
{
    // The generic lambda lets each call below resolve readInto by that member's own type, so the
    // one column list compiles for both row types.
    auto read = [&t](const char *column, auto &field) { readInto(t.field(QString::fromLatin1(column)), field); };
    read("FCEGNEV", r.CegNev);
    read("FCEGORSZAG", r.CegOrszag);
    read("FCEGIRSZ", r.CegIrsz);
    read("FCEGTELEP", r.CegTelep);
    read("FCEGUTCA", r.CegUtca);
    read("FCEGTEL", r.CegTel);
    read("FCEGFAX", r.CegFax);
    read("FCEGEMAIL", r.CegEmail);
    read("FCEGBANKSZLA", r.CegBankszla);
    read("FCEGADOSZAM", r.CegAdoszam);
    read("FDEFRAKTAR", r.DefRaktar);
    read("FDEFKTGH", r.DefKtgh);
    read("FDEFFIZHATARIDO", r.DefFizhatarido);
    read("FDEFFIZMOD", r.DefFizmod);
    read("FDEFSZAMLAMEGJEGYZ", r.DefSzamlamegjegyz);
    read("FDEFVALUTAFORMAT", r.DefValutaformat);
    read("FDEFARRES", r.DefArres);
    read("FSZLAEMBLEMA", r.SzlaEmblema);
    read("FSZLAPELDANY", r.SzlaPeldany);
}

} // namespace

// Only these texts get defaults here; the numbers come from their in-class initialisers
// (SzlaPeldany 2, the others 0), and SzlaEmblema and Ido stay empty.
TBeallitasok::TBeallitasok()
    : CegNev(QStringLiteral("FCegNev")),
      CegOrszag(QStringLiteral("FCegOrszag")),
      CegIrsz(QStringLiteral("FCegIrsz")),
      CegTelep(QStringLiteral("FCegTelep")),
      CegUtca(QStringLiteral("FCegUtca")),
      CegTel(QStringLiteral("FCegTel")),
      CegFax(QStringLiteral("FCegFax")),
      CegEmail(QStringLiteral("FCegEmail")),
      CegBankszla(QStringLiteral("FCegBankszla")),
      CegAdoszam(QStringLiteral("FCegAdoszam")),
      DefFizmod(QStringLiteral("Készpénz")),
      DefSzamlamegjegyz(QStringLiteral("Köszönjük, hogy nálunk vásárolt!")),
      DefValutaformat(QStringLiteral("HUF"))
{
}

void TBeallitasok::LoadFromDataSet(const db::Statement &DataSet)
{
    // The shared reader fills every member except Ido; FIDO is read separately because
    // RBeallitasok has no such field.
    readSettingsRow(DataSet, *this);
    const db::Field &ido = DataSet.field(QStringLiteral("FIDO"));
    // A null FIDO gives an invalid QDateTime instead of converting the null.
    Ido = ido.isNull() ? QDateTime() : ido.asDateTime();
}

// Parameter names are the column names without their leading F.
void TBeallitasok::SaveToParams(db::Statement &Params, const QString &UserId, const QDateTime &Ido) const
{
    auto p = [&Params](const char *name) -> db::Param & { return Params.param(QString::fromLatin1(name)); };
    p("CEGNEV").setAsString(CegNev);
    p("CEGORSZAG").setAsString(CegOrszag);
    p("CEGIRSZ").setAsString(CegIrsz);
    p("CEGTELEP").setAsString(CegTelep);
    p("CEGUTCA").setAsString(CegUtca);
    p("CEGTEL").setAsString(CegTel);
    p("CEGFAX").setAsString(CegFax);
    p("CEGEMAIL").setAsString(CegEmail);
    p("CEGBANKSZLA").setAsString(CegBankszla);
    p("CEGADOSZAM").setAsString(CegAdoszam);
    p("DEFRAKTAR").setAsInteger(DefRaktar);
    p("DEFKTGH").setAsInteger(DefKtgh);
    p("DEFFIZHATARIDO").setAsInteger(DefFizhatarido);
    p("DEFFIZMOD").setAsString(DefFizmod);
    p("DEFSZAMLAMEGJEGYZ").setAsString(DefSzamlamegjegyz);
    p("DEFVALUTAFORMAT").setAsString(DefValutaformat);
    p("DEFARRES").setAsFloat(DefArres);
    // This is the argument Ido, which hides the member of the same name, so the row gets the time
    // passed in and not the time it was loaded with.
    p("IDO").setAsDateTime(Ido);
    p("USERID").setAsString(UserId);
    p("SZLAEMBLEMA").setAsString(SzlaEmblema);
    p("SZLAPELDANY").setAsInteger(SzlaPeldany);
}

void LoadCegAdatok()
{
    try {
        if (!DM)
            throw db::Error(QStringLiteral("Az adatmodul nem jött létre."));
        db::Statement &t = DM->stmt(QStringLiteral("tBeallit"));
        // Closed first so that open() below runs the select afresh even when it was left open
        // earlier.
        t.close();
        // Closed on every way out, so that no read stays open (with its
        // transaction) until the program ends.
        const db::StatementCloser closer(t);
        t.open();
        if (t.eof())
            return;   // no settings row yet: CegAdatok keeps its contents
        // Only the first row is read. Fields are copied one by one, so a failure partway leaves
        // the fields already copied changed.
        readSettingsRow(t, CegAdatok);
    } catch (const std::exception &e) {
        // A db::Error supplies its own message; any other std::exception is shown through what(),
        // decoded as UTF-8.
        const auto *dbError = dynamic_cast<const db::Error *>(&e);
        dialogs::MessageRequest request;
        request.caption = QGuiApplication::applicationDisplayName();
        request.text = dbError ? dbError->message() : QString::fromUtf8(e.what());
        request.icon = dialogs::Icon::Critical;
        request.buttons = dialogs::Ok;
        dialogs::service().message(request);
    }
}
