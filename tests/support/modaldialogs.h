#pragma once

// Message boxes that behave like real ones where it matters: each message
// opens a small modal dialog that takes the focus from the widget the user was
// in and runs its own event loop until it closes itself. The request is
// recorded and answered as DialogRecorder does (answer(), texts(), ...), and
// each box also records what was true while it was up.
//
//   ModalDialogRecorder rec([&] { return popup && popup->isVisible(); });
//   rec.whileShown([&] { ... look at the windows while the box is up ... });
//   QTest::keyClicks(widget, "a");
//   rec.settle();   // let deferred work (and the box) run
//   EXPECT_TRUE(rec.shown().at(0).probe);
//
// Only events decide when the box closes; nothing waits for time to pass.

#include "support/recordingdialogs.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

class ModalDialogRecorder : public DialogRecorder {
public:
    struct Shown {
        dialogs::MessageRequest request;
        bool probe = false;        // what the probe said while the box was up
        bool tookFocus = false;    // the box became the active window by itself
        bool waitCursor = false;   // the busy cursor was on when the box opened
    };

    explicit ModalDialogRecorder(std::function<bool()> probe = {})
        : m_state(std::make_shared<State>()),
          m_modal(std::make_unique<Service>(dialogs::service(), m_state))
    {
        m_state->probe = std::move(probe);
    }

    // Runs while each box is shown (inside its event loop).
    void whileShown(std::function<void()> hook) { m_state->whileShown = std::move(hook); }
    const std::vector<Shown> &shown() const { return m_state->shown; }
    bool anyUnderWaitCursor() const
    {
        for (const Shown &s : m_state->shown)
            if (s.waitCursor)
                return true;
        return false;
    }
    // Runs the posted events (and timers of zero delay) until nothing is left.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

private:
    struct State {
        std::function<bool()> probe;
        std::function<void()> whileShown;
        std::vector<Shown> shown;
    };

    class Service : public dialogs::DialogService {
    public:
        // inner: the recording service that answers (kept alive by the recorder).
        Service(dialogs::DialogService &inner, std::shared_ptr<State> state)
            : m_inner(inner), m_state(std::move(state))
        {
        }

        dialogs::Button message(const dialogs::MessageRequest &request) override
        {
            const QCursor *cursor = QApplication::overrideCursor();
            const bool waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
            const dialogs::Button answer = m_inner.message(request);
            const QPointer<QWidget> previous = QApplication::activeWindow();
            QDialog box(previous);
            box.setWindowTitle(request.caption);
            box.setModal(true);
            auto *layout = new QVBoxLayout(&box);
            layout->addWidget(new QLabel(request.text, &box));
            auto *ok = new QPushButton(QStringLiteral("OK"), &box);
            layout->addWidget(ok);
            // Once the loop runs: take the focus as a real box does, then let
            // the test look around, then close.
            QTimer::singleShot(0, &box, [&box, ok, &request, waitCursor, state = m_state] {
                QCoreApplication::processEvents();   // the activation of the shown box
                Shown shown{request, false, QApplication::activeWindow() == &box, waitCursor};
                QApplication::setActiveWindow(&box);
                ok->setFocus(Qt::ActiveWindowFocusReason);
                shown.probe = state->probe && state->probe();
                state->shown.push_back(shown);
                QTimer::singleShot(0, &box, [&box, state] {
                    if (state->whileShown)
                        state->whileShown();
                    box.accept();
                });
            });
            box.exec();
            // The window manager gives the activation back to the window below.
            if (previous)
                QApplication::setActiveWindow(previous);
            return answer;
        }
        QString openFileName(const dialogs::FileRequest &request) override { return m_inner.openFileName(request); }
        QString saveFileName(const dialogs::FileRequest &request) override { return m_inner.saveFileName(request); }

    private:
        dialogs::DialogService &m_inner;
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state;
    dialogs::ScopedService m_modal;
};
