/*
 * Lists stock held on work sheets. Only stock rows whose FKTGH matches the LIKE prefix are read,
 * and the work sheet is the part of FKTGH from character 17 onward. Rows are summed per work
 * sheet, group, type and item, and OK adds subtotal rows after the base check.
 */
#include "queries/frmmunkalapanyagquery.h"

#include "queries/queryparams.h"

using namespace queryparams;

TfrmMunkalapAnyagQuery::TfrmMunkalapAnyagQuery(QWidget *owner) : TfrmLekerdezes(owner)
{
    setObjectName(QStringLiteral("frmMunkalapAnyagQuery"));
    setWindowTitle(QStringLiteral("Munkalap lista lekérdezése"));
    AddParams({{QStringLiteral("Munkalap"), TQueryParam::UpperCase}, CsoportParam(), TipusParam(),
               {QStringLiteral("Raktárikód"), TQueryParam::StockCode}});
    resize(639, 439);
}

TQueryText TfrmMunkalapAnyagQuery::BuildStatement() const
{
    TQueryText q;
    q.lines = QStringList{
        "SELECT", "SUBSTR(K1.FKTGH,17,100) AS MUNKALAP,", "CS.FNEV AS CSOPORT,", "T2.FNEV AS TIPUS,",
        "K1.FANYAGKOD AS RAKTKOD,", "T1.FNEV AS MEGNEV,", "T1.FMINKESZLET AS MINKESZLET,",
        "SUM(K1.FMENNYISEG) AS MENNYISEG,", "SUM(K1.FERTEK) AS ERTEK", "FROM", "TKESZLET K1,", "TTORZS T1,",
        "TCSOPORTOK CS,", "TTIPUSOK T2", "WHERE", "K1.FANYAGKOD=T1.FRAKTKOD AND", "T1.FCSOPTIP=T2.FAZONOSITO AND",
        "T2.FCSOPORT=CS.FAZONOSITO AND", "K1.FMENNYISEG > 0 AND", "K1.FKTGH like '0000MLAP%' ",
    };
    // WorkSheetCode turns the ticked value into a code that is compared with the whole FKTGH, not
    // with the shown substring.
    if (ParamChecked(pMunkalap)) {
        q.lines << QStringLiteral("AND K1.FKTGH=:MUNKALAP");
        q.bind(QStringLiteral("MUNKALAP"), WorkSheetCode(ParamValue(pMunkalap)));
    }
    // The indices of the group, type and stock-code parameters are handed to the shared helper,
    // which adds their conditions and binds.
    AddStockRowConditions(q, *this, pCsoport, pTipus, pRaktarikod);
    q.lines << "GROUP BY" << "SUBSTR(K1.FKTGH,17,100)," << "CS.FNEV," << "CS.FAZONOSITO," << "T2.FNEV,"
            << "T2.FAZONOSITO," << "K1.FANYAGKOD," << "T1.FMINKESZLET," << "T1.FNEV";
    return q;
}

void TfrmMunkalapAnyagQuery::btnOKClick()
{
    TfrmLekerdezes::btnOKClick();
    // Subtotal rows follow each run of equal MUNKALAP and CSOPORT (columns 0 and 1), summing ERTEK
    // in column 7.
    RunQuery(BuildStatement(), FileName(), {0, 1}, {7});
}
