/*
 * Lets open pop-ups take Escape before any window-wide Escape shortcut. PopupOpen counts an active
 * pop-up widget or a focused editor inside an item view's viewport. An application-wide filter,
 * installed once, accepts a plain Escape's ShortcutOverride while a pop-up is open. EscapePresses
 * installs that filter before making its shortcut.
 */
#include "widgets/escapekey.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>

namespace {

bool isPlainEscape(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The focus is in an editor that an item view opened over one of its cells.
bool cellEditorOpen()
{
    // Walks up from the focused widget; if that widget is the viewport itself, the view has the
    // focus, not an editor.
    for (QWidget *w = QApplication::focusWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *view = qobject_cast<QAbstractItemView *>(w->parentWidget());
        if (view && view->viewport() == w)
            return w != QApplication::focusWidget();
    }
    return false;
}

class PopupEscape final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && isPlainEscape(static_cast<QKeyEvent *>(event))
            && PopupOpen()) {
            event->accept();   // the key goes on to the pop-up, not to a shortcut
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool PopupOpen()
{
    return QApplication::activePopupWidget() != nullptr || cellEditorOpen();
}

void EscapeClosesPopupsFirst()
{
    static QPointer<PopupEscape> installed;
    // The guarded pointer allows a new install once the old filter is destroyed.
    if (installed || !qApp)
        return;
    installed = new PopupEscape(qApp);
    qApp->installEventFilter(installed);
}

QShortcut *EscapePresses(QWidget *window, QAbstractButton *button)
{
    EscapeClosesPopupsFirst();
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // Fires only while the focus is inside window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, button, [button] {
        // Checked again here, since the shortcut may still fire with a pop-up open.
        if (!PopupOpen() && button->isEnabled())
            button->click();
    });
    return escape;
}
