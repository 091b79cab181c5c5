/*
 * Runs control actions so that any exception becomes a critical message through the dialog
 * service.
 */
#include "widgets/kaverrors.h"

#include "platform/dialogservice.h"

#include <exception>

void showApplicationError(const QString &text)
{
    dialogs::MessageRequest request;
    request.caption = QStringLiteral("Hiba");
    request.text = text;
    request.icon = dialogs::Icon::Critical;
    dialogs::service().message(request);
}

void runGuarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &e) {
        // A standard exception's message is decoded from the local 8-bit encoding; anything else
        // gets a fixed text.
        showApplicationError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showApplicationError(QStringLiteral("Ismeretlen hiba történt."));
    }
}
