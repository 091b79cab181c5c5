#pragma once

// Shows a window that another window opens (a look-up list, the item picker)
// as a child of the same multiple-document frame: a new sub-window that
// frees itself with the window. Outside a frame it becomes a window of its own.

class QWidget;

void ShowChildWindow(QWidget *window, QWidget *beside);
