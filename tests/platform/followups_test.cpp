// What an action runs after its commit: a failure there, whether of a
// follow-up it runs itself or of a guarded handler fired meanwhile, says that
// the work is saved; after a lost connection nothing more runs in the action.

#include "platform/database.h"
#include "platform/errordisplay.h"
#include "platform/followups.h"
#include "support/recordingdialogs.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QString kSaved = QStringLiteral("A művelet megtörtént és az adatbázisba került, de ");

[[noreturn]] void loseConnection()
{
    throw db::Error(QStringLiteral("Megszakadt a kapcsolat az adatbázissal (...)."), 0, 0, true);
}

TEST(ActionFollowUps, AFailureAfterSavedWorkSaysTheWorkIsSaved)
{
    struct Case {
        const char *name;
        std::function<void()> fail;
        QString reason;
    };
    const Case cases[] = {
        {"lost connection", [] { loseConnection(); },
         QStringLiteral("megszakadt a kapcsolat az adatbázissal. A következő művelet újra kapcsolódik.")},
        {"server error", [] { throw db::Error(QStringLiteral("A kiszolgáló hibája.")); },
         QStringLiteral("A kiszolgáló hibája.")},
        {"other error", [] { throw std::runtime_error("Más hiba."); }, QStringLiteral("Más hiba.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FollowUpFailure(true, QStringLiteral("a lista frissítése"), c.fail),
                  kSaved + QStringLiteral("a lista frissítése nem sikerült: ") + c.reason);
        // Work that was not saved keeps the error's own text.
        EXPECT_FALSE(FollowUpFailure(false, QStringLiteral("a lista frissítése"), c.fail).startsWith(kSaved));
    }
    EXPECT_EQ(FollowUpFailure(true, QStringLiteral("a lista frissítése"), [] {}), QString());
}

// A guarded handler that a reset fires counts as a follow-up: the name of the
// follow-up that fired it, or "az adatok beolvasása"; once the connection is
// lost, no later follow-up or handler of the same action runs, and the next
// action runs them again.
TEST(ActionFollowUps, GuardedHandlersFiredAfterTheCommitAreFollowUps)
{
    DialogRecorder rec;
    int runs = 0;
    {
        ActionFollowUps followUps(true);
        runGuarded([] { throw db::Error(QStringLiteral("Olvasási hiba.")); });
        followUps.runShown(QStringLiteral("a minimumkészlet ellenőrzése"), [] {
            runGuarded([] { loseConnection(); });
        });
        followUps.runShown(QStringLiteral("a lista frissítése"), [&] { ++runs; });
        {
            const ActionFollowUps nested(true);   // shares the action's state
            runGuarded([&] { ++runs; });
        }
        runGuarded([&] { ++runs; });
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(rec.texts(),
              (QStringList{kSaved + QStringLiteral("az adatok beolvasása nem sikerült: Olvasási hiba."),
                           kSaved + QStringLiteral("a minimumkészlet ellenőrzése nem sikerült: megszakadt a "
                                                   "kapcsolat az adatbázissal. A következő művelet újra "
                                                   "kapcsolódik.")}));
    for (const QString &text : rec.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("nem történt meg")));

    EXPECT_EQ(ActionFollowUps::current(), nullptr);
    runGuarded([&] { ++runs; });   // the next action
    EXPECT_EQ(runs, 1);
}

// Work that failed because the connection went reads nothing more in its action.
TEST(ActionFollowUps, NothingRunsAfterWorkThatLostTheConnection)
{
    DialogRecorder rec;
    int runs = 0;
    {
        ActionFollowUps followUps(false, true);
        followUps.runShown(QStringLiteral("a minimumkészlet ellenőrzése"), [&] { ++runs; });
        runGuarded([&] { ++runs; });
    }
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(rec.texts().isEmpty());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
