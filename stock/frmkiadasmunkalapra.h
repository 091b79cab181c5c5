#pragma once

// TfrmKiadasMunkalapra: "Kiadás munkalapra" (menu "Kiadás &raktárból
// munkalapra"). Each OK issues a quantity of one item from a position of a
// warehouse to a work sheet: a movement of code 4 taken from the position's
// lots oldest first, held at the work sheet until it is returned or scrapped.
// The work-sheet number stays from one OK to the next.

#include "stock/frmmunkalapmozgas.h"

class QComboBox;
class QTableWidget;

class TfrmKiadasMunkalapra : public TfrmMunkalapMozgas {
    Q_OBJECT
public:
    explicit TfrmKiadasMunkalapra(QWidget *owner);

protected:
    bool ValidateInput() override;
    Positions BuildPositions() override;
    quint8 MovementCode() const override;
    QString SuccessMessage() const override { return QStringLiteral("Munkalapra a kiadás megtörtént..."); }
    void AfterMovement(const TTorzsElem &item, const Positions &positions) override;
    QString GridNotFoundText() const override { return QStringLiteral("Nem létező anyagkód..."); }

private:
    QComboBox *cbo_Raktar;
    QTableWidget *grid_Poziciok;
};
