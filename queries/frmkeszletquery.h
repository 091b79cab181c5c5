#pragma once

// "Készlet lekérdezés": the material held in warehouses, with its quantity and
// value, and a "Sum:" row after each warehouse and group.

#include "queries/frmlekerdezes.h"

class TfrmKeszletQuery : public TfrmLekerdezes {
    Q_OBJECT
public:
    enum Param { pRaktar = 0, pCsoport, pTipus, pRaktarikod };

    explicit TfrmKeszletQuery(QWidget *owner);

    void btnOKClick() override;

    TQueryText BuildStatement() const;

    static QString FileName() { return QStringLiteral("keszlet.sql"); }
};
