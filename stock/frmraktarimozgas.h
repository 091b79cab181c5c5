#pragma once

// TfrmRaktariMozgas: the base of the stock windows that record one movement of
// one item per press of "OK" (scrapping, transfer, issue to and return from a
// work sheet, goods receipt, inventory shortage and surplus, opening stock).
//
// The base holds what these windows share:
//  - the window's own master-data lists, loaded when it is built (so master
//    data changed later is seen only by windows opened later);
//  - the item part: ed_RaktKod (capitals; a typed blank is swallowed) with its
//    "..." button sbtn_Anyagok that opens the item picker (stock/itempicker.h);
//    a picked code arrives as a form message (customEvent) and is loaded when
//    the focus leaves ed_RaktKod, shown in ed_Nev, ed_Csopor and ed_Tipus;
//  - ed_Mennyiseg, rewritten with two decimals when the focus leaves it;
//  - cost-centre combo boxes with their position grids: a grid is reset when
//    the stock code or its combo box's entry changes, and filled with the
//    item's positions when the focus leaves the combo box (or, for the source
//    combo box, ed_RaktKod);
//  - the field checks (each shows its message, focuses its control, returns false);
//  - the OK protocol btn_OkClick, which runs the movement in one transaction.
//
// A derived window's constructor:
//  1. creates its own controls, using CreateKtghCombo and CreatePositionsGrid,
//     then LinkPositionsGrid for each combo box / grid pair;
//  2. lays out the shared controls (members below) and its own;
//  3. links the Enter chain (EnterKeyChain::link) and the tab order;
//  4. registers focus-leave rules of its own fields with OnExit;
//  5. calls FinishConstruction() last (default warehouse, grids reset).
// and fills in the hooks of the OK protocol (section "OK protocol" below).
//
// Every user action catches its errors: field checks and notices through
// ShowWarning, database errors through showError (platform/errordisplay.h).

#include "core/masterdataobjects.h"
#include "core/raktarihely.h"
#include "stock/itempicker.h"
#include "stock/stockfields.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class IdCombo;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TFormMessage;
class TTorzsElem;

class TfrmRaktariMozgas : public QWidget {
    Q_OBJECT
public:
    ~TfrmRaktariMozgas() override;

    // The picker the "..." button calls; the program-wide one by default.
    void SetItemPicker(stock::ItemPicker picker) { m_picker = std::move(picker); }

    // Shared user actions (public so that the main window and tests can drive them).
    void btn_OkClick();
    void btnKilepClick();
    void sbtn_AnyagokClick();
    void ReceiveStockCode(const TFormMessage &message);
    void ed_RaktKodExit();
    void ed_MennyisegExit();

    // Grid rules: empties the grid to its header and one empty row; lists the
    // item's positions in the combo box's cost centre.
    void InitPositionsGrid(QTableWidget *grid);
    void FillPositionsGrid(QComboBox *combo, QTableWidget *grid);
    // The exit rule of a cost-centre combo box: fills its grid when an entry is
    // chosen and a stock code entered.
    void KtghComboExit(QComboBox *combo);

    // Position grid columns.
    enum { colSor = 0, colOszlop, colPolc, colDoboz, colMennyiseg, kPositionsGridCols };

protected:
    // Loads the six lists; builds the shared controls.
    explicit TfrmRaktariMozgas(QWidget *owner);

    // ---- construction helpers -------------------------------------------
    // A drop-down list of every cost centre (warehousesOnly false) or of the warehouses.
    QComboBox *CreateKtghCombo(const char *name, bool warehousesOnly, bool editable = false);
    // A position grid: 5 columns of width 95, header row, whole rows selected, read only.
    QTableWidget *CreatePositionsGrid(const char *name);
    // Ties a grid to its combo box: the combo box's change resets it, its exit
    // fills it, a change of ed_RaktKod resets it. The first source pair is the
    // one refreshed when ed_RaktKod is left.
    void LinkPositionsGrid(QComboBox *combo, QTableWidget *grid, bool source);
    // A caption whose access key focuses buddy.
    QLabel *BuddyLabel(const QString &text, QWidget *buddy);
    // Lays out the item fields every stock window shows, one per row from row
    // on with their captions in column 0: "Raktári kód:" with its "..."
    // button, "Megnevezés:", "Csoport:", "Típus:", "Mennyiség:". Returns the
    // next free row.
    int AddItemFields(QGridLayout *fields, int row);
    // btn_Ok and btnKilep, right-aligned in a row.
    QHBoxLayout *OkExitButtons();
    // Tab and Enter both walk fields in this order; Tab goes on from the last
    // field to btnKilep.
    void ChainFields(std::initializer_list<QWidget *> fields);
    // Runs rule when the focus leaves field for another control of the program
    // (not when a dialog or a popup takes it).
    void OnExit(QWidget *field, std::function<void()> rule);
    // Selects the default warehouse in each combo box, resets every grid and
    // gives the window the size its layout asks for.
    void FinishConstruction();

