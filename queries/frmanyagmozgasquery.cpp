/*
 * Defines the stock-movement query window: its parameter rows and the SQL it runs. BuildStatement
 * starts from the stored base statement. For each ticked parameter it appends one AND condition
 * and binds its value under a named placeholder. btnOKClick lets the base class act first, then
 * runs the built statement with the window's file name.
 */
#include "queries/frmanyagmozgasquery.h"

#include "core/datamodule.h"
#include "queries/queryparams.h"

using namespace queryparams;

TfrmAnyagMozgasQuery::TfrmAnyagMozgasQuery(QWidget *owner) : TfrmLekerdezes(owner)
{
    setObjectName(QStringLiteral("frmAnyagMozgasQuery"));
    setWindowTitle(QStringLiteral("Raktári mozgások lekérdezés"));
    // Each entry is either a caption with its kind of input or a ready-made parameter from
    // queryparams.
    AddParams({
        KtghParam(QStringLiteral("Költséghelyről")),
        KtghParam(QStringLiteral("Költséghelyre")),
        {QStringLiteral("Időponttól"), TQueryParam::DateTime},
        {QStringLiteral("Időpontig"), TQueryParam::DateTime},
        MozgasParam(),
        CsoportParam(),
        TipusParam(),
        {QStringLiteral("Raktári kód"), TQueryParam::StockCode},
        {QStringLiteral("Munkalap"), TQueryParam::UpperCase},
        {QStringLiteral("Bizonylatszám"), TQueryParam::UpperCase},
        PartnerParam(),
        {QStringLiteral("Bizonylat dátuma"), TQueryParam::Date},
    });
    SetHeaderHeight(235);
    resize(593, 475);
}

TQueryText TfrmAnyagMozgasQuery::BuildStatement() const
{
    TQueryText q;
    // The base text must end where " AND ..." can follow, because every condition below is
    // appended to it as it is.
    q.lines << DM->definition(QStringLiteral("qAnyagMozgasAlap")).sql;
    if (ParamChecked(pKtghRol)) {
        q.lines << QStringLiteral(" AND KH1.fAzonosito = :KTGHROL");
        q.bind(QStringLiteral("KTGHROL"), KeyParam(pKtghRol));
    }
    if (ParamChecked(pKtghRe)) {
        q.lines << QStringLiteral(" AND KH2.fAzonosito = :KTGHRE");
        q.bind(QStringLiteral("KTGHRE"), KeyParam(pKtghRe));
    }
    if (ParamChecked(pIdoponttol)) {
        q.lines << QStringLiteral(" AND AM.fIdo >= :Idoponttol ");
        q.bind(QStringLiteral("Idoponttol"), TimeFromValue(ParamValue(pIdoponttol)));
    }
    if (ParamChecked(pIdopontig)) {
        q.lines << QStringLiteral(" AND AM.fIdo <= :Idopontig ");
        q.bind(QStringLiteral("Idopontig"), TimeToValue(ParamValue(pIdopontig)));
    }
    if (ParamChecked(pMozgas)) {
        q.lines << QStringLiteral(" AND AM.fMozgaskod = :MOZGAS");
        q.bind(QStringLiteral("MOZGAS"), KeyParam(pMozgas));
    }
    if (ParamChecked(pCsoport)) {
        q.lines << QStringLiteral(" AND CS.fAzonosito = :CSOPORT");
        q.bind(QStringLiteral("CSOPORT"), KeyParam(pCsoport));
    }
    if (ParamChecked(pTipus)) {
        q.lines << QStringLiteral(" AND T2.fAzonosito = :TIPUS");
        q.bind(QStringLiteral("TIPUS"), KeyParam(pTipus));
    }
    if (ParamChecked(pRaktariKod)) {
        q.lines << QStringLiteral(" AND AM.fAnyagkod = :RAKTKOD");
        q.bind(QStringLiteral("RAKTKOD"), ParamValue(pRaktariKod));
    }
    if (ParamChecked(pMunkalap)) {
        // Both occurrences of :MUNKALAP take the one bound value, so a row matches when either
        // fKtgh_re or fKtgh_rol equals it.
        q.lines << QStringLiteral(" AND (AM.fKtgh_re = :MUNKALAP") << QStringLiteral(" or AM.fKtgh_rol=:MUNKALAP")
                << QStringLiteral(")");
        q.bind(QStringLiteral("MUNKALAP"), WorkSheetCode(ParamValue(pMunkalap)));
    }
    if (ParamChecked(pBizonylatszam)) {
        q.lines << QStringLiteral(" AND AM.fBizonylatszam = :BIZONYLAT");
        q.bind(QStringLiteral("BIZONYLAT"), ParamValue(pBizonylatszam));
    }
    if (ParamChecked(pPartner)) {
        q.lines << QStringLiteral(" AND AM.fCeg = :PARTNER");
        q.bind(QStringLiteral("PARTNER"), KeyParam(pPartner));
    }
    if (ParamChecked(pBizonylatDatuma)) {
        // Unlike the other conditions this is not an equality: rows dated on or before the given
        // date match.
        q.lines << QStringLiteral(" AND AM.fDatum<= :Datum ");
        q.bind(QStringLiteral("Datum"), DateValue(ParamValue(pBizonylatDatuma)));
    }
    // The ordering is appended after every condition, so it always forms the final clause.
    q.lines << QStringLiteral(" ORDER BY ") << QStringLiteral("AM.fAzonosito");
    return q;
}

void TfrmAnyagMozgasQuery::btnOKClick()
{
    // The base class handles OK first; the statement is built only afterwards, from the parameter
    // values as they are at that point.
    TfrmLekerdezes::btnOKClick();
    RunQuery(BuildStatement(), FileName());
}
