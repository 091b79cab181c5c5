#include "queries/frmkeszletquery.h"

#include "core/datamodule.h"
#include "queries/querymasterlists.h"
#include "queries/queryparams.h"

using namespace queryparams;

TfrmKeszletQuery::TfrmKeszletQuery(QWidget *owner)
    : TfrmLekerdezes(owner), m_lists(std::make_unique<TQueryMasterLists>(*DM))
{
    setObjectName(QStringLiteral("frmKeszletQuery"));
    setWindowTitle(QStringLiteral("Készlet lekérdezés"));
    AddParam(QStringLiteral("Raktár"));
    AddParam(QStringLiteral("Csoport"));
    AddParam(QStringLiteral("Típus"));
    AddParam(QStringLiteral("Raktárikód"));
    resize(653, 431);
}

TfrmKeszletQuery::~TfrmKeszletQuery() = default;

void TfrmKeszletQuery::menuSetParamValueClick()
{
    const int index = SelectedParam();
    switch (index) {
    case pRaktar:
        RunLookup(index, RaktarakLookup(), QStringLiteral("Raktárak"));
        break;
    case pCsoport:
        RunLookup(index, CsoportokLookup(), QStringLiteral("Csoportok"));
        break;
    case pTipus:
        RunLookup(index, TipusokLookup(), QStringLiteral("Típusok"));
        break;
    case pRaktarikod:
        AskStockCodeParam(index, *m_lists);
        break;
    default:
        break;   // no parameter selected
    }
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
    if (ParamChecked(pRaktar)) {
        q.lines << QStringLiteral("AND KH.FAZONOSITO=:RAKTAR");
        q.bind(QStringLiteral("RAKTAR"), KeyValue(ParamValue(pRaktar), ParamCaption(pRaktar)));
    }
    if (ParamChecked(pCsoport)) {
        q.lines << QStringLiteral("AND  CS.FAZONOSITO=:CSOPORT");
        q.bind(QStringLiteral("CSOPORT"), KeyValue(ParamValue(pCsoport), ParamCaption(pCsoport)));
    }
    if (ParamChecked(pTipus)) {
        q.lines << QStringLiteral("AND T2.FAZONOSITO=:TIPUS");
        q.bind(QStringLiteral("TIPUS"), KeyValue(ParamValue(pTipus), ParamCaption(pTipus)));
    }
    if (ParamChecked(pRaktarikod)) {
        q.lines << QStringLiteral(" AND K1.FANYAGKOD=:RAKTKOD");
        q.bind(QStringLiteral("RAKTKOD"), ParamValue(pRaktarikod));
    }
    q.lines << "GROUP BY" << "RTRIM(KH.FNEV)," << "SUBSTR(K1.FKTGH,1,4)," << "CS.FNEV," << "CS.FAZONOSITO,"
            << "T2.FNEV," << "T2.FAZONOSITO," << "K1.FANYAGKOD," << "T1.FMINKESZLET," << "T1.FNEV";
    return q;
}

void TfrmKeszletQuery::btnOKClick()
{
    TfrmLekerdezes::btnOKClick();
    RunQuery(BuildStatement(), FileName(), {0, 1}, {7});
}
