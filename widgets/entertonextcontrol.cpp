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

bool EnterKeyChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && EnterToNextControl(static_cast<QKeyEvent *>(event), m_next()))
        return true;
    return QObject::eventFilter(watched, event);
}
