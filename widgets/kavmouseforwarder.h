#pragma once

// Watches the sub-controls of a compound control and reports their clicks,
// double clicks and mouse moves, so the control can pass them on as its own.
// A click is a left press and release on the same widget; the release that
// ends a double click is no click.

#include <QObject>
#include <QPoint>
#include <QPointer>

class QMouseEvent;
class QWidget;

class TMouseForwarder : public QObject {
    Q_OBJECT
public:
    explicit TMouseForwarder(QObject *parent) : QObject(parent) {}

    // reportClicks false: the widget reports its clicks itself (buttons).
    void watch(QWidget *widget, bool reportClicks = true);

signals:
    void clicked(QWidget *source, QPoint position);
    void doubleClicked(QWidget *source);
    void mouseMoved(QWidget *source, QMouseEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_pressed;
};
