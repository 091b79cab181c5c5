#pragma once

// Every message box, question and file dialog of the program goes through the
// installed DialogService. The program installs QtDialogService; tests install
// a recorder that captures what would be shown and answers from a script.
// This header needs only QtCore, so core code can use it without Qt Widgets.

#include <QString>
#include <QStringList>

#include <memory>

namespace dialogs {

enum class Icon { None, Information, Warning, Critical, Question };

enum Button : int {
    NoButton = 0x0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    YesToAll = 0x80,
    NoToAll = 0x100,
};
using Buttons = int;

struct MessageRequest {
    QString caption;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Ok;
    Button defaultButton = Ok;
    Button escapeButton = Ok;
};

struct FileRequest {
    QString caption;
    QString directory;
    QString filter;        // "Leírás (*.gdb)" style, several separated by ";;"
    QString defaultSuffix; // without the dot
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // Shows a message box; returns the button pressed (escapeButton on Escape/close).
    virtual Button message(const MessageRequest &request) = 0;
    // Returns the chosen path, or an empty string when cancelled.
    virtual QString openFileName(const FileRequest &request) = 0;
    virtual QString saveFileName(const FileRequest &request) = 0;
};

// The installed service (a QtDialogService unless replaced).
DialogService &service();

// Installs a service and returns the previous one.
std::unique_ptr<DialogService> install(std::unique_ptr<DialogService> service);

// Installs a service for the lifetime of this object (tests).
class ScopedService {
public:
    explicit ScopedService(std::unique_ptr<DialogService> service) : m_previous(install(std::move(service))) {}
    ~ScopedService() { install(std::move(m_previous)); }
private:
    std::unique_ptr<DialogService> m_previous;
};

} // namespace dialogs
