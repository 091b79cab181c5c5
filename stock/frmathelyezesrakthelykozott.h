#pragma once

// TfrmAthelyezesRaktHelyKozott: "Áthelyezés raktári helyek között" (menu
// "Áthelyezés költség&helyek között"). Each OK moves a quantity of one item
// from a position that holds it (a row of the source grid) to another position
// of the same or another cost centre or warehouse (typed into the "Új pozició:"
// fields or copied there from a row of the target grid): a movement of code 4,
// taken from the source's lots oldest first, each part keeping its lot's price.

#include "stock/frmraktarimozgas.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

class TfrmAthelyezesRaktHelyKozott : public TfrmRaktariMozgas {
    Q_OBJECT
public:
    explicit TfrmAthelyezesRaktHelyKozott(QWidget *owner);

    // Another target entry: the target grid reset, the typed position emptied,
    // its fields disabled for a plain cost centre and enabled for a warehouse.
    void cbo_RaktRaChange();
    // A data row of the target grid selected: copied into the typed position.
    void grid_PoziciokRaSelectCell(int row);

protected:
    bool ValidateInput() override;
    Positions BuildPositions() override;
    quint8 MovementCode() const override;
    QString SuccessMessage() const override { return QStringLiteral("Az áthelyezés megtörtént..."); }
    void PrepareItem(TTorzsElem &item) override;
    bool ValueMode() const override;
    void AfterMovement(const TTorzsElem &item, const Positions &positions) override;
    void ResetAfterOk() override;
    void ItemShown(const TTorzsElem &item) override;
    bool CheckItem(const TTorzsElem &item) override;

private:
    // The typed source cost centre: the entry whose name the text is, or none.
    void cbo_RaktRolTextEdited(const QString &text);
    TRaktariHely TargetPosition() const;
    PositionFields TypedPosition() const;
    void buildLayout();

    QRadioButton *rb_UjErtek;
    QRadioButton *rb_ErtekCsokkenes;
    QLineEdit *ed_Erket;
    QComboBox *cbo_RaktRol;
    QTableWidget *grid_PoziciokRol;
    QComboBox *cbo_RaktRa;
    QTableWidget *grid_PoziciokRa;
    QLineEdit *ed_Sor;
    QLineEdit *ed_Oszlop;
    QLineEdit *ed_Polc;
    QLineEdit *ed_Doboz;
    // The code of the collector shown last; empty for any other item.
    QString m_gyujtoKod;
};
