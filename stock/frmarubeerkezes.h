#pragma once

// TfrmAruBeerkezes: "Árubeérkezés" (menu "Áru &beérkezés"). Each OK records
// one line of a supplier's delivery (document number and date, supplier,
// item, net purchase price, quantity) as an unposted movement of code 1 with
// no position: the stock does not change until the line is posted in
// "Áru beérkezés &könyvelése".

#include "stock/frmraktarimozgas.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QToolButton;
class TKavDatePicker;
class TPartnerList;

class TfrmAruBeerkezes : public TfrmRaktariMozgas {
    Q_OBJECT
public:
    explicit TfrmAruBeerkezes(QWidget *owner);

    // User actions (public so that tests can drive them).
    void RefreshCombos();
    void FormActivate();
    void sbtn_BeszallitoClick();
    void cbo_CegExit();
    void ed_RendKodExit();
    void ed_BeszArExit();

    bool NeedRefresh() const { return FNeedRefresh; }

protected:
    bool ValidateInput() override;
    Positions BuildPositions() override { return {}; }
    quint8 MovementCode() const override;
    QString SuccessMessage() const override { return QStringLiteral("Beérkezés rögzítése megtörtént..."); }
    int Konyvelve() const override { return 0; }
    void PrepareItem(TTorzsElem &item) override;
    Document MovementDocument() const override;
    void ResetAfterOk() override;
    void ReloadLists() override;
    void ItemShown(const TTorzsElem &item) override;
    void ItemNotFound() override;
    QString OkNotFoundText() const override { return QStringLiteral("Nem létező raktári kód4"); }


private:
    // The supplier entry whose text is the combo box's text; nullptr when none.
    std::shared_ptr<TPartner> SelectedSupplier() const;
    // The purchase price as a number; nullopt when it is none.
    std::optional<double> Price() const;
    // Fills the item fields from a loaded item and moves on to the price.
    void ShowItem(const TTorzsElem &item);
    void ClearItemFields();

    // The partners the supplier combo box and the partner list window share.
    std::shared_ptr<TPartnerList> FSzallitoList;
    bool FNeedRefresh = false;

    QLineEdit *ed_Bizonylat;
    TKavDatePicker *dtp_BizDatum;
    QComboBox *cbo_Ceg;
    QToolButton *sbtn_Beszallito;
    QLineEdit *ed_RendKod;
    QLineEdit *ed_NettoEladAr;
    QLineEdit *ed_BeszAr;
    QComboBox *cbo_Raktar;
};
