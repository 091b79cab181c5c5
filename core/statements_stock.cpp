/*
 * Registers the named SQL statements for stock rows and material movements with the data module,
 * each with its typed parameters and, for list queries, column titles keyed by result alias.
 * registerStockStatements is the only entry point: it fills the stock-row group first, then the
 * movement group. Both movement inserts are built from the same SQL text and the same parameter
 * list, so they always write the same columns. Plain reads and writes sit beside locked reads
 * (WITH LOCK) and guarded writes that match only unposted rows (FKONYVELVE = 0).
 */
#include "core/datamodule.h"

// Stock rows and movements.
//
// Besides the catalogue the windows know by name, a few statements serve the
// movement engine's safety: row locks taken inside the caller's transaction
// (..Zarolt), the movement insert that returns its key (iAnyagMozgasAzon), and
// the guarded posting and deletion of recorded rows (..NemKonyvelt).

namespace {

using db::ParamType;

// Short aliases for the parameter types, used in every declaration below.
constexpr ParamType Text = ParamType::Text;
constexpr ParamType Int = ParamType::Integer;
constexpr ParamType Float = ParamType::Float;
constexpr ParamType Date = ParamType::Date;
constexpr ParamType Stamp = ParamType::Timestamp;

// Shared by iAnyagMozgas and iAnyagMozgasAzon; the latter appends " RETURNING FAZONOSITO", so this
// text must end with the VALUES list's closing parenthesis. FUSER is bound from :USERID.
const QString kMovementInsert = QStringLiteral(
    "INSERT INTO TANYAGMOZGAS ( FDATUM, FMOZGASKOD, FANYAGKOD, FANYAGNEV, FNETTOAR, FEGYSEG, "
    "FMENNYISEG, FKTGH_ROL, FKTGH_RE, FCEG, FBIZONYLATSZAM, FUSER, FELOZMENY, FKONYVELVE, FIDO, "
    "FFIFO ) VALUES ( :DATUM, :MOZGASKOD, :ANYAGKOD, :ANYAGNEV, :NETTOAR, :EGYSEG, :MENNYISEG, "
    ":KTGH_ROL, :KTGH_RE, :CEG, :BIZONYLATSZAM, :USERID, :ELOZMENY, :KONYVELVE, :IDO, :FIFO )");

// One declaration per named parameter of kMovementInsert. A column added to the insert needs a
// matching entry here, or that parameter is left without a declared type. Each call returns a
// fresh vector, so the two inserts do not share one instance.
std::vector<db::ParamDecl> movementInsertParams()
{
    return {{"DATUM", Date},       {"MOZGASKOD", Int}, {"ANYAGKOD", Text},     {"ANYAGNEV", Text},
            {"NETTOAR", Float},    {"EGYSEG", Text},   {"MENNYISEG", Float},   {"KTGH_ROL", Text},
            {"KTGH_RE", Text},     {"CEG", Int},       {"BIZONYLATSZAM", Text}, {"USERID", Text},
            {"ELOZMENY", Int},     {"KONYVELVE", Int}, {"IDO", Stamp},         {"FIFO", Float}};
}

// Statements on tKeszlet, whose rows are keyed by position code (fKtgh) and item code (fAnyagkod).
void registerStockRowStatements(TDM &dm)
{
    // Unlocked read of one stock row; qKeszletZarolt below is the same query with WITH LOCK.
    dm.registerStatement({"qKeszlet",
                          "SELECT fKtgh, fAnyagkod, fMennyiseg, fErtek, fIdo, fUser FROM tKeszlet "
                          "WHERE fKtgh = :Ktgh AND fAnyagkod = :Anyagkod",
                          {{"KTGH", Text}, {"ANYAGKOD", Text}},
                          {}});
    dm.registerStatement({"iKeszlet",
                          "INSERT INTO tKeszlet ( fKtgh, fAnyagkod, fMennyiseg, fErtek, fIdo, fUser )"
                          "VALUES( :Ktgh, :Anyagkod, :Mennyiseg, :Ertek, :Ido, :UserID )",
                          {{"KTGH", Text},
                           {"ANYAGKOD", Text},
                           {"MENNYISEG", Float},
                           {"ERTEK", Float},
                           {"IDO", Stamp},
                           {"USERID", Text}},
                          {}});
    // Removes the row only when both quantity and value are zero, so a row that still holds stock
    // or value stays even if this runs after an update.
    dm.registerStatement({"dKeszletUres",
                          "DELETE FROM tKeszlet WHERE fKtgh = :Ktgh AND fAnyagkod = :Anyagkod "
                          "AND fMennyiseg = 0 AND fErtek = 0",
                          {{"KTGH", Text}, {"ANYAGKOD", Text}},
                          {}});
    // Sets quantity and value to the bound values rather than adding to them, so the caller
    // computes the new totals, typically from a read of the same row in the same transaction.
    dm.registerStatement({"uKeszlet",
                          "UPDATE tKeszlet SET fMennyiseg = :Mennyiseg, fErtek = :Ertek, fIdo = :Ido, "
                          "fUser = :UserID WHERE fKtgh = :Ktgh AND fAnyagkod = :Anyagkod",
                          {{"MENNYISEG", Float},
                           {"ERTEK", Float},
                           {"IDO", Stamp},
                           {"USERID", Text},
                           {"KTGH", Text},
                           {"ANYAGKOD", Text}},
                          {}});
    // Every row at one exact position code, of any quantity.
    dm.registerStatement({"qRaktariHely", "SELECT * FROM TKESZLET WHERE FKTGH = :RAKTHELY",
                          {{"RAKTHELY", Text}}, {}});
    // Only rows with a positive quantity; zero and negative rows are left out.
    dm.registerStatement({"qKeszletTabla", "SELECT * FROM TKESZLET WHERE FMENNYISEG > 0", {}, {}});
    // The LIKELAKTAR pattern is bound as given, so the caller supplies any wildcards it wants
    // matched.
    dm.registerStatement({"qTetelRaktPozMenny",
                          "SELECT FKTGH, FMENNYISEG FROM TKESZLET WHERE FMENNYISEG > 0 AND "
                          "FANYAGKOD = :RAKTKOD AND FKTGH LIKE :LIKELAKTAR",
                          {{"RAKTKOD", Text}, {"LIKELAKTAR", Text}},
                          {}});
    // Groups by the first four characters of the position code (aliased RAKTAR) and by item, then
    // HAVING keeps the one requested group, so at most one row comes back. Example: rows '0001A'
    // with 3 and '0001B' with 2 of the same item give MENNYISEG 5 for STRRAKTAR '0001'.
    dm.registerStatement({"qRaktKeszlet",
                          "SELECT SUBSTR(FKTGH,1,4) AS RAKTAR, FANYAGKOD, SUM(FMENNYISEG)  AS "
                          "MENNYISEG FROM TKESZLET GROUP BY SUBSTR(FKTGH,1,4), FANYAGKOD HAVING "
                          "SUBSTR(FKTGH,1,4) = :STRRAKTAR AND FANYAGKOD = :ANYAGKOD",
                          {{"STRRAKTAR", Text}, {"ANYAGKOD", Text}},
                          {}});
    // Sums an item's quantity over all positions except those whose code begins with '0000'; with
    // no matching rows SUM yields NULL.
    dm.registerStatement({"qOsszKeszlet",
                          "SELECT SUM(FMENNYISEG) AS MENNYISEG FROM TKESZLET WHERE FANYAGKOD = "
                          ":ANYAGKOD AND SUBSTR(FKTGH,1,4) <> '0000'",
                          {{"ANYAGKOD", Text}},
                          {}});

    // The engine's row lock: re-reads one stock row inside the running
    // transaction and holds it until commit or rollback.
    dm.registerStatement({"qKeszletZarolt",
                          "SELECT fKtgh, fAnyagkod, fMennyiseg, fErtek, fIdo, fUser FROM tKeszlet "
                          "WHERE fKtgh = :Ktgh AND fAnyagkod = :Anyagkod WITH LOCK",
                          {{"KTGH", Text}, {"ANYAGKOD", Text}},
                          {}});
}

// Movement statements; the engine's locked and guarded variants are registered at the end.
void registerMovementStatements(TDM &dm)
{
    // Plain insert; use iAnyagMozgasAzon when the new row's key is needed.
    dm.registerStatement({"iAnyagMozgas", kMovementInsert, movementInsertParams(), {}});
    // An item's movements at or after a time stamp, newest key first.
    dm.registerStatement({"qAnyagMozgasRaktKodIdo",
                          "SELECT * FROM TANYAGMOZGAS WHERE FANYAGKOD = :RAKTKOD AND FIDO >= :IDO "
                          "ORDER BY FAZONOSITO DESC",
                          {{"RAKTKOD", Text}, {"IDO", Stamp}},
                          {}});
    // One movement by key, unlocked; qAnyagMozgasAzonZarolt below is the locked form.
    dm.registerStatement({"qAnyagMozgasAzon", "SELECT * FROM TANYAGMOZGAS WHERE FAZONOSITO = :AZONOSITO",
                          {{"AZONOSITO", Int}}, {}});
    // Records how much of a movement's quantity has been consumed; matched by key alone.
    dm.registerStatement({"uAnyagMozgasFifo",
                          "UPDATE tAnyagmozgas SET fFifo = :Fifo WHERE fAzonosito = :Azonosito",
                          {{"FIFO", Float}, {"AZONOSITO", Int}},
                          {}});
    // Writes the posted flag whatever its current value; uAnyagMozgasKonyvelNemKonyvelt below
    // changes only rows still at 0.
    dm.registerStatement({"uAnyagMozgasKonyvel",
                          "UPDATE tAnyagmozgas SET fKonyvelve = :Konyvelve WHERE fAzonosito = :Azonosito",
                          {{"KONYVELVE", Int}, {"AZONOSITO", Int}},
                          {}});
    // Rewrites both the source and the destination position of one movement.
    dm.registerStatement({"uAnyagMozgasIrany",
                          "UPDATE tAnyagmozgas SET fKtgh_rol = :Ktgh_rol, fKtgh_re = :Ktgh_re WHERE "
                          "fAzonosito = :Azonosito",
                          {{"KTGH_ROL", Text}, {"KTGH_RE", Text}, {"AZONOSITO", Int}},
                          {}});
    // Open lots: rows whose consumed quantity FFIFO is still below FMENNYISEG, with movement code
    // above 1, arriving at the given position. Ascending key returns the oldest lot first.
    // qRaktarBevetNyitott returns the same rows through its index.
    dm.registerStatement({"qRaktarBevetRaktKod",
                          "SELECT * FROM TANYAGMOZGAS WHERE FFIFO<FMENNYISEG AND FMOZGASKOD > 1 AND "
                          "FKTGH_RE = :RAKTHELY AND FANYAGKOD = :RAKTKOD AND FKONYVELVE = :KONYVELVE "
                          "ORDER BY FAZONOSITO ASC",
                          {{"RAKTHELY", Text}, {"RAKTKOD", Text}, {"KONYVELVE", Int}},
                          {}});
    dm.registerStatement({"dAnyagMozgasAzon", "DELETE FROM TANYAGMOZGAS WHERE FAZONOSITO = :AZONOSITO",
                          {{"AZONOSITO", Int}}, {}});
    // The inner join on TPARTNEREK leaves out movements whose FCEG matches no partner. The titles
    // map each result alias to its column header.
    dm.registerStatement(
        {"qAnyagMozgasAruBeerkezes",
         "SELECT P.FNEV AS PARTNER, AM.FDATUM AS DATUM, AM.FBIZONYLATSZAM AS BIZONYLAT, AM.FANYAGKOD "
         "AS RAKTARIKOD, AM.FANYAGNEV AS TETELNEV, AM.FNETTOAR AS NETTOAR, AM.FEGYSEG AS EGYSEG, "
         "AM.FMENNYISEG AS MENNYISEG, AM.FUSER AS FELHASZNALO, AM.FIDO AS IDOPONT, AM.FAZONOSITO "
         "FROM TANYAGMOZGAS AM, TPARTNEREK P WHERE AM.FCEG = P.FAZONOSITO AND AM.FMOZGASKOD = "
         ":MOZGASKOD AND AM.FKONYVELVE = :KONYVELVE ORDER BY P.FNEV, AM.FDATUM, AM.FBIZONYLATSZAM, "
         "AM.FANYAGKOD, AM.FAZONOSITO",
         {{"MOZGASKOD", Int}, {"KONYVELVE", Int}},
         {{"PARTNER", "Beszállító"},
          {"DATUM", "Dátum"},
          {"BIZONYLAT", "Bizonylat"},
          {"RAKTARIKOD", "Raktári kód"},
          {"TETELNEV", "Megnevezés"},
          {"NETTOAR", "Nettó besz. ár"},
          {"EGYSEG", "Egység"},
          {"MENNYISEG", "Mennyiség"},
          {"FELHASZNALO", "Felhasználó"},
          {"IDOPONT", "Létrehozva"},
          {"FAZONOSITO", "Azonosító"}}});
    // Same filter as above without the partner join, so movements without a partner are listed
    // too; it also returns the destination position FKTGH_RE.
    dm.registerStatement(
        {"qAnyagMozgasNyito",
         "SELECT AM.FANYAGKOD AS RAKTARIKOD, AM.FANYAGNEV AS TETELNEV, AM.FNETTOAR AS NETTOAR, "
         "AM.FEGYSEG AS EGYSEG, AM.FMENNYISEG AS MENNYISEG, AM.FUSER AS FELHASZNALO, AM.FIDO AS "
         "IDOPONT, AM.FAZONOSITO, AM.FKTGH_RE FROM TANYAGMOZGAS AM WHERE AM.FMOZGASKOD = :MOZGASKOD "
         "AND AM.FKONYVELVE = :KONYVELVE ORDER BY AM.FANYAGKOD, AM.FAZONOSITO",
         {{"MOZGASKOD", Int}, {"KONYVELVE", Int}},
         {{"RAKTARIKOD", "Raktári kód"},
          {"TETELNEV", "Megnevezés"},
          {"NETTOAR", "Nettó ár"},
          {"EGYSEG", "Egység"},
          {"MENNYISEG", "Mennyiség"},
          {"FELHASZNALO", "Felhasználó"},
          {"IDOPONT", "Rögzítve"},
          {"FAZONOSITO", "Mozgás-aznosító"},
          {"FKTGH_RE", "Rakr.hely-kód"}}});
    // Price figures of one item over one movement code; the average is weighted by quantity.
    // Example: 10 at 100 and 30 at 200 give (1000 + 6000) / 40 = 175. With no matching rows all
    // three are NULL.
    dm.registerStatement({"qTetelErtekekMozgRaktkod",
                          "select max(fnettoar) as maxar, min(fnettoar) as minar, "
                          "sum(fnettoar*fmennyiseg)/sum(fmennyiseg) as atlagar from tanyagmozgas "
                          "where fmozgaskod = :Mozgaskod and fanyagkod = :raktkod",
                          {{"MOZGASKOD", Int}, {"RAKTKOD", Text}},
                          {}});
    // Inner joins to movement types, items, types and groups drop any movement that lacks one of
    // them; partner and both cost centres are outer joins and come back NULL when missing. A cost
    // centre's key is the first four characters of the position code, prefixed with '0' so that an
    // empty code casts to 0. Example: '0012A01' gives cost centre 12 and position 'A01'.
    dm.registerStatement(
        {"qAnyagMozgasAlap",
         "SELECT AM.FIDO AS IDOPONT, MT.FNEV AS MOZGAS, KH1.FNEV AS Ktgh_Rol, KH2.FNEV AS Ktgh_Re, "
         "AM.FANYAGKOD AS RAKTKOD, AM.FANYAGNEV AS MEGNEVEZES, AM.FNETTOAR AS NETTOAR, AM.FEGYSEG AS "
         "EGYSEG, AM.FMENNYISEG AS MENNYISEG, RTRIM(SUBSTR(AM.fKtgh_rol,5,100)) AS POZ_ROL, "
         "RTRIM(SUBSTR(AM.fKtgh_re,5,100)) AS POZ_RA, AM.FDATUM AS BIZ_DATUM, AM.FBIZONYLATSZAM AS "
         "BIZONYLAT, P.FNEV AS PARTNER, AM.FUSER AS FELHASZNALO, AM.FFIFO AS FIFO, AM.FELOZMENY AS "
         "ELOZMENY, AM.FAZONOSITO AS MOZGASAZON FROM tMozgasTipusok MT, tTorzs T1, tTipusok T2, "
         "tCsoportok CS, tAnyagMozgas AM LEFT OUTER JOIN tPartnerek P ON AM.fCeg=P.fAzonosito LEFT "
         "OUTER JOIN tKoltseghelyek KH1 ON KH1.fAzonosito=(CAST('0'||SUBSTR(AM.fKtgh_rol,1,4) AS "
         "INTEGER)) LEFT OUTER JOIN tKoltseghelyek KH2 ON "
         "KH2.fAzonosito=(CAST('0'||SUBSTR(AM.fKtgh_re,1,4) AS INTEGER)) WHERE AM.fMozgaskod = "
         "MT.fKod AND AM.fAnyagkod = T1.fRaktkod AND T1.fCsopTip = T2.fAzonosito AND T2.fCsoport = "
         "CS.fAzonosito",
         {},
         {}});

    // The engine's lot look-up: the same rows as qRaktarBevetRaktKod, found
    // through the index of open lots (ANYAGMOZGAS_NYITOTT_TETELEK), so an
    // item's used-up history is never read.
    dm.registerStatement({"qRaktarBevetNyitott",
                          "SELECT * FROM TANYAGMOZGAS WHERE (CASE WHEN FFIFO < FMENNYISEG AND FMOZGASKOD > 1 "
                          "THEN FANYAGKOD || '|' || FKTGH_RE END) = :RAKTKOD || '|' || :RAKTHELY AND "
                          "FANYAGKOD || '' = :RAKTKOD AND FKTGH_RE || '' = :RAKTHELY AND FKONYVELVE = :KONYVELVE "
                          "ORDER BY FAZONOSITO + 0",
                          {{"RAKTHELY", Text}, {"RAKTKOD", Text}, {"KONYVELVE", Int}},
                          {}});

    // The movement insert that hands back the key of the row it wrote.
    dm.registerStatement({"iAnyagMozgasAzon", kMovementInsert + QStringLiteral(" RETURNING FAZONOSITO"),
                          movementInsertParams(), {}});
    // Row lock on one movement row, taken before a recorded row is posted or deleted.
    dm.registerStatement({"qAnyagMozgasAzonZarolt",
                          "SELECT FAZONOSITO, FMOZGASKOD, FKONYVELVE FROM TANYAGMOZGAS WHERE "
                          "FAZONOSITO = :AZONOSITO WITH LOCK",
                          {{"AZONOSITO", Int}},
                          {}});
    // Posting that changes the row only while it is still unposted.
    dm.registerStatement({"uAnyagMozgasKonyvelNemKonyvelt",
                          "UPDATE tAnyagmozgas SET fKonyvelve = :Konyvelve WHERE fAzonosito = "
                          ":Azonosito AND fKonyvelve = 0",
                          {{"KONYVELVE", Int}, {"AZONOSITO", Int}},
                          {}});
    // Deletion of a recorded row that refuses a row posted meanwhile.
    dm.registerStatement({"dAnyagMozgasAzonNemKonyvelt",
                          "DELETE FROM TANYAGMOZGAS WHERE FAZONOSITO = :AZONOSITO AND FKONYVELVE = 0",
                          {{"AZONOSITO", Int}},
                          {}});
}

} // namespace

// Entry point: registers the stock-row group first, then the movement group.
void registerStockStatements(TDM &dm)
{
    registerStockRowStatements(dm);
    registerMovementStatements(dm);
}
