#pragma once

// A DialogService for tests that behaves like a real message box where it
// matters: every message opens an application-modal dialog that takes the
// focus and runs its own event loop. While the dialog is showing, `probe`
// runs and its answer is recorded with the request; then the dialog closes
// with the request's default button.
//
//   ModalDialogs dialogs([&] { return popup && popup->isVisible(); });
//   ...; EXPECT_TRUE(dialogs.shown().at(0).probe);

#include "platform/dialogservice.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

class ModalDialogs {
public:
    struct Shown {
        dialogs::MessageRequest request;
        bool probe = false;       // what the probe said while the dialog was showing
        bool tookFocus = false;   // the dialog was the active window
    };

    explicit ModalDialogs(std::function<bool()> probe = [] { return false; })
        : m_shared(std::make_shared<State>()), m_scope(std::make_unique<Service>(m_shared))
    {
        m_shared->probe = std::move(probe);
    }

    const std::vector<Shown> &shown() const { return m_shared->shown; }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &s : m_shared->shown)
            t << s.request.text;
        return t;
    }

private:
    struct State {
        std::function<bool()> probe;
        std::vector<Shown> shown;
    };

    class Service : public dialogs::DialogService {
    public:
        explicit Service(std::shared_ptr<State> state) : m_state(std::move(state)) {}

        dialogs::Button message(const dialogs::MessageRequest &request) override
        {
            QDialog box(QApplication::activeWindow());
            box.setWindowTitle(request.caption);
            box.setModal(true);
            auto *layout = new QVBoxLayout(&box);
            layout->addWidget(new QLabel(request.text, &box));
            QTimer::singleShot(0, &box, [&] {
                QCoreApplication::processEvents(); // the activation of the shown dialog
                m_state->shown.push_back({request, m_state->probe(), QApplication::activeWindow() == &box});
                box.accept();
            });
            box.exec();
            return request.defaultButton;
        }
        QString openFileName(const dialogs::FileRequest &) override { return {}; }
        QString saveFileName(const dialogs::FileRequest &) override { return {}; }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_shared;
    dialogs::ScopedService m_scope;
};
