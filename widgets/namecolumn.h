#pragma once

// A grid column of names is made as wide as its longest name and its title
// need (never narrower than it was set), so no name is shown cut short.

class QTableView;

void FitNameColumn(QTableView *grid, int column);
