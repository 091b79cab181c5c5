/*
 * Builds a modal dialog around a read-only, single-row-selection grid and fills it from a
 * two-column select. LoadRows reads all the rows first, then rebuilds the grid with the id column
 * hidden and the rows sorted by name. The accessors read the id and name of the grid's current
 * row. OK, Enter and a double click accept the dialog, and the caller reads the choice afterwards.
 */
#include "queries/frameselectionquery.h"

#include "platform/collation.h"
#include "platform/database.h"
#include "widgets/gridtabs.h"
#include "widgets/focusedcaption.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TframeSelectionQuery::TframeSelectionQuery(QWidget *owner)
    : QDialog(owner), m_grid(new QTableWidget(this)), btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("Mégsem"), this))
{
    setObjectName(QStringLiteral("frameSelectionQuery"));
    setModal(true);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnOK, btnCancel})
        KeepRoomForFocusedCaption(b);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(5, 5, 5, 5);
    panelLayout->addWidget(m_grid);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabLeavesGrid(m_grid);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("PanelButton"));
    buttons->setFixedHeight(46);
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->addStretch();
    buttonLayout->addWidget(btnOK);
    buttonLayout->addWidget(btnCancel);
    btnOK->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel, 1);
    layout->addWidget(buttons);
    resize(360, 400);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);   // Escape rejects as well
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    m_grid->setFocus();   // the arrow keys choose a row at once, Enter takes it
}

// The rows are read whole before the grid changes: a read that fails leaves it as it was.
void TframeSelectionQuery::LoadRows(db::Statement &query)
{
    // An open statement is closed first, so open() starts the select again from its first row.
    if (query.isOpen())
        query.close();
    std::vector<std::pair<QString, QString>> rows;   // id, name
    {
        // The closer closes the statement however the block is left, also when a fetch throws; the
        // exception then leaves the grid untouched.
        const db::StatementCloser closer(query);
        query.open();
        for (; !query.eof(); query.next())
            rows.emplace_back(query.field(0).asString().trimmed(), query.field(1).asString().trimmed());
    }
    // clear() also removes the header labels, so they are set again below.
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Azonosító"), QStringLiteral("Név")});
    // The id stays in hidden column 0, so CurrentId can read it while only names are shown.
    m_grid->setColumnHidden(0, true);
    // The server orders the names by their bytes; the user reads them in Hungarian order.
    collation::sortBy(rows.begin(), rows.end(), [](const auto &row) { return row.second; });
    m_grid->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        m_grid->setItem(row, 0, new QTableWidgetItem(rows[std::size_t(row)].first));
        m_grid->setItem(row, 1, new QTableWidgetItem(rows[std::size_t(row)].second));
    }
    // Column 1 is made current because column 0 is hidden. An empty result leaves no current row,
    // and the accessors then return empty strings.
    if (!rows.empty())
        m_grid->setCurrentCell(0, 1);
}

int TframeSelectionQuery::rowCount() const
{
    return m_grid->rowCount();
}

QString TframeSelectionQuery::CurrentId() const
{
    return cellText(0);
}

QString TframeSelectionQuery::CurrentName() const
{
    return cellText(1);
}

void TframeSelectionQuery::setCurrentRow(int row)
{
    // Column 1 again, because the id column is hidden.
    m_grid->setCurrentCell(row, 1);
}

QString TframeSelectionQuery::cellText(int col) const
{
    const int row = m_grid->currentRow();
    // With no current row there is no item, so the result is an empty string.
    const QTableWidgetItem *item = row >= 0 ? m_grid->item(row, col) : nullptr;
    return item ? item->text() : QString();
}
