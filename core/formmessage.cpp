/*
 * Builds the form message event and delivers it synchronously through sendEvent from the stack,
 * after checking the receiver through a QPointer. Pending events are processed afterwards in every
 * case.
 */
#include "core/formmessage.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

TFormMessage::TFormMessage(const QString &text, qint32 param)
    : QEvent(MessageType), m_text(text.left(MaxTextLength)), m_param(param)
{
}

void SendMessageToForm(QObject *receiver, const QString &text, qint32 param)
{
    const QPointer<QObject> target(receiver);
    if (target) {
        TFormMessage message(text, param);
        QCoreApplication::sendEvent(target.data(), &message);
    }
    QCoreApplication::processEvents();
}
