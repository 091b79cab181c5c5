#include "widgets/menushortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

namespace {

bool hasShortcut(const QList<QAction *> &actions, const QKeySequence &pressed)
{
    for (QAction *a : actions)
        if (a->isEnabled() && a->shortcuts().contains(pressed))
            return true;
    return false;
}

class MenuFirst final : public QObject {
public:
    explicit MenuFirst(QMainWindow *mainWindow) : QObject(mainWindow), m_main(mainWindow)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && menuTakes(static_cast<QKeyEvent *>(event))) {
            event->ignore();   // not the field's: the shortcut map gives it to the menu
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool menuTakes(const QKeyEvent *event) const
    {
        const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (!m_main || modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)
            return false;   // typing stays with the field
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != m_main)
            return false;
        const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(event->key())));
        if (!hasShortcut(m_main->menuBar()->findChildren<QAction *>(), pressed))
            return false;
        for (QWidget *w = focus; w && w != m_main; w = w->parentWidget())
            if (hasShortcut(w->actions(), pressed))
                return false;   // the child window's own key
        return true;
    }

    QPointer<QMainWindow> m_main;
};

} // namespace

void MenuShortcutsFirst(QMainWindow *mainWindow)
{
    if (mainWindow && qApp)
        new MenuFirst(mainWindow);   // owned by the main window; leaves the application's filters with it
}
