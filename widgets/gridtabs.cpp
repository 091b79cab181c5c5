#include "widgets/gridtabs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace {

const char *const kTabLeaves = "korvelTabLeavesGrid";

bool isTab(const QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

// The grid whose cell editor w is (or lies in); none for the grid itself.
QAbstractItemView *gridEditedBy(QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(p))
            return view->property(kTabLeaves).toBool() && view->viewport()->isAncestorOf(w) ? view : nullptr;
    return nullptr;
}

// A cell editor would take Tab to the next cell before the grid sees it: the
// key is caught on its way to the editor, the grid takes the focus (which
// ends the edit) and passes the key on.
class EditorTabFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isTab(key))
            return false;
        QAbstractItemView *view = gridEditedBy(qobject_cast<QWidget *>(watched));
        if (!view)
            return false;
        view->setFocus(Qt::TabFocusReason);
        QKeyEvent forward(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(view, &forward);
        return true;
    }
};

void installEditorFilter()
{
    static EditorTabFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new EditorTabFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace

void TabLeavesGrid(QAbstractItemView *view)
{
    view->setTabKeyNavigation(false);
    view->setProperty(kTabLeaves, true);
    installEditorFilter();
}
