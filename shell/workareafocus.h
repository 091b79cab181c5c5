#pragma once

// The work area follows the focus: when a field or button of a child window
// gets the focus outside the visible part of the frame (a main window smaller
// than its child window), the frame scrolls up or down just far enough to show it.

class QMdiArea;

void WorkAreaFollowsFocus(QMdiArea *area);
