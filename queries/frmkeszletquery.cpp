/*
 * Builds and runs the stock-by-warehouse statement. The constructor declares four parameters.
 * BuildStatement joins stock rows to their warehouse, item, type and group, and adds a condition
 * for each ticked parameter. The OK handler runs the base check first and then the query with
 * subtotals.
 */
#include "queries/frmkeszletquery.h"

#include "queries/queryparams.h"

using namespace queryparams;

TfrmKeszletQuery::TfrmKeszletQuery(QWidget *owner) : TfrmLekerdezes(owner)
{
    setObjectName(QStringLiteral("frmKeszletQuery"));
    setWindowTitle(QStringLiteral("Készlet lekérdezés"));
    AddParams({RaktarParam(), CsoportParam(), TipusParam(), {QStringLiteral("Raktárikód"), TQueryParam::StockCode}});
    resize(653, 431);
}

TQueryText TfrmKeszletQuery::BuildStatement() const
{
    TQueryText q;
    q.lines = QStringList{
        "SELECT", "RTRIM(KH.FNEV) AS RAKTAR,", "CS.FNEV AS CSOPORT,", "T2.FNEV AS TIPUS,", "K1.FANYAGKOD AS RAKTKOD,",
        "T1.FNEV AS MEGNEV,", "T1.FMINKESZLET AS MINKESZLET,", "SUM(K1.FMENNYISEG) AS MENNYISEG,",
        "SUM(K1.FERTEK) AS ERTEK", "FROM", "TKESZLET K1,", "TKOLTSEGHELYEK KH,", "TTORZS T1,", "TCSOPORTOK CS,",
        "TTIPUSOK T2", "WHERE", "CAST('0'||SUBSTR(K1.FKTGH,1,4) AS INTEGER)=KH.FAZONOSITO AND",
        "K1.FANYAGKOD=T1.FRAKTKOD AND", "T1.FCSOPTIP=T2.FAZONOSITO AND", "T2.FCSOPORT=CS.FAZONOSITO AND",
        "K1.FMENNYISEG > 0 ",
    };
    // The warehouse is compared as an integer key. Through the join above, the first four
    // characters of K1.FKTGH, read as an integer, must equal that key.
    if (ParamChecked(pRaktar)) {
        q.lines << QStringLiteral("AND KH.FAZONOSITO=:RAKTAR");
        q.bind(QStringLiteral("RAKTAR"), KeyParam(pRaktar));
    }
    AddStockRowConditions(q, *this, pCsoport, pTipus, pRaktarikod);
    q.lines << "GROUP BY" << "RTRIM(KH.FNEV)," << "SUBSTR(K1.FKTGH,1,4)," << "CS.FNEV," << "CS.FAZONOSITO,"
            << "T2.FNEV," << "T2.FAZONOSITO," << "K1.FANYAGKOD," << "T1.FMINKESZLET," << "T1.FNEV";
    return q;
}

void TfrmKeszletQuery::btnOKClick()
{
    TfrmLekerdezes::btnOKClick();
    // Subtotal rows follow each run of equal RAKTAR and CSOPORT (columns 0 and 1), summing ERTEK
    // in column 7. The base check throws first if a ticked parameter is empty.
    RunQuery(BuildStatement(), FileName(), {0, 1}, {7});
}
