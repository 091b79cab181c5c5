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

// The button is watched as an object, and taken as a button only while it is
// one: a button being destroyed still gets the focus loss of QWidget's
// destructor, when it is a QPushButton no more. qobject_cast asks the object's
// own meta-object, which is already QWidget's by then.
class EnterPressesButton final : public QObject {
public:
    explicit EnterPressesButton(QPushButton *button) : QObject(button), m_watched(button)
    {
        setObjectName(QStringLiteral("pressOnEnter"));
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_watched)
            return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button) {
            if (event->type() == QEvent::FocusOut)
                givePreviousBack();
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            if (isEnter(static_cast<QKeyEvent *>(event))) {
                event->accept();
                if (button->isEnabled() && button->isVisible())
                    button->click();
                return true;
            }
            break;
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && !button->isDefault()) {
                m_previous = windowDefault(button);
                button->setDefault(true);
            }
            break;
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && button->isDefault()) {
                button->setDefault(false);
                givePreviousBack();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The window's own default button, while it is still one, gets its look back.
    void givePreviousBack()
    {
        if (auto *previous = qobject_cast<QPushButton *>(m_previous.data()))
            previous->setDefault(true);
        m_previous = nullptr;
    }

    QObject *const m_watched;
    QPointer<QObject> m_previous;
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
