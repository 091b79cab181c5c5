#pragma once

// "Raktári mozgások lekérdezés": the recorded stock movements, in the order
// they were recorded, filtered by the ticked parameters.

#include "queries/frmlekerdezes.h"

class TfrmAnyagMozgasQuery : public TfrmLekerdezes {
    Q_OBJECT
public:
    enum Param {
        pKtghRol = 0, pKtghRe, pIdoponttol, pIdopontig, pMozgas, pCsoport, pTipus, pRaktariKod, pMunkalap,
        pBizonylatszam, pPartner, pBizonylatDatuma
    };

    explicit TfrmAnyagMozgasQuery(QWidget *owner);

    void btnOKClick() override;

    TQueryText BuildStatement() const;

    static QString FileName() { return QStringLiteral("anyagmozgas.sql"); }
};
