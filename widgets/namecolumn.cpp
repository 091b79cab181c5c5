#include "widgets/namecolumn.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

void FitNameColumn(QTableView *grid, int column)
{
    const QAbstractItemView *view = grid;   // the table's own measure, reached through its public base
    const int wanted = std::max({grid->columnWidth(column), view->sizeHintForColumn(column),
                                 grid->horizontalHeader()->sectionSizeHint(column)});
    grid->setColumnWidth(column, wanted);
}
