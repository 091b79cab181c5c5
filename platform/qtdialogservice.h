#pragma once

#include "platform/dialogservice.h"

namespace dialogs {

// The real service: Qt message boxes and file dialogs.
class QtDialogService : public DialogService {
public:
    Button message(const MessageRequest &request) override;
    QString openFileName(const FileRequest &request) override;
    QString saveFileName(const FileRequest &request) override;
};

} // namespace dialogs
