#pragma once

// TfrmTorzsTetelek: "Törzs", the master items (menu "&Tözs"). The edit page
// creates, edits and deletes an item with its property values, description,
// picture and collector components; the search page finds items by their
// fields and property values. Opened by a stock window (itempicker.h) the
// window is an item picker: "Kiválaszt" or a double click on a hit sends the
// stock code to the requesting window and closes.
//
// The window's code is in two files: frmtorzstetelek.cpp (the window and the
// edit page) and frmtorzstetelekkereses.cpp (the search page and picking).

#include "core/torzskep.h"
#include "widgets/readstate.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableView;
class QTableWidget;
class SearchInProgress;
class TableGridView;
class TAfaTipusokList;
class TCsoport;
class TCsoportList;
class TPartnerList;
class TTipusList;
class TTorzsElem;
class TTorzsNevLista;
class TTorzsTalalatok;
class TTulajdonsagList;

class TfrmTorzsTetelek : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTorzsTetelek(QWidget *owner);
    ~TfrmTorzsTetelek() override;

    // Edit page. Each shows its own errors.
    void FormActivate();
    void btn_UjClick();
    void btn_MentClick();
    void btn_TorolClick();
    void ed_RaktkodExit();
    void cbo_CsoportChange();
    void bnt_KepBetoltClick();
    void btn_KepTorolClick();
    void btn_GyujtoFrissitClick();
    void btn_GyujtoAddClick();
    void DBGridGyujtoDblClick();

    // Search page and picking.
    void btn_KeresesClick();
    void cbo_KCsoportChange();
    void btn_KivalasztClick();
    void DBGridDblClick();
    void ShowSearchPage();
    QWidget *OwnerForm() const { return FOwnerForm; }
    void SetOwnerForm(QWidget *Value);
    // Sends the form message when the target is still there.
    static void SendToTarget(QObject *Target, const QString &Text, int Param);

    const TKep &Kep() const { return FKep; }
    // False while the property definitions, or the collector's components,
    // are those before a read that failed.
    bool PropertiesCurrent() const { return m_tulajdonsagState.Current(); }
    bool ComponentsCurrent() const { return m_gyujtoState.Current(); }
    TableGridView &propCells() { return *m_propCells; }
    TableGridView &searchPropCells() { return *m_searchCells; }
    TTorzsTalalatok &Talalatok() const { return *m_talalatok; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildEditPage(QWidget *page);
    void buildSearchPage(QWidget *page);
    void connectHandlers();

    bool CheckFields();
    bool CheckColumnTexts();
    void FillNameCombos();
    void InitPropGrid(TableGridView &grid, bool search);
    void FillCombos();
    // Another user changed a partner this window offered: the partners are read again.
    void ReloadPartners();
    void FillSearchCombos();
    void LoadItem(TTorzsElem &Item);
    // The property definitions read again into a new list, swapped in and
    // the property grid set up anew only when the read succeeded.
    void ReadProperties();
    // DBGridGyujto with the components (code, quantity text) of collector code.
    void ShowComponents(const QString &code, const std::vector<std::pair<QString, QString>> &rows);
    bool SaveItemChecked(TTorzsElem &item, bool funkcioValtozik);
    // False, after telling why, while the item may not take its new group function.
    bool FunkcioValtasMehet(const TTorzsElem &item);
    // Locks the item's row until the running transaction ends: the first
    // step of a guarded change of it (core/useguard.h).
    void lockItemRow(const QString &code);
    void FunkcioValtasElutasitva(const QString &problem);
    void LoadByCode(bool defaultOrderCode);
    void ShowPicture();
    void SetGyujtoTabFor(const TCsoport *Csoport);
    // False, after telling why, while the shown collector's boxes hold stock.
    bool GyujtoElemeiValtozhatnak();
    // Changes the shown collector's components by write, after the question,
    // in one guarded transaction with the check of GyujtoElemeiValtozhatnak;
    // false, after telling why, when refused. The grid then shows what is stored.
    bool GyujtoElemeketValtoztat(const QString &tetel, const std::function<void()> &write);
    std::shared_ptr<TCsoport> SelectedCsoport() const;
    void pc_TorzsPagesChange(int index);
    void pc_TulajdonsagokChange(int index);
    void grid_TulajdonsagokSetEditText(int row, int col, const QString &text);
    bool grid_TulajdKeresGetEditText(int row, int col);
    void grid_TulajdKeresSetEditText(int row, int col, const QString &text);
    void CheckTypedValue(const TableGridView &grid, int row, int col, const QString &text);
    void ShowValueWarning();
    void SetCellHints(TableGridView &grid);
    void OpenLookup(QWidget *list);
    void RunSearch(SearchInProgress &search);

    std::shared_ptr<TPartnerList> FPartnerList;
    std::shared_ptr<TCsoportList> FCsoportList;
    std::shared_ptr<TTipusList> FTipusList;
    std::shared_ptr<TAfaTipusokList> FAfaTipusokList;
    std::shared_ptr<TTulajdonsagList> FTulajdonsagList;
    QPointer<QWidget> FOwnerForm;
    TKep FKep;
    bool m_resultsOpen = false;
    // The stock code and time stamp of the item last loaded or saved here.
    struct LoadedRow {
        QString code;
        QDateTime ido;
    };
    std::optional<LoadedRow> m_loadedRow;
    TTorzsNevLista *m_nevek = nullptr;   // behind cbo_Nev and cbo_KNev
    bool m_nevekJustRead = false;        // by the constructor, until the opening is over

    // The warning about a typed property value, shown once the cell editor's
    // own signal has returned (grid row and column as in TableGridView).
    struct ValueWarning {
        QPointer<QTableWidget> grid;
        int row = 0;
        int col = 0;
        QString message;
    };
    std::optional<ValueWarning> m_valueWarning;
    // The property values of the loaded item as they came from the database,
    // by property grid row, with the text the cell showed.
    struct LoadedValue {
        QString shown;
        QString StrValue;
        double DblValue = 0;
    };
    std::map<int, LoadedValue> m_loadedValues;
    bool m_valueWarningPosted = false;

    QTabWidget *pc_TorzsPages;
    QWidget *ts_Szerkeszt;
    QWidget *ts_Kereses;

    // Edit page.
    QLineEdit *ed_Raktkod;
    QLineEdit *ed_Beszkod;
    QComboBox *cbo_Nev;
    QComboBox *cbo_Beszallito;
    QComboBox *cbo_Gyarto;
    QComboBox *cbo_Csoport;
    QComboBox *cbo_Tipus;
    QComboBox *cbo_AfaTipusok;
    QLineEdit *ed_BeszAr;
    QLineEdit *ed_EladAr;
    QLineEdit *ed_BeszIdo;
    QLineEdit *ed_Egyseg;
    QLineEdit *ed_MinKeszlet;
    QLineEdit *ed_ItjSzj;
    QPushButton *btn_SzerkBeszallito;
    QPushButton *btn_SzerkGyarto;
    QPushButton *btn_SzerkCsoport;
    QPushButton *btn_SzerkTipus;
    QPushButton *btn_SzerkAfaTipus;
    QTabWidget *pc_Tulajdonsagok;
    QWidget *ts_Tulajdonsagok;
    QWidget *ts_Leiras;
    QWidget *ts_Kep;
    QWidget *ts_GyujtoTetelek;
    QTableWidget *grid_Tulajdonsagok;
    QPlainTextEdit *memo_Leiras;
    QScrollArea *ScrollBox;
    QLabel *Image;
    QPushButton *bnt_KepBetolt;
    QPushButton *btn_KepTorol;
    QTableWidget *DBGridGyujto;
    QLineEdit *ed_GyujtoRaktkod;
    QLineEdit *ed_GyujtoMennyiseg;
    QPushButton *btn_GyujtoAdd;
    QPushButton *btn_GyujtoFrissit;
    QPushButton *btn_Uj;
    QPushButton *btn_Ment;
    QPushButton *btn_Close;
    QPushButton *btn_Kivalaszt;
    QPushButton *btn_Torol;

    // Search page.
    QTabWidget *pc_Kereses;
    QComboBox *cbo_KNev;
    QLineEdit *ed_KRaktKod;
    QLineEdit *ed_KRendKod;
    QComboBox *cbo_KBeszallito;
    QComboBox *cbo_KGyarto;
    QComboBox *cbo_KCsoport;
    QComboBox *cbo_KTipus;
    QLineEdit *ed_KMinKeszlet;
    QTableWidget *grid_TulajdKeres;
    QPushButton *btn_Kereses;
    QPushButton *btn_EredmMent;
    QTableView *DBGrid;
    TTorzsTalalatok *m_talalatok;   // the hits DBGrid shows

    std::unique_ptr<TableGridView> m_propCells;
    ReadState m_tulajdonsagState;
    ReadState m_gyujtoState;
    QString m_gyujtoShown;   // the collector whose components DBGridGyujto shows
    std::unique_ptr<TableGridView> m_searchCells;
};
