/*
 * Turns an exception into text and shows it. db::Error and ECoreError give their own message(),
 * any other exception gives what() read as UTF-8. The text appears in a critical box with only OK,
 * captioned with the application title.
 */
#include "shell/errordisplay.h"

#include "core/coreerrors.h"
#include "core/startup.h"
#include "platform/database.h"
#include "platform/dialogservice.h"

QString applicationTitle()
{
    return kApplicationTitle;
}

QString errorText(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const db::Error *>(&error))
        return e->message();
    if (const auto *e = dynamic_cast<const ECoreError *>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

void showError(const QString &text)
{
    dialogs::service().message({applicationTitle(), text, dialogs::Icon::Critical, dialogs::Ok});
}

void showError(const std::exception &error)
{
    showError(errorText(error));
}
