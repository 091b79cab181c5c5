#pragma once

// TfrmLekerdezes: the base of the query windows, an MDI child with a list of
// query parameters (check box, "Paraméter", "Érték", "Magyarázat"), a result
// grid and an export. A derived window declares its parameters and how each
// gets its value ("Érték bállítása": typed, or picked in the look-up dialog),
// and builds its statement on "&OK".
//
// Every change of a parameter empties the result and closes it; the export is
// available exactly while a result is open.

#include "masterdata/tablegridview.h"
#include "queries/frameselectionquery.h"
#include "queries/queryparams.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TQueryMasterLists;

namespace db {
class Statement;
}

class TfrmLekerdezes : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLekerdezes(QWidget *owner);
    ~TfrmLekerdezes() override;

    // "Érték bállítása" on the selected parameter, served by its kind.
    virtual void menuSetParamValueClick();
    // "&OK" (base: only the check of the ticked parameters).
    virtual void btnOKClick();
    void btnCloseClick();
    void btnExcelClick();

    void ClearGrid();
    void SaveResultsToHtml(const QString &fileName);
    void SaveResultsToExcel(const QString &fileName);

    // The parameter items, in list order.
    int ParamCount() const;
    QString ParamCaption(int index) const;
    QString ParamValue(int index) const;
    QString ParamExplanation(int index) const;
    bool ParamChecked(int index) const;
    void SetParamValue(int index, const QString &value);
    void SetParamExplanation(int index, const QString &text);
    void SetParamChecked(int index, bool checked);
    int SelectedParam() const;   // -1 when none
    void SelectParam(int index);

    bool ResultOpen() const { return m_resultOpen; }
    StringGridCells &Results() { return m_results; }

    QTreeWidget *ParamListView() const { return m_paramListView; }
    StringGridTable *GridResults() const { return m_gridResults; }
    QPushButton *OkButton() const { return btnOK; }
    QPushButton *ExcelButton() const { return btnExcel; }
    QAction *ExcelAction() const { return mnuExcel; }
    QAction *SetParamValueAction() const { return menuSetParamValue; }

protected:
    void AddParams(const std::vector<TQueryParam> &params);
    void SetHeaderHeight(int height);
    // The value of a ticked look-up parameter as the integer key it holds.
    qint64 KeyParam(int index) const;

    // The input dialog "Paraméter bekérés" for the parameter; on OK the typed
    // text becomes its value and it is ticked. True when confirmed.
    bool AskParamValue(int index);
    // Fills the look-up dialog from the lines (id and name, ordered by name)
    // and shows it with the caption; on OK the parameter is ticked with the
    // chosen id as value and the name as explanation.
    void RunLookup(int index, const QStringList &lines, const QString &caption);
    // Typed values: the input dialog, then the value in upper case.
    void AskUpperCaseParam(int index);
    // A typed stock code, in upper case, checked against the items: found, its
    // name becomes the explanation; not found, value and explanation are
    // emptied and "Nem létező raktári kód!" is shown.
    void AskStockCodeParam(int index);
    // Dates: the current date and time (or today) is offered for editing.
    void AskDateTimeParam(int index);
    void AskDateParam(int index);

    // Writes the statement to TempPath + fileName, runs it and shows the rows
    // (header in row 0); with keyCols and sumCols "Sum:" rows follow each run.
    void RunQuery(const TQueryText &text, const QString &fileName, const std::vector<int> &keyCols = {},
                  const std::vector<int> &sumCols = {});

    void CloseQuery();
    void QueryAfterOpen();
    void QueryAfterClose();

    TframeSelectionQuery *frameSelectionQuery() const { return m_frameSelectionQuery; }

private:
    void okClicked();
    void ParamListViewChange();
    void showParamMenu(const QPoint &pos);
    void showCommandMenu(const QPoint &pos);
    QTreeWidgetItem *item(int index) const;

    // The window's master-data lists, loaded before the window is built; they
    // serve the stock-code check.
    std::unique_ptr<TQueryMasterLists> m_lists;
    std::vector<TQueryParam> m_params;
    QWidget *PanelHeader;
    QTreeWidget *m_paramListView;
    StringGridTable *m_gridResults;   // one model holds the result's texts
    StringGridCells m_results;
    QPushButton *btnOK;
    QPushButton *btnExcel;
    QPushButton *btnClose;
    QMenu *ParamSettingPopupMenu;
    QAction *menuSetParamValue;
    QMenu *PopupMenuCommand;
    QAction *mnuOK;
    QAction *mnuExcel;
    QAction *mnuKilep;
    QPointer<TframeSelectionQuery> m_frameSelectionQuery;
    std::unique_ptr<db::Statement> Query;
    std::unique_ptr<db::Statement> ParamQuery;
    bool m_resultOpen = false;
    bool m_queryRunning = false;
};
