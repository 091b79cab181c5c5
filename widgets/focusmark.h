#pragma once

// A grid shows whether it has the keyboard focus: while it has it, its frame
// is drawn in the highlight colour and its selected row in the highlight
// colours; without it, the usual frame and the selected row in the button
// colours. Two grids side by side thus never look alike to a keyboard user.

class QAbstractItemView;

void MarkFocus(QAbstractItemView *view);
