#include "masterdata/childwindow.h"

#include "platform/errordisplay.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace {

QMdiArea *frameOf(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (auto *area = qobject_cast<QMdiArea *>(w))
            return area;
    return nullptr;
}

// Watches a window's events: a sub-window reports its activation through its
// frame's state, a window of its own through an activation change.
class ActivationWatcher : public QObject {
public:
    ActivationWatcher(QWidget *window, std::function<void()> action)
        : QObject(window), m_window(window), m_action(std::move(action))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show && !m_frame) {
            if (auto *frame = qobject_cast<QMdiSubWindow *>(m_window->parentWidget())) {
                m_frame = frame;
                connect(frame, &QMdiSubWindow::windowStateChanged, this,
                        [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                            if ((newState & Qt::WindowActive) && !(oldState & Qt::WindowActive))
                                runGuarded(m_action);
                        });
            }
        } else if (event->type() == QEvent::ActivationChange && m_window->isWindow() && m_window->isActiveWindow()) {
            runGuarded(m_action);
        }
        return false;
    }

private:
    QWidget *m_window;
    QMdiSubWindow *m_frame = nullptr;
    std::function<void()> m_action;
};

// Gives the frame the size its window asked for (a frame would otherwise take
// the layout's preferred size), kept inside the visible part of the main window
// as far as the window's layout allows: never below its minimum size (the
// work area scrolls to the rest).
void fitFrame(QMdiSubWindow *frame, QMdiArea *area, QSize wanted)
{
    const QSize decoration = frame->size() - frame->widget()->size();
    const QSize room = area->viewport()->size();
    const QSize least = frame->minimumSizeHint().expandedTo(frame->widget()->minimumSize() + decoration);
    QSize size = (wanted + decoration).expandedTo(least);
    if (room.isValid() && !room.isEmpty())
        size = size.boundedTo(room).expandedTo(least);
    frame->resize(size);
    QPoint at = frame->pos();
    at.setX(qMax(0, qMin(at.x(), room.width() - size.width())));
    at.setY(qMax(0, qMin(at.y(), room.height() - size.height())));
    frame->move(at);
}

} // namespace

void ShowChildWindow(QWidget *window, QWidget *beside)
{
    if (!window)
        return;
    window->setAttribute(Qt::WA_DeleteOnClose);
    const bool sized = window->testAttribute(Qt::WA_Resized);
    const QSize wanted = window->size();
    if (QMdiArea *area = frameOf(beside)) {
        // A window of fixed size offers no maximize button.
        const bool fixed = window->minimumSize() == window->maximumSize();
        QMdiSubWindow *frame = fixed ? area->addSubWindow(window, Qt::SubWindow | Qt::WindowTitleHint
                                                                     | Qt::WindowSystemMenuHint
                                                                     | Qt::WindowMinimizeButtonHint
                                                                     | Qt::WindowCloseButtonHint)
                                     : area->addSubWindow(window);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &QObject::destroyed, frame, [frame] { frame->deleteLater(); });
        frame->show();
        window->show();
        if (sized) {
            // Beside a maximized window the frame opens maximized: it keeps
            // filling the work area, and its own size is the one it gets back
            // when restored.
            const bool maximized = frame->isMaximized();
            if (maximized)
                frame->showNormal();
            fitFrame(frame, area, wanted);
            if (maximized)
                frame->showMaximized();
        }
        return;
    }
    window->setParent(nullptr, Qt::Window);
    window->show();
}

void OnWindowActivated(QWidget *window, std::function<void()> action)
{
    new ActivationWatcher(window, std::move(action));
}
