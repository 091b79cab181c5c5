/*
 * Shows errors as critical message boxes with only OK through the dialog service. runGuarded hands
 * an action to the current follow-up scope when there is one, and otherwise catches and shows its
 * errors itself.
 */
#include "platform/errordisplay.h"

#include "platform/dialogservice.h"
#include "platform/followups.h"

QString applicationTitle()
{
    return kApplicationTitle;
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

void showError(const QString &text)
{
    dialogs::service().message({applicationTitle(), text, dialogs::Icon::Critical, dialogs::Ok, dialogs::Ok,
                                dialogs::Ok});
}

void showError(const std::exception &error)
{
    showError(errorText(error));
}

void runGuarded(const std::function<void()> &action)
{
    // After the action's work is committed a failure is a follow-up of it.
    if (ActionFollowUps *followUps = ActionFollowUps::current()) {
        followUps->runShown(ActionFollowUps::handlerWhat(), action);
        return;
    }
    // Every exception, known or not, stops here, so the caller of runGuarded never sees one.
    try {
        action();
    } catch (const std::exception &e) {
        showError(e);
    } catch (...) {
        showError(QStringLiteral("Ismeretlen hiba történt."));
    }
}
