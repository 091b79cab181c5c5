// korvel-mkdb: creates a fresh Korvel database from the schema script, adds the
// administrator row with a hashed password and, on request, the demo data.
//
//   korvel-mkdb DATABASE --schema sql/schema.sql --admin-password-file FILE
//               [--user NAME] [--password-file FILE] [--demo sql/demo.sql] [--grant-to USER]
//
// --grant-to gives the program's own server user (see core/databaserights.h)
// its rights on the database; the upgrade does the same when given it.
//
// With --upgrade it brings a database of the older layout up to the one the
// program needs (see core/databaselayout.h), one transaction per step:
//
//   korvel-mkdb --upgrade DATABASE --schema sql/schema.sql [--widen-floats]
//               [--user NAME] [--password-file FILE] [--grant-to USER]

#include "core/databaselayout.h"
#include "core/databaserights.h"
#include "platform/database.h"
#include "platform/latin2.h"
#include "platform/passwordhash.h"
#include "platform/sqlscript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

// How long a step waits for rows or objects another program holds.
constexpr int kLockTimeoutSeconds = 10;

// Ctrl+C and SIGTERM: the statement running is cancelled on the server (its
// transaction rolls back) and no further step starts. The signals are blocked
// in every thread and taken by a thread of their own, so the database
// client's handlers never see them.
std::atomic<bool> g_stop{false};
std::atomic<db::Connection *> g_running{nullptr};

void watchSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        for (;;) {
            int signo = 0;
            if (sigwait(&set, &signo) != 0)
                continue;
            if (g_stop.exchange(true)) {
                std::_Exit(130);   // a second signal: at once
            }
            static const char note[] = "Megszakítás: a futó lépés visszavonódik...\n";
            (void)!std::fwrite(note, 1, sizeof note - 1, stderr);
            if (db::Connection *c = g_running.load())
                c->cancelOperation();
        }
    }).detach();
}

// The connection a signal cancels, while it exists.
struct Cancellable {
    explicit Cancellable(db::Connection &c) { g_running = &c; }
    ~Cancellable() { g_running = nullptr; }
    Cancellable(const Cancellable &) = delete;
    Cancellable &operator=(const Cancellable &) = delete;
};

QString firstLineOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("A fájl nem nyitható meg: %1").arg(path));
    return QString::fromUtf8(f.readLine()).trimmed();
}

int usage()
{
    std::fprintf(stderr, "használat: korvel-mkdb ADATBÁZIS --schema SÉMA.sql --admin-password-file FÁJL "
                         "[--user NÉV] [--password-file FÁJL] [--demo DEMO.sql] [--grant-to FELHASZNÁLÓ]\n"
                         "          korvel-mkdb --upgrade ADATBÁZIS --schema SÉMA.sql [--widen-floats] "
                         "[--user NÉV] [--password-file FÁJL] [--grant-to FELHASZNÁLÓ]\n");
    return 2;
}

QString latin2File(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("A fájl nem nyitható meg: %1").arg(path));
    return latin2::decode(f.readAll());
}

void upgrade(const db::ConnectionParams &params, const QString &schema, bool widenFloats, const QString &grantTo)
{
    const dblayout::SchemaPieces pieces = dblayout::PiecesOf(latin2File(schema));
    db::Connection c;
    c.open(params);
    Cancellable cancellable(c);
    // Each step's line as soon as it is done, so that a later failure leaves
    // the lines of what was done above its message.
    const auto print = [](const QString &line) { QTextStream(stdout) << line << Qt::endl; };
    dblayout::Upgrade(c, pieces, widenFloats, [] { return g_stop.load(); }, print);
    if (!grantTo.isEmpty())
        print(dbrights::GrantProgramRights(c, grantTo));
    c.close();
}

void create(const db::ConnectionParams &params, const QString &schema, const QString &adminFile, const QString &demo,
            const QString &grantTo)
{
    const QString adminPassword = firstLineOf(adminFile);
    if (adminPassword.isEmpty())
        throw db::Error(QStringLiteral("Az adminisztrátor jelszava üres: %1").arg(adminFile));
    db::Connection c;
    Cancellable cancellable(c);
    c.createDatabase(params);
    sqlscript::runFile(c, schema);
    db::Statement admin(c, QStringLiteral("INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS, FIDO) "
                                          "VALUES (:USERID, :PASSWORD, :TIPUS, :IDO)"));
    admin.param(QStringLiteral("USERID")).setAsString(QStringLiteral("tellam"));
    admin.param(QStringLiteral("PASSWORD")).setAsString(passwordhash::hash(adminPassword));
    admin.param(QStringLiteral("TIPUS")).setAsString(QStringLiteral("Administrator"));
    admin.param(QStringLiteral("IDO")).setAsDateTime(QDateTime(QDate(2003, 1, 1), QTime(20, 0)));
    admin.execute();
    if (!demo.isEmpty())
        sqlscript::runFile(c, demo);
    if (!grantTo.isEmpty())
        QTextStream(stdout) << dbrights::GrantProgramRights(c, grantTo) << '\n';
    c.close();
}

} // namespace

int main(int argc, char **argv)
{
    watchSignals();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool upgrading = !args.isEmpty() && args.first() == QLatin1String("--upgrade");
    if (upgrading)
        args.removeFirst();
    if (args.isEmpty())
        return usage();
    db::ConnectionParams params;
    params.database = args.takeFirst();
    params.userName = QStringLiteral("SYSDBA");
    params.lockTimeout = kLockTimeoutSeconds;
    QString schema, adminFile, demo, passwordFile, grantTo;
    bool widenFloats = false;
    while (!args.isEmpty()) {
        const QString opt = args.takeFirst();
        if (upgrading && opt == QLatin1String("--widen-floats")) {
            widenFloats = true;
            continue;
        }
        if (args.isEmpty())
            return usage();
        const QString value = args.takeFirst();
        if (opt == QLatin1String("--schema"))
            schema = value;
        else if (opt == QLatin1String("--admin-password-file") && !upgrading)
            adminFile = value;
        else if (opt == QLatin1String("--user"))
            params.userName = value;
        else if (opt == QLatin1String("--password-file"))
            passwordFile = value;
        else if (opt == QLatin1String("--demo") && !upgrading)
            demo = value;
        else if (opt == QLatin1String("--grant-to"))
            grantTo = value;
        else
            return usage();
    }
    if (schema.isEmpty() || (!upgrading && adminFile.isEmpty()))
        return usage();
    if (!grantTo.isEmpty() && !dbrights::IsPlainUserName(grantTo))
        return usage();
    try {
        if (!passwordFile.isEmpty())
            params.password = firstLineOf(passwordFile);
        if (upgrading)
            upgrade(params, schema, widenFloats, grantTo);
        else
            create(params, schema, adminFile, demo, grantTo);
    } catch (const db::Error &e) {
        QTextStream(stderr) << e.message() << '\n';
        return 1;
    }
    return 0;
}
