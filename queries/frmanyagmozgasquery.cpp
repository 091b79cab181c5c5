#include "queries/frmanyagmozgasquery.h"

#include "core/datamodule.h"
#include "queries/querymasterlists.h"
#include "queries/queryparams.h"

using namespace queryparams;

TfrmAnyagMozgasQuery::TfrmAnyagMozgasQuery(QWidget *owner)
    : TfrmLekerdezes(owner), m_lists(std::make_unique<TQueryMasterLists>(*DM))
{
    setObjectName(QStringLiteral("frmAnyagMozgasQuery"));
    setWindowTitle(QStringLiteral("Raktári mozgások lekérdezés"));
    for (const char *caption : {"Költséghelyről", "Költséghelyre", "Időponttól", "Időpontig", "Mozgás", "Csoport",
                                "Típus", "Raktári kód", "Munkalap", "Bizonylatszám", "Partner", "Bizonylat dátuma"})
        AddParam(QString::fromUtf8(caption));
    SetHeaderHeight(235);
    resize(593, 475);
}

TfrmAnyagMozgasQuery::~TfrmAnyagMozgasQuery() = default;

void TfrmAnyagMozgasQuery::menuSetParamValueClick()
{
    const int index = SelectedParam();
    switch (index) {
    case pKtghRol:
    case pKtghRe:
        RunLookup(index, KtghLookup(), QStringLiteral("Raktárak"));
        break;
    case pIdoponttol:
    case pIdopontig:
        AskDateTimeParam(index);
        break;
    case pMozgas:
        RunLookup(index, MozgasokLookup(), QStringLiteral("Mozgások"));
        break;
    case pCsoport:
        RunLookup(index, CsoportokLookup(), QStringLiteral("Csoportok"));
        break;
    case pTipus:
        RunLookup(index, TipusokLookup(), QStringLiteral("Típusok"));
        break;
    case pRaktariKod:
        AskStockCodeParam(index, *m_lists);
        break;
    case pMunkalap:
    case pBizonylatszam:
        AskUpperCaseParam(index);
        break;
    case pPartner:
        RunLookup(index, PartnerekLookup(), QStringLiteral("Típusok"));
        break;
    case pBizonylatDatuma:
        AskDateParam(index);
        break;
    default:
        break;   // no parameter selected
    }
}

TQueryText TfrmAnyagMozgasQuery::BuildStatement() const
{
    TQueryText q;
    q.lines << DM->definition(QStringLiteral("qAnyagMozgasAlap")).sql;
    const auto key = [this](int index) { return KeyValue(ParamValue(index), ParamCaption(index)); };
    if (ParamChecked(pKtghRol)) {
        q.lines << QStringLiteral(" AND KH1.fAzonosito = :KTGHROL");
        q.bind(QStringLiteral("KTGHROL"), key(pKtghRol));
    }
    if (ParamChecked(pKtghRe)) {
        q.lines << QStringLiteral(" AND KH2.fAzonosito = :KTGHRE");
        q.bind(QStringLiteral("KTGHRE"), key(pKtghRe));
    }
    if (ParamChecked(pIdoponttol)) {
        q.lines << QStringLiteral(" AND AM.fIdo >= :Idoponttol ");
        q.bind(QStringLiteral("Idoponttol"), DateTimeValue(ParamValue(pIdoponttol)));
    }
    if (ParamChecked(pIdopontig)) {
        q.lines << QStringLiteral(" AND AM.fIdo <= :Idopontig ");
        q.bind(QStringLiteral("Idopontig"), DateTimeValue(ParamValue(pIdopontig)));
    }
    if (ParamChecked(pMozgas)) {
        q.lines << QStringLiteral(" AND AM.fMozgaskod = :MOZGAS");
        q.bind(QStringLiteral("MOZGAS"), key(pMozgas));
    }
    if (ParamChecked(pCsoport)) {
        q.lines << QStringLiteral(" AND CS.fAzonosito = :CSOPORT");
        q.bind(QStringLiteral("CSOPORT"), key(pCsoport));
    }
    if (ParamChecked(pTipus)) {
        q.lines << QStringLiteral(" AND T2.fAzonosito = :TIPUS");
        q.bind(QStringLiteral("TIPUS"), key(pTipus));
    }
    if (ParamChecked(pRaktariKod)) {
        q.lines << QStringLiteral(" AND AM.fAnyagkod = :RAKTKOD");
        q.bind(QStringLiteral("RAKTKOD"), ParamValue(pRaktariKod));
    }
    if (ParamChecked(pMunkalap)) {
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
        q.bind(QStringLiteral("PARTNER"), key(pPartner));
    }
    if (ParamChecked(pBizonylatDatuma)) {
        q.lines << QStringLiteral(" AND AM.fDatum<= :Datum ");
        q.bind(QStringLiteral("Datum"), DateValue(ParamValue(pBizonylatDatuma)));
    }
    q.lines << QStringLiteral(" ORDER BY ") << QStringLiteral("AM.fAzonosito");
    return q;
}

void TfrmAnyagMozgasQuery::btnOKClick()
{
    TfrmLekerdezes::btnOKClick();
    RunQuery(BuildStatement(), FileName());
}
