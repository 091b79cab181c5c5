#include "widgets/entertonextcontrol.h"

#include <QKeyEvent>

#include <set>

namespace {

bool canTakeFocus(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// The first control after w in the window's tab order that can take the focus.
QWidget *nextInTabOrder(QWidget *w)
{
    for (QWidget *n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if (n->window() == w->window() && (n->focusPolicy() & Qt::TabFocus) && canTakeFocus(n))
            return n;
    return nullptr;
}

// A disabled or hidden next field is passed over: the chain goes on from it
// (through its own link, or the tab order when it has none) to the first
// control that can take the focus.
QWidget *reachable(QWidget *next)
{
    std::set<QWidget *> seen;
    for (QWidget *w = next; w && seen.insert(w).second;) {
        if (canTakeFocus(w))
            return w;
        if (auto *chain = w->findChild<EnterKeyChain *>(QString(), Qt::FindDirectChildrenOnly))
            w = chain->next();
        else
            w = nextInTabOrder(w);
    }
    return nullptr;
}

void focusIfPossible(QWidget *next)
{
    if (QWidget *target = reachable(next))
        target->setFocus(Qt::TabFocusReason);
}

} // namespace

void EnterToNextControl(int &key, QWidget *next)
{
    if (key != 13)
        return;
    key = 0;
    focusIfPossible(next);
}

bool EnterToNextControl(QKeyEvent *event, QWidget *next)
{
    if (!event || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
        return false;
    event->accept();
    focusIfPossible(next);
    return true;
}

EnterKeyChain::EnterKeyChain(QWidget *field, std::function<QWidget *()> chooseNext)
    : QObject(field), m_next(std::move(chooseNext))
{
    field->installEventFilter(this);
}

void EnterKeyChain::link(QWidget *field, QWidget *next)
{
    QPointer<QWidget> target(next);   // a next control that is gone is skipped
    link(field, [target]() -> QWidget * { return target.data(); });
}

void EnterKeyChain::link(QWidget *field, std::function<QWidget *()> chooseNext)
{
    if (field && chooseNext)
        new EnterKeyChain(field, std::move(chooseNext));   // owned by field
}

QWidget *EnterKeyChain::next() const
{
    return m_next();
}

bool EnterKeyChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && EnterToNextControl(static_cast<QKeyEvent *>(event), m_next()))
        return true;
    return QObject::eventFilter(watched, event);
}