    // ---- hooks of the OK protocol ---------------------------------------
    // The window's field checks, in its order; false after the first failure.
    virtual bool ValidateInput() = 0;
    // Source and target; nullopt where the movement has none.
    struct Positions {
        std::optional<TRaktariHely> rol;
        std::optional<TRaktariHely> re;
    };
    virtual Positions BuildPositions() = 0;
    virtual quint8 MovementCode() const = 0;
    virtual QString SuccessMessage() const = 0;
    // The loaded item against the window's fields (a collector keeps its
    // box); false after the window's warning stops the OK.
    virtual bool CheckItem(const TTorzsElem &) { return true; }
    // Before the transaction, on the loaded item (the value input sets DefBeszar).
    virtual void PrepareItem(TTorzsElem &item);
    // The value mode passed to the engine.
    virtual bool ValueMode() const { return false; }
    // The posted flag passed to the engine: 1, or 0 for a line recorded unposted.
    virtual int Konyvelve() const { return 1; }
    // Partner, date and document number of the movement: none, today, empty.
    struct Document {
        std::shared_ptr<TPartner> partner;
        QDateTime datum;
        QString bizonylatSzam;
    };
    virtual Document MovementDocument() const;
    // After the transaction, successful or not (the minimum-stock warning).
    virtual void AfterMovement(const TTorzsElem &item, const Positions &positions);
    // Empties ed_RaktKod and ed_Mennyiseg and focuses ed_RaktKod; windows with
    // more resets extend it.
    virtual void ResetAfterOk();
    // Another user changed master data the window loaded (a movement was
    // refused for it): the six lists are loaded again and every cost-centre
    // combo box refilled, keeping the chosen entry while it is still offered.
    virtual void ReloadLists();
    // An item was loaded for display (the box rule of the windows with ed_Doboz).
    virtual void ItemShown(const TTorzsElem &item);
    // Leaving ed_RaktKod found no item (the display fields are emptied already).
    virtual void ItemNotFound() {}
    // The OK protocol's message for a stock code no item has.
    virtual QString OkNotFoundText() const { return QStringLiteral("Nem létező raktári kód!"); }
    // The grid fill's message for an unknown code.
    virtual QString GridNotFoundText() const { return QStringLiteral("Nem étező anyagkód..."); }

    // A number field left: rewritten with two decimals, or "Helytelen
    // számformátum" and the focus kept (an empty field stays empty).
    void NumberFieldExit(QLineEdit *field);

    // ---- field checks: message with ShowWarning, focus, false -------------
    bool CheckText(QLineEdit *field, const QString &message);
    // Not a number, or (positiveOnly) not above 0: message. Then the quantity
    // at hundredths must be one a movement may carry (mennyiseg.h), with its
    // own message; a sign the window does not test is left to the movement.
    bool CheckQuantity(const QString &message, bool positiveOnly);
    // A non-empty problem (mennyiseg.h) is shown and focuses the field.
    bool CheckFigure(QLineEdit *field, const QString &problem);
    bool CheckCombo(QComboBox *combo, const QString &message);
    // No data row current, or its "Sor" cell empty: the grid is focused first.
    bool CheckRow(QTableWidget *grid, const QString &message);

    // ---- helpers -----------------------------------------------------------
    // The cost centre of the combo box's selected entry; nullptr when none.
    std::shared_ptr<TAltKtgh> SelectedKtgh(QComboBox *combo) const;
    // The position of the grid's current row in the combo box's cost centre
    // (cells as they stand); fails when no entry carries a cost centre.
    TRaktariHely PositionFromGrid(QComboBox *combo, QTableWidget *grid) const;
    // The trimmed stock code.
    QString StockCode() const;
    // ed_Mennyiseg as a number (the program's locale) at hundredths, rounded as
    // its exit rule shows it; EConvertError when it is none.
    double Quantity() const;
    // A new item object on the window's lists for code, loaded; nullptr when no
    // master item has the code. withComponents: a collector's components too.
    std::shared_ptr<TTorzsElem> LoadItem(const QString &code, bool withComponents) const;
    // The minimum-stock warning after stock left warehouse: the total stock of
    // the item (work sheets not counted) below its minimum, or else the
    // warehouse's stock below it (compared at hundredths; a minimum of 0 never warns).
    void MinimumStockWarning(const TTorzsElem &item, const TAltKtgh &warehouse);

    TPartnerList FPartnerList;
    TAltKtghList FAltKtghList;
    TCsoportList FCsoportList;
    TTipusList FTipusList;
    TAfaTipusokList FAfaTipusokList;
    TTulajdonsagList FTulajdonsagList;

    QLineEdit *ed_RaktKod;
    QToolButton *sbtn_Anyagok;
    QLineEdit *ed_Nev;
    QLineEdit *ed_Csopor;
    QLineEdit *ed_Tipus;
    QLineEdit *ed_Mennyiseg;
    QPushButton *btn_Ok;
    QPushButton *btnKilep;

    void customEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ed_RaktKodChange();
    void FillKtghCombo(IdCombo &combo, bool warehousesOnly) const;
    void RunMovement(const std::shared_ptr<TTorzsElem> &item, const Positions &positions, double quantity);

    struct GridLink {
        QComboBox *combo;
        QTableWidget *grid;
    };
    std::vector<GridLink> m_grids;
    struct KtghCombo {
        QComboBox *combo;
        bool warehousesOnly;
    };
    std::vector<KtghCombo> m_ktghCombos;
    QComboBox *m_sourceCombo = nullptr;
    std::map<QObject *, std::function<void()>> m_exitRules;
    stock::ItemPicker m_picker;
};
