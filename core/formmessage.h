#pragma once

// The form message: one window tells another something (for example the item
// picker returns the chosen stock code). It is a custom event delivered
// synchronously; a window handles it in customEvent(), others ignore it.

#include <QEvent>
#include <QString>

class QObject;

class TFormMessage : public QEvent {
public:
    static constexpr QEvent::Type MessageType = QEvent::Type(4097);
    static constexpr int MaxTextLength = 128;

    // The text is cut to its first 128 characters.
    TFormMessage(const QString &text, qint32 param);

    const QString &Text() const { return m_text; }
    qint32 Param() const { return m_param; }

private:
    QString m_text;
    qint32 m_param;
};

// Param values.
constexpr qint32 kFormMessageStockCode = 101;   // Text is a stock code chosen in the item picker

// Delivers the message to the receiver at once, then lets the user interface
// process its pending events. A null receiver (a window that is gone, held
// by the caller in a QPointer) is not touched.
void SendMessageToForm(QObject *receiver, const QString &text, qint32 param);
