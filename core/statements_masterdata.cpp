#include "core/datamodule.h"

#include <initializer_list>

// Settings, users, master data, items, property values and collector components.

namespace {

using db::ParamType;

struct TypeOf {
    const char *name;
    ParamType type;
};

// Declares every parameter of the SQL text: those listed with their type,
// all others as text.
std::vector<db::ParamDecl> declare(const QString &sql, std::initializer_list<TypeOf> typed)
{
    std::vector<db::ParamDecl> decls;
    const QStringList names = db::parseNamedParams(sql).names;
    for (const QString &name : names) {
        bool known = false;
        for (const db::ParamDecl &d : decls)
            known = known || d.name.compare(name, Qt::CaseInsensitive) == 0;
        if (known)
            continue;
        ParamType type = ParamType::Text;
        for (const TypeOf &t : typed)
            if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
                type = t.type;
        decls.push_back({name.toUpper(), type});
    }
    return decls;
}

class Catalogue {
public:
    explicit Catalogue(TDM &dm) : m_dm(dm) {}

    void add(const char *name, const char *sql, std::initializer_list<TypeOf> typed = {},
             std::vector<std::pair<QString, QString>> titles = {})
    {
        add(name, QString::fromUtf8(sql), typed, std::move(titles));
    }
    void add(const char *name, const QString &sql, std::initializer_list<TypeOf> typed = {},
             std::vector<std::pair<QString, QString>> titles = {})
    {
        m_dm.registerStatement(StatementDef{QString::fromLatin1(name), sql, declare(sql, typed), std::move(titles)});
    }

private:
    TDM &m_dm;
};

constexpr ParamType I = ParamType::Integer;
constexpr ParamType F = ParamType::Float;
constexpr ParamType TS = ParamType::Timestamp;
constexpr ParamType B = ParamType::Blob;

void registerSettingsAndUsers(Catalogue &c)
{
    c.add("tBeallit", "SELECT * FROM TBEALLIT");
    c.add("iBeallit",
          "INSERT INTO tBeallit ( FCEGNEV, FCEGORSZAG, FCEGIRSZ, FCEGTELEP, FCEGUTCA, FCEGTEL, FCEGFAX, FCEGEMAIL, "
          "FCEGBANKSZLA, FCEGADOSZAM, FDEFRAKTAR, FDEFKTGH, FDEFFIZHATARIDO, FDEFFIZMOD, FDEFSZAMLAMEGJEGYZ, "
          "FDEFVALUTAFORMAT, FDEFARRES, FSZLAEMBLEMA, FSZLAPELDANY, FUSER, FIDO ) VALUES ( :CEGNEV, :CEGORSZAG, "
          ":CEGIRSZ, :CEGTELEP, :CEGUTCA, :CEGTEL, :CEGFAX, :CEGEMAIL, :CEGBANKSZLA, :CEGADOSZAM, :DEFRAKTAR, "
          ":DEFKTGH, :DEFFIZHATARIDO, :DEFFIZMOD, :DEFSZAMLAMEGJEGYZ, :DEFVALUTAFORMAT, :DEFARRES, :SZLAEMBLEMA, "
          ":SZLAPELDANY, :USERID, :IDO )",
          {{"DEFRAKTAR", I}, {"DEFKTGH", I}, {"DEFFIZHATARIDO", I}, {"SZLAPELDANY", I}, {"DEFARRES", F}, {"IDO", TS}});
    c.add("uBeallit",
          "UPDATE tBeallit SET FCEGNEV = :CEGNEV, FCEGORSZAG = :CEGORSZAG, FCEGIRSZ = :CEGIRSZ, FCEGTELEP = :CEGTELEP, "
          "FCEGUTCA = :CEGUTCA, FCEGTEL = :CEGTEL, FCEGFAX = :CEGFAX, FCEGEMAIL = :CEGEMAIL, FCEGBANKSZLA = "
          ":CEGBANKSZLA, FCEGADOSZAM = :CEGADOSZAM, FDEFRAKTAR = :DEFRAKTAR, FDEFKTGH = :DEFKTGH, FDEFFIZHATARIDO = "
          ":DEFFIZHATARIDO, FDEFFIZMOD = :DEFFIZMOD, FDEFSZAMLAMEGJEGYZ = :DEFSZAMLAMEGJEGYZ, FDEFVALUTAFORMAT = "
          ":DEFVALUTAFORMAT, FDEFARRES = :DEFARRES, FSZLAEMBLEMA = :SZLAEMBLEMA, FSZLAPELDANY = :SZLAPELDANY, FUSER = "
          ":USERID, FIDO = :IDO",
          {{"DEFRAKTAR", I}, {"DEFKTGH", I}, {"DEFFIZHATARIDO", I}, {"SZLAPELDANY", I}, {"DEFARRES", F}, {"IDO", TS}});
    // The settings row's time stamp under a lock before an update (an update
    // writes only over the row as it was loaded), and the kind of a default
    // place, locked so that it cannot change before the save commits.
    c.add("qBeallitIdo", "SELECT FIDO FROM TBEALLIT WITH LOCK");
    c.add("qKtghTipusZarolt", "SELECT FTIPUS FROM TKOLTSEGHELYEK WHERE FAZONOSITO = :AZONOSITO WITH LOCK",
          {{"AZONOSITO", I}});

    // Passwords are stored as salted hashes: qUser selects the user by login
    // name only and the program checks the password (core/usercheck.h).
    c.add("qUser", "SELECT FUSERID, FPASSWORD, FTIPUS FROM TUSERS WHERE FUSERID = :USERID");
    c.add("uUserPassword", "UPDATE TUSERS SET FPASSWORD = :PASSWORD, FIDO = :IDO, FUSER = :USER WHERE FUSERID = :USERID",
          {{"IDO", TS}});
    c.add("qUserExist", "SELECT  * FROM TUSERS WHERE FUSERID = :USERID");
    c.add("iUser",
          "INSERT INTO TUSERS ( FUSERID, FPASSWORD, FTIPUS, FIDO, FUSER ) VALUES ( :USERID, :PASSWORD, :TIPUS, :IDO, "
          ":USER )",
          {{"IDO", TS}});
    c.add("uUser",
          "UPDATE TUSERS  SET FPASSWORD = :PASSWORD, FTIPUS = :TIPUS, FIDO = :IDO, FUSER = :USER WHERE FUSERID = :USERID",
          {{"IDO", TS}});
    c.add("dUser", "DELETE FROM  TUSERS WHERE FUSERID = :USERID");
    // Names, types and time stamps: the users tab and the rules that keep an
    // administrator; a user's time stamp under a lock before its update.
    c.add("tUsers", "SELECT FUSERID, FTIPUS, FIDO FROM TUSERS");
    c.add("qUserIdo", "SELECT FUSERID, FIDO FROM TUSERS WHERE FUSERID = :USERID WITH LOCK");
    // The logged-in user's type as it stands now (the users tab's rights);
    // locked inside the transaction that writes a user.
    c.add("qUserTipus", "SELECT FUSERID, FTIPUS FROM TUSERS WHERE FUSERID = :USERID");
    c.add("qUserTipusLock", "SELECT FUSERID, FTIPUS FROM TUSERS WHERE FUSERID = :USERID WITH LOCK");
}

// What the list windows need beyond the family of five statements per table:
// the row's time stamp under a lock before an update (an update writes only
// over the row as it was loaded), and what still uses a row before a delete.
void registerMasterDataGuards(Catalogue &c)
{
    const struct {
        const char *name;
        const char *table;
    } stamps[] = {{"qKtghIdo", "TKOLTSEGHELYEK"}, {"qCsoportIdo", "TCSOPORTOK"},      {"qTipusIdo", "TTIPUSOK"},
                  {"qAfaTipusIdo", "TAFATIPUSOK"}, {"qTulajdonsagIdo", "TTULAJDONSAGOK"}, {"qPartnerIdo", "TPARTNEREK"}};
    for (const auto &s : stamps)
        c.add(s.name,
              QStringLiteral("SELECT FIDO FROM %1 WHERE FAZONOSITO = :AZONOSITO WITH LOCK")
                  .arg(QLatin1String(s.table)),
              {{"AZONOSITO", I}});

    // A cost centre's positions: the position codes that begin with its id.
    c.add("qKtghKeszletDb", "SELECT COUNT(*) FROM TKESZLET WHERE FKTGH STARTING WITH :KTGHKOD");
    c.add("qKtghMozgasDb",
          "SELECT COUNT(*) FROM TANYAGMOZGAS WHERE FKTGH_ROL STARTING WITH :KTGHKOD OR FKTGH_RE STARTING WITH "
          ":KTGHKOD");
    c.add("qKtghBeallit", "SELECT FDEFRAKTAR, FDEFKTGH FROM TBEALLIT");
    c.add("qPartnerMozgasDb", "SELECT COUNT(*) FROM TANYAGMOZGAS WHERE FCEG = :AZONOSITO", {{"AZONOSITO", I}});
    c.add("qPartnerTorzsDb", "SELECT COUNT(*) FROM TTORZS WHERE FBESZALLITO = :AZONOSITO OR FGYARTO = :AZONOSITO",
          {{"AZONOSITO", I}});

    // The stored type before a type change (a type is not changed while the row is in use).
    c.add("qKtghTipus", "SELECT FTIPUS FROM TKOLTSEGHELYEK WHERE FAZONOSITO = :AZONOSITO", {{"AZONOSITO", I}});
    // One place, as the lists load it: where a use that stands in the way lies.
    c.add("qKoltseghely", "SELECT * FROM TKOLTSEGHELYEK WHERE FAZONOSITO = :AZONOSITO", {{"AZONOSITO", I}});
    // The stored group function of a group, and of a type's group.
    c.add("qCsoportFunkcio", "SELECT FFUNKCIO FROM TCSOPORTOK WHERE FAZONOSITO = :AZONOSITO", {{"AZONOSITO", I}});
    c.add("qTipusFunkcio",
          "SELECT cs.FFUNKCIO FROM TTIPUSOK ti JOIN TCSOPORTOK cs ON cs.FAZONOSITO = ti.FCSOPORT WHERE ti.FAZONOSITO = "
          ":AZONOSITO",
          {{"AZONOSITO", I}});
    c.add("qPartnerTipus", "SELECT FTIPUS FROM TPARTNEREK WHERE FAZONOSITO = :AZONOSITO", {{"AZONOSITO", I}});

    // The master item window: the item's time stamp under a lock before an
    // update, and whether a property definition still exists.
    c.add("qTorzsIdo", "SELECT FIDO FROM TTORZS WHERE FRAKTKOD = :RAKTKOD WITH LOCK");
    c.add("qTulajdonsagLetezik", "SELECT COUNT(*) FROM TTULAJDONSAGOK WHERE FAZONOSITO = :AZONOSITO",
          {{"AZONOSITO", I}});
}

void registerMasterData(Catalogue &c)
{
    // Cost centres and warehouses.
    c.add("tKoltseghelyek", "SELECT * FROM TKOLTSEGHELYEK ORDER BY FNEV");
    c.add("iKoltseghely", "INSERT INTO TKOLTSEGHELYEK ( FNEV, FTIPUS, FUSER, FIDO ) VALUES ( :NEV, :TIPUS, :USERID, :IDO )",
          {{"TIPUS", I}, {"IDO", TS}});
    c.add("uKoltseghely",
          "UPDATE TKOLTSEGHELYEK SET FNEV = :NEV, FTIPUS = :TIPUS, FUSER = :USERID, FIDO = :IDO WHERE FAZONOSITO = "
          ":AZONOSITO",
          {{"TIPUS", I}, {"AZONOSITO", I}, {"IDO", TS}});
    c.add("qKtghAzon", "SELECT fAzonosito, fNev, fTipus, fIdo, fUser FROM tKoltseghelyek WHERE fNev = :Nev");
    c.add("dKoltseghelyek", "DELETE FROM TKOLTSEGHELYEK WHERE FAZONOSITO = :AZONOSITO", {{"AZONOSITO", I}});

    // Groups.
    c.add("tCsoportok", "SELECT * FROM TCSOPORTOK ORDER BY FNEV");
    c.add("iCsoportok",
          "INSERT INTO TCSOPORTOK ( FNEV, FLEIRAS, FFUNKCIO, FUSER, FIDO ) VALUES ( :NEV, :LEIRAS, :FUNKCIO, :USERID, "
          ":IDO )",
          {{"FUNKCIO", I}, {"IDO", TS}});
    c.add("uCsoportok",
          "UPDATE TCSOPORTOK SET FNEV = :NEV, FLEIRAS = :LEIRAS, FFUNKCIO = :FUNKCIO, FUSER = :USERID, FIDO = :IDO "
          "WHERE FAZONOSITO = :AZONOSITO",
          {{"FUNKCIO", I}, {"AZONOSITO", I}, {"IDO", TS}});
    c.add("qCsoportAzon", "SELECT fAzonosito, fNev, fLeiras, fFunkcio, fIdo, fUser FROM tCsoportok WHERE fNev = :Nev");
    c.add("dCsoport", "DELETE FROM TCSOPORTOK WHERE FAZONOSITO = :AZONOSITO", {{"AZONOSITO", I}});

    // Types within groups.
    c.add("tTipusok", "SELECT * FROM TTIPUSOK ORDER BY FNEV, FCSOPORT");
    c.add("iTipusok",
          "INSERT INTO TTIPUSOK ( FNEV, FCSOPORT, FLEIRAS, FUSER, FIDO ) VALUES ( :NEV, :CSOPORT, :LEIRAS, :USERID, "
          ":IDO )",
          {{"CSOPORT", I}, {"IDO", TS}});
    // CSOPORT travels as text here; the server converts it.
    c.add("uTipusok",
          "UPDATE TTIPUSOK SET FNEV = :NEV, FCSOPORT = :CSOPORT, FLEIRAS = :LEIRAS, FUSER = :USERID, FIDO = :IDO WHERE "
          "FAZONOSITO = :AZONOSITO",
          {{"IDO", TS}, {"AZONOSITO", I}});
    c.add("qTipusAzon",
          "SELECT fAzonosito, fNev, fLeiras, fIdo, fUser FROM tTipusok WHERE fNev = :Nev AND fCsoport  = :Csoport",
          {{"CSOPORT", I}});
    c.add("dTipus", "DELETE FROM TTIPUSOK WHERE FAZONOSITO = :AZONOSITO", {{"AZONOSITO", I}});

    // VAT keys.
    c.add("tAfaTipusok", "SELECT * FROM TAFATIPUSOK ORDER BY FNEV");
    c.add("iAfaTipusok", "INSERT INTO TAFATIPUSOK( FNEV, FAFA, FUSER, FIDO ) VALUES ( :NEV, :AFA, :USERID, :IDO )",
          {{"AFA", F}, {"IDO", TS}});
    c.add("uAfaTipusok",
          "UPDATE TAFATIPUSOK SET FNEV = :NEV, FAFA = :AFA, FUSER = :USERID, FIDO = :IDO WHERE FAZONOSITO = :AZONOSITO",
          {{"AFA", F}, {"IDO", TS}, {"AZONOSITO", I}});
    c.add("qAfaTipusAzon", "SELECT fAzonosito, fNev, fAfa, fIdo, fUser FROM tAfaTipusok WHERE fNev = :Nev");
    c.add("dAfaTipusok", "DELETE FROM TAFATIPUSOK WHERE FAZONOSITO = :AZONOSITO", {{"AZONOSITO", I}});

    // Item-property definitions (the insert and update names are spelt this way).
    c.add("tTulajdonsagok", "SELECT * FROM TTULAJDONSAGOK ORDER BY FNEV");
    c.add("iTulajdonsgok",
          "INSERT INTO TTULAJDONSAGOK ( FNEV, FTIPUS, FLEIRAS, FUSER, FIDO ) VALUES ( :NEV, :TIPUS, :LEIRAS, :USERID, "
          ":IDO )",
          {{"TIPUS", I}, {"IDO", TS}});
    c.add("uTulajdonsgok",
          "UPDATE TTULAJDONSAGOK SET FNEV = :NEV, FTIPUS = :TIPUS, FLEIRAS = :LEIRAS, FUSER = :USERID, FIDO = :IDO "
          "WHERE FAZONOSITO = :AZONOSITO",
          {{"TIPUS", I}, {"AZONOSITO", I}, {"IDO", TS}});
    c.add("qTulajdonsagAzon",
          "SELECT fAzonosito, fNev, fTipus, fLeiras, fIdo, fUser FROM tTulajdonsagok WHERE fNev = :Nev");
    c.add("dTulajdonsagok", "DELETE FROM TTULAJDONSAGOK WHERE FAZONOSITO = :AZONOSITO", {{"AZONOSITO", I}});

    // Partners.
    c.add("tPartnerek", "SELECT * FROM TPARTNEREK ORDER BY FNEV");
    c.add("iPartnerek",
          "INSERT INTO TPARTNEREK ( FNEV, FTIPUS, FORSZAG, FIRSZ, FTELEPULES, FUTCA, FTELEFON, FFAX, FEMAIL, "
          "FBANKSZLA, FADOSZAM, FKARTYASZAM, FKEDVEZMENY, FUSER, FIDO ) VALUES ( :NEV, :TIPUS, :ORSZAG, :IRSZ, "
          ":TELEPULES, :UTCA, :TELEFON, :FAX, :EMAIL, :BANKSZLA, :ADOSZAM, :KARTYASZAM, :KEDVEZMENY, :USERID, :IDO )",
          {{"TIPUS", I}, {"KEDVEZMENY", F}, {"IDO", TS}});
    c.add("uPartnerek",
          "UPDATE TPARTNEREK SET FNEV = :NEV, FTIPUS = :TIPUS, FORSZAG = :ORSZAG, FIRSZ = :IRSZ, FTELEPULES = "
          ":TELEPULES, FUTCA = :UTCA, FTELEFON = :TELEFON, FFAX = :FAX, FEMAIL = :EMAIL, FBANKSZLA = :BANKSZLA, "
          "FADOSZAM = :ADOSZAM, FKARTYASZAM = :KARTYASZAM, FKEDVEZMENY = :KEDVEZMENY, FUSER = :USERID, FIDO = :IDO "
          "WHERE FAZONOSITO = :AZONOSITO",
          {{"TIPUS", I}, {"AZONOSITO", I}, {"KEDVEZMENY", F}, {"IDO", TS}});
    c.add("qPartnerekAzon",
          "SELECT FAZONOSITO, FTIPUS, FORSZAG, FIRSZ, FTELEPULES, FUTCA, FTELEFON, FFAX, FEMAIL, FBANKSZLA, FADOSZAM, "
          "FKARTYASZAM, FKEDVEZMENY, FUSER, FIDO FROM tPartnerek WHERE fNev = :Nev");
    c.add("dPartnerek", "DELETE FROM TPARTNEREK WHERE FAZONOSITO = :AZONOSITO", {{"AZONOSITO", I}});
}

void registerItems(Catalogue &c)
{
    const std::initializer_list<TypeOf> itemTypes{{"BESZALLITO", I}, {"GYARTO", I},     {"CSOPTIP", I},
                                                  {"AFATIPUS", I},   {"DEFBESZAR", F},  {"DEFELADAR", F},
                                                  {"MINKESZLET", F}, {"BESZIDO", F},    {"IMAGE", B},
                                                  {"IDO", TS}};
    c.add("iTorzs",
          "INSERT INTO TTORZS ( FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FDEFBESZAR, "
          "FDEFELADAR, FMINKESZLET, FBESZIDO, FEGYSEG, FITJ, FLEIRAS, FIMAGE, FIDO, FUSER ) VALUES ( :RAKTKOD, "
          ":RENDKOD, :NEV, :BESZALLITO, :GYARTO, :CSOPTIP, :AFATIPUS, :DEFBESZAR, :DEFELADAR, :MINKESZLET, :BESZIDO, "
          ":EGYSEG, :ITJ, :LEIRAS, :IMAGE, :IDO, :USERID )",
          itemTypes);
    c.add("uTorzs",
          "UPDATE TTORZS SET FRENDKOD = :RENDKOD, FNEV = :NEV, FBESZALLITO = :BESZALLITO, FGYARTO = :GYARTO, FCSOPTIP "
          "= :CSOPTIP, FAFATIPUS  = :AFATIPUS, FDEFBESZAR = :DEFBESZAR, FDEFELADAR = :DEFELADAR, FMINKESZLET = "
          ":MINKESZLET, FBESZIDO = :BESZIDO, FEGYSEG  = :EGYSEG, FITJ  = :ITJ, FLEIRAS = :LEIRAS, FIMAGE = :IMAGE, "
          "FIDO = :IDO, FUSER = :USERID WHERE FRAKTKOD = :RAKTKOD",
          itemTypes);
    c.add("qTorzsRaktKod",
          "SELECT FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FDEFBESZAR, FDEFELADAR, "
          "FMINKESZLET, FBESZIDO, FEGYSEG, FITJ, FLEIRAS, FIMAGE, FIDO, FUSER FROM tTorzs WHERE FRAKTKOD = :RAKTKOD");
    c.add("qTorzsRendKodBesz",
          "SELECT FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FDEFBESZAR, FDEFELADAR, "
          "FMINKESZLET, FBESZIDO, FEGYSEG, FITJ, FLEIRAS, FIMAGE, FIDO, FUSER FROM tTorzs WHERE FBESZALLITO = "
          ":BESZALLITO AND FRENDKOD = :RENDKOD",
          {{"BESZALLITO", I}});
    c.add("qTorzsAlap",
          // One row per item: the property criteria of the search test the
          // item's values in a subquery of their own (masterdata/torzskereses).
          "SELECT t1.FRAKTKOD AS RaktKod, t1.FRENDKOD As RendKod, t1.FNEV AS Nev, pbe.FNEV Beszallito, "
          "pgy.FNEV Gyarto, cs.FNEV AS Csoport, t3.FNEV AS Tipus, a1.FNEV AS AFA, t1.FDEFBESZAR AS BeszAr, "
          "t1.FDEFELADAR  AS EladAr, t1.FMINKESZLET AS MinKeszlet, t1.FBESZIDO  AS BeszIdo, t1.FEGYSEG AS Egyseg, "
          "t1.FITJ  AS VtszSzj, t1.FIDO AS Modositva, t1.FUSER  AS Felhasznalo FROM TTORZS t1, "
          "TCSOPORTOK cs, TTIPUSOK t3, TPARTNEREK pbe, TPARTNEREK pgy, TAFATIPUSOK a1 WHERE "
          "t1.FBESZALLITO = pbe.FAZONOSITO AND t1.FGYARTO = pgy.FAZONOSITO AND t1.FCSOPTIP = t3.FAZONOSITO  AND "
          "t3.FCSOPORT = cs.FAZONOSITO AND t1.FAFATIPUS = a1.FAZONOSITO",
          {},
          {{QStringLiteral("RAKTKOD"), QStringLiteral("Raktári kód")},
           {QStringLiteral("RENDKOD"), QStringLiteral("Rendelési kód")},
           {QStringLiteral("NEV"), QStringLiteral("Megnevezés")},
           {QStringLiteral("BESZALLITO"), QStringLiteral("Beszállító")},
           {QStringLiteral("GYARTO"), QStringLiteral("Gyártó")},
           {QStringLiteral("CSOPORT"), QStringLiteral("Csoport")},
           {QStringLiteral("TIPUS"), QStringLiteral("Típus")},
           {QStringLiteral("AFA"), QStringLiteral("ÁFA")},
           {QStringLiteral("BESZAR"), QStringLiteral("Nettó besz. ár")},
           {QStringLiteral("ELADAR"), QStringLiteral("Nettó elad. ár")},
           {QStringLiteral("MINKESZLET"), QStringLiteral("Min. készlet")},
           {QStringLiteral("BESZIDO"), QStringLiteral("Besz. idő")},
           {QStringLiteral("EGYSEG"), QStringLiteral("Egység")},
           {QStringLiteral("VTSZSZJ"), QStringLiteral("Vtsz./Szj.")},
           {QStringLiteral("MODOSITVA"), QStringLiteral("Módosítva")},
           {QStringLiteral("FELHASZNALO"), QStringLiteral("Felhasználó")}});
    // Grouped rather than distinct: the server walks the name index in order
    // instead of sorting every row.
    c.add("qTorzsNevek", "select fnev from ttorzs group by fnev order by fnev");
    // What tells, without reading the names, that they may have changed: a
    // write leaves its transaction's number on the row, a delete lowers the
    // count; a transaction older than that number but still running could
    // write later under an older number.
    c.add("qTorzsNevekValtozas",
          "SELECT COUNT(*), MAX(RDB$RECORD_VERSION), (SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE), "
          "(SELECT MON$CREATION_DATE FROM MON$DATABASE), CURRENT_CONNECTION FROM TTORZS");
    c.add("dTorzs", "DELETE FROM TTORZS WHERE FRAKTKOD = :RAKTKOD");

    // Property values of items.
    c.add("iTulajErtek",
          "INSERT INTO TTULAJERTEK ( FRAKTKOD, FTULAJDONSAG, FSTRING, FDOUBLE, FUSER, FIDO ) VALUES ( :RAKTKOD, "
          ":TULAJDONSAG, :STRING, :DOUBLE, :USERID, :IDO )",
          {{"TULAJDONSAG", I}, {"DOUBLE", F}, {"IDO", TS}});
    c.add("uTulajErtek",
          "UPDATE TTULAJERTEK SET FRAKTKOD = :RAKTKOD, FTULAJDONSAG = :TULAJDONSAG, FSTRING = :STRING, FDOUBLE  = "
          ":DOUBLE, FUSER = :USERID, FIDO = :IDO WHERE FAZONOSITO = :AZONOSITO",
          {{"TULAJDONSAG", I}, {"AZONOSITO", I}, {"DOUBLE", F}, {"IDO", TS}});
    c.add("qTulajErtekAzon",
          "SELECT FAZONOSITO, FRAKTKOD, FTULAJDONSAG, FSTRING, FDOUBLE, FUSER, FIDO FROM tTulajErtek WHERE FRAKTKOD = "
          ":RAKTKOD AND FTULAJDONSAG = :TULAJDONSAG",
          {{"TULAJDONSAG", I}});
    c.add("qTulajErtekekRaktKod",
          "SELECT FAZONOSITO, FRAKTKOD, FTULAJDONSAG, FSTRING, FDOUBLE, FUSER, FIDO FROM tTulajErtek WHERE FRAKTKOD = "
          ":RAKTKOD");
    c.add("dTulajErtekRaktkod", "DELETE FROM TTULAJERTEK WHERE FRAKTKOD = :RAKTKOD");
    c.add("dTulajErtekTulajAzon", "DELETE FROM TTULAJERTEK WHERE FTULAJDONSAG = :TULAJDONSAG", {{"TULAJDONSAG", I}});

    // Components of collector items.
    c.add("qRaktGyujtoRaktkod",
          "SELECT fTetelkod, fMennyiseg FROM tRaktGyujto WHERE fGyujtoKod = :RaktKod ORDER BY fTetelkod");
    c.add("iRaktGyujto",
          "INSERT INTO tRaktGyujto ( fGyujtoKod, fTetelkod, fMennyiseg ) VALUES ( :Gyujtokod, :Tetelkod, :Mennyiseg )",
          {{"MENNYISEG", F}});
    c.add("dRaktGyujtoGyujtokodTetelkod",
          "DELETE FROM tRaktGyujto WHERE fGyujtoKod = :Gyujtokod AND fTetelkod = :Tetelkod");
    c.add("dRaktGyujtoGyujtoKod", "DELETE FROM tRaktGyujto WHERE fGyujtoKod = :Gyujtokod");

    // What stands in the way of a group change (core/gyujtoszabaly.h). The
    // items touched: one by its code, those of a type, or those of a group;
    // their function is the one stored now. A guarded change reads these in
    // its checking transaction, which fails on any row in flight that it
    // visits: so each statement comes in one form per kind of touched items,
    // named with the suffix "Tetel", "Tipus" or "Csoport", that reaches the
    // items, their components and their stock rows through indexes alone and
    // visits no row of other items, collectors or places. The server keeps
    // the order of outer joins as written: from the touched items on, each
    // table is reached through the rows before it, and the conditions in the
    // WHERE that need the joined row (a component, a stock row) make the
    // result that of inner joins.
    const struct {
        const char *suffix;
        const char *items;   // t, ti and cs
        const char *where;
    } touched[] = {
        {"Tetel",
         "TTORZS t LEFT JOIN TTIPUSOK ti ON ti.FAZONOSITO = t.FCSOPTIP LEFT JOIN TCSOPORTOK cs ON cs.FAZONOSITO = "
         "ti.FCSOPORT",
         "t.FRAKTKOD = :RAKTKOD"},
        {"Tipus",
         "TTORZS t LEFT JOIN TTIPUSOK ti ON ti.FAZONOSITO = t.FCSOPTIP LEFT JOIN TCSOPORTOK cs ON cs.FAZONOSITO = "
         "ti.FCSOPORT",
         "t.FCSOPTIP = :TIPUS"},
        {"Csoport",
         "TCSOPORTOK cs LEFT JOIN TTIPUSOK ti ON ti.FCSOPORT = cs.FAZONOSITO LEFT JOIN TTORZS t ON t.FCSOPTIP = "
         "ti.FAZONOSITO",
         "cs.FAZONOSITO = :CSOPORT"},
    };
    // Stock in a collector's boxes, of whatever item, is found by the box
    // code: the rows whose position code ends with the collector's code, that
    // is whose reversed code starts with the reversed collector's code (the
    // index KESZLET_HELY_FORDITVA).
    const struct {
        const char *name;
        const char *sql;   // %1: the touched items, %2: which
    } byTouched[] = {
        {"qGyujtoElemeTorzs",
         "SELECT g.FGYUJTOKOD, g.FTETELKOD FROM %1 LEFT JOIN TRAKTGYUJTO g ON g.FTETELKOD = t.FRAKTKOD WHERE %2 AND "
         "COALESCE(cs.FFUNKCIO, 0) <> 2 AND g.FGYUJTOKOD IS NOT NULL ORDER BY g.FTETELKOD, g.FGYUJTOKOD"},
        {"qSajatKeszletTorzs",
         "SELECT k.FANYAGKOD, k.FKTGH, k.FMENNYISEG FROM %1 LEFT JOIN TKESZLET k ON k.FANYAGKOD = t.FRAKTKOD WHERE %2 "
         "AND COALESCE(cs.FFUNKCIO, 0) <> 2 AND k.FMENNYISEG <> 0 ORDER BY k.FANYAGKOD, k.FKTGH"},
        // Stock in the boxes of the touched collectors.
        {"qGyujtoDobozKeszletTorzs",
         "SELECT t.FRAKTKOD, k.FANYAGKOD, k.FKTGH, k.FMENNYISEG FROM %1 LEFT JOIN TKESZLET k ON REVERSE(k.FKTGH) "
         "STARTING WITH REVERSE(t.FRAKTKOD) WHERE %2 AND cs.FFUNKCIO = 2 AND k.FMENNYISEG <> 0 ORDER BY t.FRAKTKOD, "
         "k.FKTGH, k.FANYAGKOD"},
        // The same for the collectors of the touched items that are
        // components and not activities yet.
        {"qGyujtoElemDobozKeszletTorzs",
         "SELECT g.FTETELKOD, g.FGYUJTOKOD, k.FANYAGKOD, k.FKTGH, k.FMENNYISEG FROM %1 LEFT JOIN TRAKTGYUJTO g ON "
         "g.FTETELKOD = t.FRAKTKOD LEFT JOIN TKESZLET k ON REVERSE(k.FKTGH) STARTING WITH REVERSE(g.FGYUJTOKOD) "
         "WHERE %2 AND COALESCE(cs.FFUNKCIO, 0) <> 1 AND k.FMENNYISEG <> 0 ORDER BY g.FTETELKOD, g.FGYUJTOKOD, "
         "k.FKTGH, k.FANYAGKOD"},
        // Stock on a work sheet of the touched items that are components and
        // not activities yet.
        {"qGyujtoElemMunkalapKeszletTorzs",
         "SELECT g.FTETELKOD, g.FGYUJTOKOD, k.FANYAGKOD, k.FKTGH, k.FMENNYISEG FROM %1 LEFT JOIN TRAKTGYUJTO g ON "
         "g.FTETELKOD = t.FRAKTKOD LEFT JOIN TKESZLET k ON k.FANYAGKOD = g.FTETELKOD AND k.FKTGH STARTING WITH "
         "'0000MLAP' WHERE %2 AND COALESCE(cs.FFUNKCIO, 0) <> 1 AND k.FMENNYISEG <> 0 ORDER BY g.FTETELKOD, "
         "g.FGYUJTOKOD, k.FKTGH"},
    };
    for (const auto &s : byTouched)
        for (const auto &t : touched)
            c.add((QByteArray(s.name) + t.suffix).constData(),
                  QString::fromLatin1(s.sql).arg(QLatin1String(t.items), QLatin1String(t.where)),
                  {{"TIPUS", I}, {"CSOPORT", I}});
    // Stock on a work sheet of a component of the collector's own.
    c.add("qGyujtoMunkalapKeszlet",
          "SELECT g.FGYUJTOKOD, k.FANYAGKOD, k.FKTGH, k.FMENNYISEG FROM TRAKTGYUJTO g LEFT JOIN TKESZLET k ON "
          "k.FANYAGKOD = g.FTETELKOD AND k.FKTGH STARTING WITH '0000MLAP' WHERE g.FGYUJTOKOD = :RAKTKOD AND "
          "k.FMENNYISEG <> 0 ORDER BY k.FANYAGKOD, k.FKTGH");
    // A collector's make-up as stored now, with the functions it relies on:
    // one row per component (none without components), each with the
    // collector's function; no row when the item is gone.
    c.add("qGyujtoOsszetetel",
          "SELECT COALESCE(gcs.FFUNKCIO, 0) AS FGYUJTOFUNKCIO, g.FTETELKOD, g.FMENNYISEG, COALESCE(cs.FFUNKCIO, 0) "
          "AS FFUNKCIO FROM TTORZS gt LEFT JOIN TTIPUSOK gti ON gti.FAZONOSITO = gt.FCSOPTIP LEFT JOIN TCSOPORTOK gcs "
          "ON gcs.FAZONOSITO = gti.FCSOPORT LEFT JOIN TRAKTGYUJTO g ON g.FGYUJTOKOD = gt.FRAKTKOD LEFT JOIN TTORZS t "
          "ON t.FRAKTKOD = g.FTETELKOD LEFT JOIN TTIPUSOK ti ON ti.FAZONOSITO = t.FCSOPTIP LEFT JOIN TCSOPORTOK cs ON "
          "cs.FAZONOSITO = ti.FCSOPORT WHERE gt.FRAKTKOD = :RAKTKOD ORDER BY g.FTETELKOD");
}

} // namespace

void registerMasterDataStatements(TDM &dm)
{
    Catalogue c(dm);
    registerSettingsAndUsers(c);
    registerMasterData(c);
    registerMasterDataGuards(c);
    registerItems(c);
}
