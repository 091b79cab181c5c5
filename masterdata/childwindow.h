#pragma once

// Child windows of the multiple-document frame.
//
// ShowChildWindow shows a window that another window opens (a look-up list,
// the item picker) as a child of the same frame: a new sub-window that frees
// itself with the window, at the size the window gave itself (within the
// frame's visible area). Outside a frame it becomes a window of its own.
//
// OnWindowActivated runs an action each time a window becomes the active
// one, whether it is a sub-window of the frame or a window of its own. An
// error the action raises is shown and goes no further.

#include <functional>

class QWidget;

void ShowChildWindow(QWidget *window, QWidget *beside);

void OnWindowActivated(QWidget *window, std::function<void()> action);
