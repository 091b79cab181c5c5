#include "masterdata/childwindow.h"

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

} // namespace

void ShowChildWindow(QWidget *window, QWidget *beside)
{
    if (!window)
        return;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiArea *area = frameOf(beside)) {
        QMdiSubWindow *frame = area->addSubWindow(window);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &QObject::destroyed, frame, [frame] { frame->deleteLater(); });
        frame->show();
    } else {
        window->setParent(nullptr, Qt::Window);
    }
    window->show();
}
