#pragma once

// TfrmVisszavetMunkalaprol: "Visszavételezés munkalapról" (menu
// "Visszavétele&zés raktárba munkalapról"). Material issued to a work sheet
// goes back:
//  - "OK" returns a quantity of one item into a position of a warehouse, a
//    movement of code 5 taken from the work sheet's lots oldest first; each
//    part is valued at the typed new unit value ("Új érték") or at its issue
//    price less the typed percentage ("Értékcsökkenés (%)");
//  - "Leselejtez" scraps a quantity straight from the work sheet (code 7),
//    after a confirmation.
// Selecting a row of "Létező poziciók:" makes that position the target.

#include "stock/frmmunkalapmozgas.h"

class QComboBox;
class QRadioButton;
class QTableWidget;

class TfrmVisszavetMunkalaprol : public TfrmMunkalapMozgas {
    Q_OBJECT
public:
    explicit TfrmVisszavetMunkalaprol(QWidget *owner);

    // Scrapping from the work sheet.
    void btn_SelejtClick();
    // Copies a data row of grid_Poziciok into the "Új pozició:" edits.
    void grid_PoziciokSelectCell(int gridRow);

protected:
    bool ValidateInput() override;
    Positions BuildPositions() override;
    quint8 MovementCode() const override;
    QString SuccessMessage() const override;
    void PrepareItem(TTorzsElem &item) override;
    bool ValueMode() const override;
    void ItemShown(const TTorzsElem &item) override;
    bool CheckItem(const TTorzsElem &item) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Work sheet, stock code, quantity (both buttons).
    bool ValidateWorksheetInput();
    // Then warehouse, row, column and shelf of the target (OK).
    bool ValidateReturnInput();
    // The return's value: a percentage of 0 to 100, or a new unit value of at least 0.
    bool CheckValue();
    PositionFields TypedPosition() const;

    QRadioButton *rb_UjErtek;
    QRadioButton *rb_ErtekCsokkenes;
    QPushButton *btn_Selejt;
    QLineEdit *ed_Ertek;
    QComboBox *cbo_Raktar;
    QTableWidget *grid_Poziciok;
    QLineEdit *ed_Sor;
    QLineEdit *ed_Oszlop;
    QLineEdit *ed_Polc;
    QLineEdit *ed_Doboz;

    bool m_selejtezes = false;    // the OK protocol runs for "Leselejtez"
    bool m_gridKeyPress = false;  // a key typed into the grid is moving its current row
};
