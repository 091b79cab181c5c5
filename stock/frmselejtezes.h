#pragma once

// TfrmSelejtezes: "Selejtezés" (menu "&Selejtezés"). Each OK scraps a quantity
// of one item at a position of a warehouse, or at a cost centre: a movement of
// code 7, taken from the position's lots oldest first, moved nowhere.

#include "stock/frmraktarimozgas.h"

class QComboBox;
class QTableWidget;

class TfrmSelejtezes : public TfrmRaktariMozgas {
    Q_OBJECT
public:
    explicit TfrmSelejtezes(QWidget *owner);

protected:
    bool ValidateInput() override;
    Positions BuildPositions() override;
    quint8 MovementCode() const override;
    QString SuccessMessage() const override { return QStringLiteral("A selejtezés megtörtént..."); }

private:
    QComboBox *cbo_Raktar;
    QTableWidget *grid_Poziciok;
};
