/*
 * Turns raw mouse events of watched widgets into click, double-click and move signals without
 * consuming them. The widget last pressed with the left button is tracked so that presses can be
 * paired with releases.
 */
#include "widgets/kavmouseforwarder.h"

#include <QMouseEvent>
#include <QWidget>

void TMouseForwarder::watch(QWidget *widget, bool reportClicks)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    // The click flag is stored on the widget itself, so one forwarder can watch many widgets with
    // different settings.
    widget->setProperty("kavReportClicks", reportClicks);
}

bool TMouseForwarder::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_pressed = widget;
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Read before clearing; a release counts only if it ends inside the widget that took the
        // press.
        const bool wasPressed = m_pressed == widget;
        if (mouse->button() == Qt::LeftButton)
            m_pressed = nullptr;
        if (wasPressed && mouse->button() == Qt::LeftButton && widget->property("kavReportClicks").toBool()
            && widget->rect().contains(mouse->position().toPoint()))
            emit clicked(widget, mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick:
        m_pressed = nullptr;
        emit doubleClicked(widget);
        break;
    case QEvent::MouseMove:
        emit mouseMoved(widget, static_cast<QMouseEvent *>(event));
        break;
    default:
        break;
    }
    return false;
}
