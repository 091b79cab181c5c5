#pragma once

// The shortcuts of a main window's menu bar reach the menu from any field of
// the window and of its child windows, before the field's own use of the key
// (Ctrl+Z would undo in a text field, Ctrl+K delete to the end of the line).
// A key that the focused field's own window binds to an action of its own
// stays with that window; outside the main window (a modal dialog) nothing
// changes.

class QMainWindow;

void MenuShortcutsFirst(QMainWindow *mainWindow);
