#pragma once

// TfrmLeltarHiany: "Leltárhiány" (menu "Leltár&hiány"). Each OK books a
// shortage found at stocktaking: the quantity leaves the chosen position of a
// warehouse as a movement of code 9, taken from the position's lots oldest
// first at their own prices, and goes nowhere.

#include "stock/frmraktarimozgas.h"

class QComboBox;
class QTableWidget;

class TfrmLeltarHiany : public TfrmRaktariMozgas {
    Q_OBJECT
public:
    explicit TfrmLeltarHiany(QWidget *owner);

protected:
    bool ValidateInput() override;
    Positions BuildPositions() override;
    quint8 MovementCode() const override;
    QString SuccessMessage() const override { return QStringLiteral("A leltárhiány rögzítése megtörtént..."); }

private:
    QComboBox *cbo_Raktar;
    QTableWidget *grid_Poziciok;
};
