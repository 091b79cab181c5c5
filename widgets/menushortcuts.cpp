#include "widgets/menushortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

namespace {

QAction *withShortcut(const QList<QAction *> &actions, const QKeySequence &pressed)
{
    for (QAction *a : actions)
        if (a->isEnabled() && a->shortcuts().contains(pressed))
            return a;
    return nullptr;
}

bool hasShortcut(const QList<QAction *> &actions, const QKeySequence &pressed)
{
    return withShortcut(actions, pressed) != nullptr;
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
        if (event->type() == QEvent::KeyPress && m_swallow) {
            // The key press that follows a key handed to the child window's own action.
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->keyCombination().toCombined() == m_swallow) {
                m_swallow = 0;
                return true;
            }
        }
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        QAction *own = nullptr;
        if (!menuTakes(key, own)) {
            if (!own)
                return QObject::eventFilter(watched, event);
            // The menu binds the key too, which would leave Qt with two owners
            // and fire neither: the child window's own action takes it.
            m_swallow = key->keyCombination().toCombined();
            event->accept();
            own->trigger();
            return true;
        }
        event->ignore();   // not the field's: the shortcut map gives it to the menu
        return true;
    }

private:
    // Whether a main-menu key goes to the menu; own is the focused window's
    // action that binds the same key, which then keeps it.
    bool menuTakes(const QKeyEvent *event, QAction *&own) const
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
            if ((own = withShortcut(w->actions(), pressed)))
                return false;   // the child window's own key
        return true;
    }

    QPointer<QMainWindow> m_main;
    int m_swallow = 0;   // a key whose press is already handled
};

} // namespace

void MenuShortcutsFirst(QMainWindow *mainWindow)
{
    if (mainWindow && qApp)
        new MenuFirst(mainWindow);   // owned by the main window; leaves the application's filters with it
}
