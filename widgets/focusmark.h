#pragma once

// A grid shows whether it has the keyboard focus: while it has it, its frame
// is drawn in the highlight colour and its selected row in the highlight
// colours; without it, the usual frame and the selected row in a faded
// highlight, so that the row chosen stays in sight when the focus goes on
// (to OK, say). Two grids side by side thus never look alike to a keyboard
// user. The colours hold while a dialog makes the window inactive.

class QAbstractItemView;

void MarkFocus(QAbstractItemView *view);
