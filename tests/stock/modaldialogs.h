#pragma once

// A dialog service for stock-window tests that behaves like a real message
// box where it matters: each message opens a modal dialog that takes the
// focus and runs an event loop before it is answered (the scripted answer, or
// the request's default button). It records every request together with the
// cursor the user saw while the box was open.

#include "platform/dialogservice.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class ModalDialogs : public dialogs::DialogService {
public:
    struct Shown {
        dialogs::MessageRequest request;
        bool waitCursor = false;   // the busy cursor was on while the box was open
    };
    struct Shared {
        std::vector<Shown> shown;
        std::deque<dialogs::Button> answers;
    };

    explicit ModalDialogs(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    dialogs::Button message(const dialogs::MessageRequest &request) override
    {
        const QCursor *cursor = QApplication::overrideCursor();
        m_shared->shown.push_back({request, cursor && cursor->shape() == Qt::WaitCursor});
        QDialog box(QApplication::activeWindow());
        box.setWindowTitle(request.caption);
        box.setModal(true);
        QTimer::singleShot(0, &box, [&box] {
            box.setFocus(Qt::ActiveWindowFocusReason);
            box.accept();
        });
        box.exec();
        if (m_shared->answers.empty())
            return request.defaultButton;
        const dialogs::Button answer = m_shared->answers.front();
        m_shared->answers.pop_front();
        return answer;
    }
    QString openFileName(const dialogs::FileRequest &) override { return {}; }
    QString saveFileName(const dialogs::FileRequest &) override { return {}; }

private:
    std::shared_ptr<Shared> m_shared;
};

// Installs a ModalDialogs for the lifetime of the object.
class ModalDialogRecorder {
public:
    ModalDialogRecorder()
        : m_shared(std::make_shared<ModalDialogs::Shared>()), m_scope(std::make_unique<ModalDialogs>(m_shared))
    {
    }
    void answer(dialogs::Button b) { m_shared->answers.push_back(b); }
    const std::vector<ModalDialogs::Shown> &shown() const { return m_shared->shown; }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &s : m_shared->shown)
            t << s.request.text;
        return t;
    }
    // Whether any box was shown under the busy cursor.
    bool anyUnderWaitCursor() const
    {
        for (const auto &s : m_shared->shown)
            if (s.waitCursor)
                return true;
        return false;
    }

private:
    std::shared_ptr<ModalDialogs::Shared> m_shared;
    dialogs::ScopedService m_scope;
};
