#pragma once

// Message boxes that behave like real ones where it matters: each message
// opens a small modal dialog that takes the focus from the widget the user was
// in and runs its own event loop until it closes itself. The request is
// recorded and answered as DialogRecorder does (answer(), texts(), ...).
//
//   ModalDialogRecorder rec;
//   rec.whileShown([&] { ... look at the windows while the box is up ... });
//   QTest::keyClicks(widget, "a");
//   rec.settle();   // let deferred work (and the box) run
//
// Only events decide when the box closes; nothing waits for time to pass.

#include "support/recordingdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

class ModalDialogs : public dialogs::DialogService {
public:
    // inner: the recording service that answers (kept alive by its owner).
    ModalDialogs(dialogs::DialogService &inner, std::shared_ptr<std::function<void()>> whileShown)
        : m_inner(inner), m_whileShown(std::move(whileShown))
    {
    }

    dialogs::Button message(const dialogs::MessageRequest &request) override
    {
        const dialogs::Button answer = m_inner.message(request);
        const QPointer<QWidget> previous = QApplication::activeWindow();
        QDialog box(previous);
        box.setWindowTitle(request.caption);
        auto *layout = new QVBoxLayout(&box);
        layout->addWidget(new QLabel(request.text, &box));
        auto *ok = new QPushButton(QStringLiteral("OK"), &box);
        layout->addWidget(ok);
        // Once the loop runs: take the focus as a real box does, then let the
        // test look around, then close.
        QTimer::singleShot(0, &box, [&box, ok, hook = m_whileShown] {
            QApplication::setActiveWindow(&box);
            ok->setFocus(Qt::ActiveWindowFocusReason);
            QTimer::singleShot(0, &box, [&box, hook] {
                if (hook && *hook)
                    (*hook)();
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
    std::shared_ptr<std::function<void()>> m_whileShown;
};

class ModalDialogRecorder : public DialogRecorder {
public:
    ModalDialogRecorder()
        : m_whileShown(std::make_shared<std::function<void()>>()),
          m_modal(std::make_unique<ModalDialogs>(dialogs::service(), m_whileShown))
    {
    }
    // Runs while each box is shown (inside its event loop).
    void whileShown(std::function<void()> hook) { *m_whileShown = std::move(hook); }
    // Runs the posted events (and timers of zero delay) until nothing is left.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

private:
    std::shared_ptr<std::function<void()>> m_whileShown;
    dialogs::ScopedService m_modal;
};
