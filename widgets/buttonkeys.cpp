#include "widgets/buttonkeys.h"

#include "widgets/focusedcaption.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace {

bool isEnter(const QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// Another button of the same window that is the default one (a dialog's OK):
// it gets its look back when the focus leaves this button.
QPushButton *windowDefault(QPushButton *except)
{
    for (QPushButton *b : except->window()->findChildren<QPushButton *>())
        if (b != except && b->isDefault() && b->window() == except->window())
            return b;
    return nullptr;
}

class EnterPressesButton final : public QObject {
public:
    explicit EnterPressesButton(QPushButton *button) : QObject(button), m_button(button)
    {
        setObjectName(QStringLiteral("pressOnEnter"));
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (isEnter(static_cast<QKeyEvent *>(event))) {
                event->accept();
                if (m_button->isEnabled() && m_button->isVisible())
                    m_button->click();
                return true;
            }
            break;
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && !m_button->isDefault()) {
                m_previous = windowDefault(m_button);
                m_button->setDefault(true);
            }
            break;
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && m_button->isDefault()) {
                m_button->setDefault(false);
                if (m_previous)
                    m_previous->setDefault(true);
                m_previous = nullptr;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPushButton *m_button;
    QPointer<QPushButton> m_previous;
};

} // namespace

void PressOnEnter(QPushButton *button)
{
    if (!button || button->findChild<QObject *>(QStringLiteral("pressOnEnter"), Qt::FindDirectChildrenOnly))
        return;
    button->setAutoDefault(false);   // a dialog would make it its default for every field
    button->setDefault(false);
    new EnterPressesButton(button);   // owned by the button
    KeepRoomForFocusedCaption(button);
}
