#include "widgets/kavpopup.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// The open popups, innermost last.
QList<TKavPopupForm *> &openPopups()
{
    static QList<TKavPopupForm *> popups;
    return popups;
}

bool isEscape(QEvent *event)
{
    return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
}

} // namespace

TKavPopupForm::TKavPopupForm(QWidget *owner) : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
}

TKavPopupForm::~TKavPopupForm()
{
    openPopups().removeAll(this);
    if (m_loop)
        m_loop->quit();
}

TKavPopupForm *TKavPopupForm::Topmost()
{
    return openPopups().isEmpty() ? nullptr : openPopups().constLast();
}

bool TKavPopupForm::IsTopmost() const
{
    return Topmost() == this;
}

bool TKavPopupForm::Contains(QObject *object) const
{
    if (object->isWindowType())
        return object == static_cast<QObject *>(windowHandle());
    const auto *widget = qobject_cast<const QWidget *>(object);   // none once its destruction is past QWidget
    return widget && widget->window() == this;
}

void TKavPopupForm::MoveOnScreen(QPoint wanted, int aboveBottom)
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::screenAt(wanted);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        move(wanted);
        return;
    }
    const QRect area = screen->availableGeometry();
    QPoint at = wanted;
    if (at.y() + height() > area.bottom() + 1 && aboveBottom - height() >= area.top())
        at.setY(aboveBottom - height());
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    move(at);
}

void TKavPopupForm::ShowModal()
{
    QPointer<TKavPopupForm> self(this);
    QEventLoop loop;
    m_loop = &loop;
    m_modalAtShow = QApplication::activeModalWidget();
    openPopups().removeAll(this);
    openPopups().append(this);
    qApp->installEventFilter(this);
    show();
    raise();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
    if (isVisible())
        loop.exec();
    if (!self)
        return; // destroyed with its owner
    m_loop = nullptr;
    qApp->removeEventFilter(this);
    openPopups().removeAll(this);
}

void TKavPopupForm::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    qApp->removeEventFilter(this);
    openPopups().removeAll(this);
    if (m_loop)
        m_loop->quit();
}

void TKavPopupForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

// While the popup is the innermost one and no message box has opened above
// it: a mouse press outside closes it (and goes no further: it is taken at
// the window, before it could move the focus), and Escape reaching a widget
// outside it (the field that opened it keeps the keyboard until the window
// system activates the popup) closes it instead of triggering that window's
// shortcuts.
bool TKavPopupForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched->isWidgetType() || watched->isWindowType()) && isVisible() && IsTopmost()
        && QApplication::activeModalWidget() == m_modalAtShow && !Contains(watched)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
            close();
            return true;
        case QEvent::ShortcutOverride:
            if (isEscape(event)) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (isEscape(event)) {
                close();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
