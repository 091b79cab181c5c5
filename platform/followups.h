#pragma once

// What a user action does once its own work is over: the minimum-stock check,
// the list read again, the fields reset (whose change handlers may read), the
// refresh. When the work was committed, a failure there never says that the
// work did not happen: "A művelet megtörtént és az adatbázisba került, de ..."
// names what could not be done. Once the connection is lost within the action
// nothing more is read in it: the next action attaches again.
//
// An ActionFollowUps object stands for that rest of the action while it
// lives. Every guarded handler (runGuarded) that runs meanwhile, however it was
// fired (a reset emptying a field, a programmatic selection), counts as one of
// its follow-ups. Nested objects share the outermost one.

#include <QString>

#include <functional>

class ActionFollowUps {
public:
    // saved: the action's work is committed. connectionLost: the work failed
    // because the connection went; then no follow-up runs.
    explicit ActionFollowUps(bool saved, bool connectionLost = false);
    ~ActionFollowUps();
    ActionFollowUps(const ActionFollowUps &) = delete;
    ActionFollowUps &operator=(const ActionFollowUps &) = delete;

    // The object of the action running on this thread; nullptr outside one.
    static ActionFollowUps *current();

    // Runs a follow-up that reads and returns the text to show when it fails;
    // empty when it ran well or was left out because the connection has gone.
    // what: what could not be done, e.g. "a lista frissítése".
    QString run(const QString &what, const std::function<void()> &followUp);
    // The same, its failure shown in the error box.
    void runShown(const QString &what, const std::function<void()> &followUp);

    // What a guarded handler counts as when no follow-up of a known name runs.
    static QString handlerWhat();

private:
    ActionFollowUps &root();

    ActionFollowUps *m_outer;
    bool m_saved;
    bool m_connectionLost;
    QString m_running;   // what the follow-up running now is
};

// A single follow-up of an action whose work `saved` says whether it was
// committed: ActionFollowUps(saved).run(what, followUp), within the action's
// object when there is one. When the work was not saved the text is the
// error's own.
QString FollowUpFailure(bool saved, const QString &what, const std::function<void()> &followUp);
