#include "core/beallitasok.h"

#include "core/datamodule.h"
#include "platform/database.h"
#include "platform/dialogservice.h"

#include <QGuiApplication>

RBeallitasok CegAdatok;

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
    auto text = [&DataSet](const char *name) { return DataSet.field(QString::fromLatin1(name)).asString(); };
    auto integer = [&DataSet](const char *name) { return DataSet.field(QString::fromLatin1(name)).asInteger(); };

    CegNev = text("FCEGNEV");
    CegOrszag = text("FCEGORSZAG");
    CegIrsz = text("FCEGIRSZ");
    CegTelep = text("FCEGTELEP");
    CegUtca = text("FCEGUTCA");
    CegTel = text("FCEGTEL");
    CegFax = text("FCEGFAX");
    CegEmail = text("FCEGEMAIL");
    CegBankszla = text("FCEGBANKSZLA");
    CegAdoszam = text("FCEGADOSZAM");
    DefRaktar = integer("FDEFRAKTAR");
    DefKtgh = integer("FDEFKTGH");
    DefFizhatarido = integer("FDEFFIZHATARIDO");
    DefFizmod = text("FDEFFIZMOD");
    DefSzamlamegjegyz = text("FDEFSZAMLAMEGJEGYZ");
    DefValutaformat = text("FDEFVALUTAFORMAT");
    DefArres = DataSet.field(QStringLiteral("FDEFARRES")).asFloat();
    SzlaEmblema = text("FSZLAEMBLEMA");
    SzlaPeldany = integer("FSZLAPELDANY");
}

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
        t.close();
        t.open();
        if (t.eof())
            return;   // no settings row yet: CegAdatok keeps its contents
        auto text = [&t](const char *name) { return t.field(QString::fromLatin1(name)).asString(); };
        auto integer = [&t](const char *name) { return t.field(QString::fromLatin1(name)).asInteger(); };
        RBeallitasok &c = CegAdatok;
        c.CegNev = text("FCEGNEV");
        c.CegOrszag = text("FCEGORSZAG");
        c.CegIrsz = text("FCEGIRSZ");
        c.CegTelep = text("FCEGTELEP");
        c.CegUtca = text("FCEGUTCA");
        c.CegTel = text("FCEGTEL");
        c.CegFax = text("FCEGFAX");
        c.CegEmail = text("FCEGEMAIL");
        c.CegBankszla = text("FCEGBANKSZLA");
        c.CegAdoszam = text("FCEGADOSZAM");
        c.DefRaktar = integer("FDEFRAKTAR");
        c.DefKtgh = text("FDEFKTGH");
        c.DefFizhatarido = integer("FDEFFIZHATARIDO");
        c.DefFizmod = text("FDEFFIZMOD");
        c.DefSzamlamegjegyz = text("FDEFSZAMLAMEGJEGYZ");
        c.DefValutaformat = text("FDEFVALUTAFORMAT");
        c.DefArres = t.field(QStringLiteral("FDEFARRES")).asFloat();
        c.SzlaEmblema = text("FSZLAEMBLEMA");
        c.SzlaPeldany = integer("FSZLAPELDANY");
        t.close();
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const db::Error *>(&e);
        dialogs::MessageRequest request;
        request.caption = QGuiApplication::applicationDisplayName();
        request.text = dbError ? dbError->message() : QString::fromUtf8(e.what());
        request.icon = dialogs::Icon::Critical;
        request.buttons = dialogs::Ok;
        dialogs::service().message(request);
    }
}
