#pragma once

// The main window's menu: every menu, caption, shortcut and the window each
// command opens. Read a command's caption here to find the window it opens.

#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Makes the window of a menu command, owned by `owner`.
using WindowFactory = std::function<QWidget *(QWidget *owner)>;

enum class OpenMode {
    Child,   // a new child window inside the frame on every click
    Modal,   // a modal dialog
    Quit,    // closes the main window
};

struct MenuCommand {
    QString handler;        // the handler's name, also the action's object name
    QString caption;        // "-" for a separator
    QKeySequence shortcut;
    OpenMode mode = OpenMode::Child;
    WindowFactory create;   // empty while the window is not built: the item stays disabled
    // Shown in the item's row like a shortcut but not bound: the key belongs
    // to an earlier item that carries it too.
    QKeySequence shownShortcut = {};

    bool isSeparator() const { return caption == QLatin1String("-"); }
    // The item's text in its menu: the caption, and a shown-only key after a tab.
    QString rowText() const;
};

struct MenuDef {
    QString caption;
    std::vector<MenuCommand> items;
};

// The menus in their order, without "Felület", which the main window builds
// at run time (AppearanceMenu).
std::vector<MenuDef> mainMenuTable();
