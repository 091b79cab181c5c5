#pragma once

// A DialogService for tests: records every message and file request and
// answers from a script (default: the request's default button, no file).

#include "platform/dialogservice.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class RecordingDialogs : public dialogs::DialogService {
public:
    struct Shared {
        std::vector<dialogs::MessageRequest> messages;
        std::vector<dialogs::FileRequest> fileRequests;
        std::deque<dialogs::Button> answers;   // consumed by message(), in order
        std::deque<QString> files;             // consumed by open/saveFileName(), in order
        // Runs while a message is shown (after it is recorded), as the user
        // or another program may act while a box waits.
        std::function<void(const dialogs::MessageRequest &)> whileShown;
    };

    explicit RecordingDialogs(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    dialogs::Button message(const dialogs::MessageRequest &request) override
    {
        m_shared->messages.push_back(request);
        if (m_shared->whileShown)
            m_shared->whileShown(request);
        if (m_shared->answers.empty())
            return request.defaultButton;
        const auto a = m_shared->answers.front();
        m_shared->answers.pop_front();
        return a;
    }
    QString openFileName(const dialogs::FileRequest &request) override { return nextFile(request); }
    QString saveFileName(const dialogs::FileRequest &request) override { return nextFile(request); }

private:
    QString nextFile(const dialogs::FileRequest &request)
    {
        m_shared->fileRequests.push_back(request);
        if (m_shared->files.empty())
            return {};
        QString f = m_shared->files.front();
        m_shared->files.pop_front();
        return f;
    }
    std::shared_ptr<Shared> m_shared;
};

// Installs a RecordingDialogs for the lifetime of the object:
//   DialogRecorder rec; rec.answer(dialogs::Yes); ...; EXPECT_EQ(rec.messages().size(), 1u);
class DialogRecorder {
public:
    DialogRecorder()
        : m_shared(std::make_shared<RecordingDialogs::Shared>()),
          m_scope(std::make_unique<RecordingDialogs>(m_shared))
    {
    }
    void answer(dialogs::Button b) { m_shared->answers.push_back(b); }
    void file(const QString &path) { m_shared->files.push_back(path); }
    void whileShown(std::function<void(const dialogs::MessageRequest &)> action)
    {
        m_shared->whileShown = std::move(action);
    }
    const std::vector<dialogs::MessageRequest> &messages() const { return m_shared->messages; }
    const std::vector<dialogs::FileRequest> &fileRequests() const { return m_shared->fileRequests; }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &m : m_shared->messages)
            t << m.text;
        return t;
    }
    void clear() { m_shared->messages.clear(); m_shared->fileRequests.clear(); }

private:
    std::shared_ptr<RecordingDialogs::Shared> m_shared;
    dialogs::ScopedService m_scope;
};
