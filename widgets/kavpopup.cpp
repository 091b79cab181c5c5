#include "widgets/kavpopup.h"

#include <QEventLoop>

TKavPopupForm::TKavPopupForm(QWidget *parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TKavPopupForm::~TKavPopupForm()
{
    if (m_loop)
        m_loop->quit();
}

void TKavPopupForm::ShowModal()
{
    QEventLoop loop;
    m_loop = &loop;
    show();
    if (isVisible())
        loop.exec();
    m_loop = nullptr;
}

void TKavPopupForm::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_loop)
        m_loop->quit();
}
