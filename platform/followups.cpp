/*
 * Tracks, per thread, the scope of an action whose follow-ups run after its commit, and turns a
 * follow-up's failure into one text. Nested scopes fold their saved and connection-lost flags into
 * the outermost one, and run() reads and updates only that one.
 */
#include "platform/followups.h"

#include "platform/database.h"
#include "platform/errordisplay.h"

#include <QScopedValueRollback>

namespace {

// Set only by the outermost scope, so a nested scope's m_outer is always the root.
thread_local ActionFollowUps *t_current = nullptr;

} // namespace

ActionFollowUps::ActionFollowUps(bool saved, bool connectionLost)
    : m_outer(t_current), m_saved(saved), m_connectionLost(connectionLost)
{
    if (!m_outer) {
        t_current = this;
        return;
    }
    // Flags are only ever raised: a save or a connection loss seen anywhere holds for the rest of
    // the root scope.
    ActionFollowUps &r = root();
    r.m_saved = r.m_saved || saved;
    r.m_connectionLost = r.m_connectionLost || connectionLost;
}

ActionFollowUps::~ActionFollowUps()
{
    if (!m_outer)
        t_current = nullptr;
}

ActionFollowUps *ActionFollowUps::current()
{
    return t_current;
}

ActionFollowUps &ActionFollowUps::root()
{
    return m_outer ? *m_outer : *this;
}

QString ActionFollowUps::handlerWhat()
{
    if (t_current && !t_current->m_running.isEmpty())
        return t_current->m_running;
    return QStringLiteral("az adatok beolvasása");
}

QString ActionFollowUps::run(const QString &what, const std::function<void()> &followUp)
{
    ActionFollowUps &r = root();
    // After a loss, each later follow-up in the scope is skipped and reports nothing.
    if (r.m_connectionLost)
        return QString();   // nothing more is read now: the next action attaches again
    QString reason;
    bool connectionLost = false;
    try {
        // Names the running follow-up for handlerWhat(), so a handler fired inside it reports
        // under this name. The name is restored on leaving, also when an error is thrown.
        const QScopedValueRollback running(r.m_running, what);
        followUp();
        return QString();
    } catch (const db::Error &e) {
        reason = e.message();
        connectionLost = e.connectionLost();
    } catch (const std::exception &e) {
        reason = errorText(e);
    } catch (...) {
        reason = QStringLiteral("Ismeretlen hiba történt.");
    }
    r.m_connectionLost = r.m_connectionLost || connectionLost;
    // When nothing was saved, the bare reason is returned, without claiming that the work reached
    // the database.
    if (!r.m_saved)
        return reason;
    // The lost-connection text speaks of the work as not done: here it was done.
    if (connectionLost)
        reason = QStringLiteral("megszakadt a kapcsolat az adatbázissal. A következő művelet újra kapcsolódik.");
    return QStringLiteral("A művelet megtörtént és az adatbázisba került, de ") + what +
           QStringLiteral(" nem sikerült: ") + reason;
}

void ActionFollowUps::runShown(const QString &what, const std::function<void()> &followUp)
{
    if (const QString failure = run(what, followUp); !failure.isEmpty())
        showError(failure);
}

QString FollowUpFailure(bool saved, const QString &what, const std::function<void()> &followUp)
{
    ActionFollowUps followUps(saved);
    return followUps.run(what, followUp);
}
