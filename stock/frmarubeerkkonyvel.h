#pragma once

// TfrmAruBeerkKonyvel: "Árubeérkezés könyvelése " (menu "Áru beérkezés
// &könyvelése"). Lists the goods receipts recorded unposted and posts the
// selected one into a storage position of a warehouse: the receipt row is
// marked posted and a movement of code 2 raises that position's stock. A
// double click deletes the selected receipt instead. Each posting and each
// deletion is one transaction; a receipt that another storekeeper posted or
// deleted since the last refresh is refused by the engine and nothing changes.

#include "core/masterdataobjects.h"
#include "stock/stockfields.h"
#include "widgets/readstate.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TAruBeerkezesLista;

class TfrmAruBeerkKonyvel : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAruBeerkKonyvel(QWidget *owner);
    ~TfrmAruBeerkKonyvel() override;

    // User actions (public so that tests can drive them); each shows its own errors.
    void btn_FrissitClick();
    void btn_KonyvelClick();
    void DBGridDblClick();
    void FormActivate();
    // The current row of the list changed (also when the list opens on its first row).
    void ClientDataSetAfterScroll();

    TAruBeerkezesLista *List() const { return m_list; }

private:
    PositionFields TypedPosition() const;
    void RefreshWarehouseCombo();
    bool ValidatePosition();
    void Refresh();
    void RefreshAfter(bool saved);
    void Post(int azonosito, const TRaktariHely &hely);
    int CurrentRow() const;
    QString CurrentStockCode() const;
    int CurrentKey() const;

    TAltKtghList FAltKtghList;
    TPartnerList FPartnerList;
    TCsoportList FCsoportList;
    TTipusList FTipusList;
    TAfaTipusokList FAfaTipusokList;
    TTulajdonsagList FTulajdonsagList;

    TAruBeerkezesLista *m_list;
    ReadState m_readState;
    QTableView *DBGrid;
    QComboBox *cbo_Raktar;
    QLineEdit *ed_Sor;
    QLineEdit *ed_Oszlop;
    QLineEdit *ed_Polc;
    QLineEdit *ed_Doboz;
    QPushButton *btn_Konyvel;
    QPushButton *btn_Frissit;
    QPushButton *btn_Bezar;

    int m_shownKey = -1;   // the row whose item the box field was last set for
};
