#pragma once

// Tab and Shift+Tab leave a grid for the next or previous control of the
// window, as they leave any other field; the arrow keys move between its
// cells. A cell being edited takes its text first (the editor is left the way
// a click elsewhere leaves it).

class QAbstractItemView;

void TabLeavesGrid(QAbstractItemView *view);
