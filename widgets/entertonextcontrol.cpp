#include "widgets/entertonextcontrol.h"

#include <QKeyEvent>

namespace {

void focusIfPossible(QWidget *next)
{
    if (next && next->isVisible() && next->isEnabled() && next->focusPolicy() != Qt::NoFocus)
        next->setFocus(Qt::TabFocusReason);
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

EnterKeyChain::EnterKeyChain(QWidget *field, QWidget *next) : QObject(field), m_next(next)
{
    field->installEventFilter(this);
}

void EnterKeyChain::link(QWidget *field, QWidget *next)
{
    if (field)
        new EnterKeyChain(field, next);   // owned by field
}

bool EnterKeyChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && EnterToNextControl(static_cast<QKeyEvent *>(event), m_next.data()))
        return true;
    return QObject::eventFilter(watched, event);
}
