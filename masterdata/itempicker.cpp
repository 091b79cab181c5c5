/*
 * Opens a new master item window as a picker for the requester, under a wait cursor. The window is
 * shown beside the requester and bound to it as owner, then runs a search on its search page.
 */
#include "masterdata/itempicker.h"

#include "masterdata/childwindow.h"
#include "masterdata/frmtorzstetelek.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

TfrmTorzsTetelek *OpenItemPicker(QWidget *requester)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const QPointer<QWidget> owner(requester);
    const QPointer<TfrmTorzsTetelek> picker(new TfrmTorzsTetelek(nullptr));
    ShowChildWindow(picker, requester);
    // Events run here, so the new window may already have been closed and freed; the QPointers are
    // checked afterwards.
    QCoreApplication::processEvents();
    if (!picker)
        return nullptr;
    if (owner)
        picker->SetOwnerForm(owner);
    picker->ShowSearchPage();
    picker->btn_KeresesClick();
    return picker;
}
