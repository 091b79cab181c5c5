/*
 * Shows message boxes and file dialogs with Qt, and keeps the program's one DialogService.
 * service() creates a QtDialogService on first use when none was installed. install() swaps in
 * another service and hands back the previous one so it can be put back. message turns the
 * request's button flags into Qt buttons through kButtons and maps the clicked Qt button back.
 */
#include "platform/qtdialogservice.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace dialogs {

namespace {

// Holds the installed service for the whole run; it stays empty until service() or install() fills
// it.
std::unique_ptr<DialogService> &current()
{
    static std::unique_ptr<DialogService> s;
    return s;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonMap {
    Button ours;
    QMessageBox::StandardButton qt;
};

// The buttons are added to the box in the order of this table.
constexpr ButtonMap kButtons[] = {
    {Ok, QMessageBox::Ok},       {Cancel, QMessageBox::Cancel},     {Yes, QMessageBox::Yes},
    {No, QMessageBox::No},       {Abort, QMessageBox::Abort},       {Retry, QMessageBox::Retry},
    {Ignore, QMessageBox::Ignore}, {YesToAll, QMessageBox::YesToAll}, {NoToAll, QMessageBox::NoToAll},
};

} // namespace

DialogService &service()
{
    auto &s = current();
    if (!s)
        s = std::make_unique<QtDialogService>();
    return *s;
}

std::unique_ptr<DialogService> install(std::unique_ptr<DialogService> service)
{
    auto previous = std::move(current());
    current() = std::move(service);
    return previous;
}

Button QtDialogService::message(const MessageRequest &request)
{
    QMessageBox box(qtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Names and typed texts are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    for (const auto &b : kButtons) {
        if (request.buttons & b.ours) {
            QPushButton *button = box.addButton(b.qt);
            // The default and escape buttons take effect only when they are also among the
            // requested buttons.
            if (b.ours == request.defaultButton)
                box.setDefaultButton(button);
            if (b.ours == request.escapeButton)
                box.setEscapeButton(button);
        }
    }
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    for (const auto &b : kButtons)
        if (clicked && box.standardButton(const_cast<QAbstractButton *>(clicked)) == b.qt)
            return b.ours;
    // When no listed button was clicked, for example when the box was closed another way, the
    // answer is the escape button named in the request.
    return request.escapeButton;
}

QString QtDialogService::openFileName(const FileRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.caption, request.directory, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);   // "storage" picks "storage.gdb"
    // Cancel, or an accepted dialog with no selected file, gives an empty string, which means no
    // choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogService::saveFileName(const FileRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.caption, request.directory, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace dialogs
