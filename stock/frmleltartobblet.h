#pragma once

// TfrmLeltarTobblet: "Leltártöbblet" (menu "Leltár&többlet"). Each OK books
// stock found at stocktaking that the books do not show: the quantity goes
// into the typed position of a warehouse at the typed net unit price, as a
// movement of code 8, posted at once. The lowest, highest and weighted-average
// net price of the item's goods receipts are shown to help choose the price.
// Selecting a row of the position grid copies that position into the typed
// one; a collector item always goes into a box named after its own code.

#include "stock/frmraktarimozgas.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

class TfrmLeltarTobblet : public TfrmRaktariMozgas {
    Q_OBJECT
public:
    explicit TfrmLeltarTobblet(QWidget *owner);
    ~TfrmLeltarTobblet() override;

    // User actions beside the shared ones (public for the tests).
    // Fills the three price fields from the goods receipts of the typed code.
    void ShowReceiptPrices();
    // Copies the cells of a data row (grid row 1 or more) into the typed position.
    void grid_PoziciokSelectCell(int gridRow);
    void ed_NettoArExit();

protected:
    bool ValidateInput() override;
    Positions BuildPositions() override;
    quint8 MovementCode() const override;
    QString SuccessMessage() const override { return QStringLiteral("A leltártöbblet rögzítése megtörtént..."); }
    void PrepareItem(TTorzsElem &item) override;
    void ItemShown(const TTorzsElem &item) override;
    bool CheckItem(const TTorzsElem &item) override;
    // Whether the quantity must be above 0 (otherwise 0 passes the checks).
    virtual bool QuantityPositiveOnly() const { return true; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    QComboBox *cbo_Raktar;
    QTableWidget *grid_Poziciok;
    QLineEdit *ed_Sor;
    QLineEdit *ed_Oszlop;
    QLineEdit *ed_Polc;
    QLineEdit *ed_Doboz;
    QLineEdit *ed_MinAr;
    QLineEdit *ed_MaxAr;
    QLineEdit *ed_AtlagAr;
    QLineEdit *ed_NettoAr;

private:
    // A position check's message: the "Figyelem" box, the field focused.
    bool CheckPositionPart(QLineEdit *field, const QString &message);
    PositionFields TypedPosition() const;

    bool m_gridKey = false;   // a key is being handled by the grid: its row moves are the user's
};
