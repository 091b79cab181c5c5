#pragma once

// "Munkalap lista lekérdezése": the material held at work sheets, with its
// quantity and value, and a "Sum:" row after each work sheet and group.

#include "queries/frmlekerdezes.h"

class TfrmMunkalapAnyagQuery : public TfrmLekerdezes {
    Q_OBJECT
public:
    enum Param { pMunkalap = 0, pCsoport, pTipus, pRaktarikod };

    explicit TfrmMunkalapAnyagQuery(QWidget *owner);

    void btnOKClick() override;

    // The statement of the ticked parameters (conversion errors raise).
    TQueryText BuildStatement() const;

    static QString FileName() { return QStringLiteral("munkalapanyag.sql"); }
};
