#pragma once

// TfrmMunkalapMozgas: a stock window that works with a work sheet (issue to
// and return from a work sheet). It adds the work-sheet number ed_Munkalap
// (capitals, a typed blank is swallowed, Enter moves to ed_RaktKod) with its
// check box cb_Vonalkod: while ticked, a scanned number longer than
// BarkodEndPos is cut when the focus leaves the field.

#include "stock/frmraktarimozgas.h"

class QCheckBox;

class TfrmMunkalapMozgas : public TfrmRaktariMozgas {
    Q_OBJECT
public:
    // The barcode cut of the work-sheet number.
    void ed_MunkalapExit();

protected:
    explicit TfrmMunkalapMozgas(QWidget *owner);

    // "A munkalap nem lehet üres..." when empty; a number too long for a
    // position code is refused too. Focuses ed_Munkalap on failure.
    bool CheckMunkalap();
    // The work sheet's pseudo position.
    TRaktariHely WorkSheetPosition() const;

    QLineEdit *ed_Munkalap;
    QCheckBox *cb_Vonalkod;
};
