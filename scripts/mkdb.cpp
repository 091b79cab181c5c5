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

#include <ibase.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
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


// What a creation runs, every file read before anything is created.
struct CreationInputs {
    QString schema;          // the schema script's text
    QString demo;            // the demo data's, empty when none is asked for
    QString adminPassword;
};

CreationInputs readCreationInputs(const QString &schema, const QString &adminFile, const QString &demo)
{
    CreationInputs in;
    in.adminPassword = firstLineOf(adminFile);
    if (in.adminPassword.isEmpty())
        throw db::Error(QStringLiteral("Az adminisztrátor jelszava üres: %1").arg(adminFile));
    in.schema = latin2File(schema);
    if (sqlscript::splitStatements(in.schema).isEmpty())
        throw db::Error(QStringLiteral("A sémafájlban nincs egyetlen utasítás sem: %1").arg(schema));
    if (!demo.isEmpty()) {
        in.demo = latin2File(demo);
        if (sqlscript::splitStatements(in.demo).isEmpty())
            throw db::Error(QStringLiteral("A demóadatok fájljában nincs egyetlen utasítás sem: %1").arg(demo));
    }
    return in;
}

// The database path without a host goes to the embedded engine.
bool throughServer(const QString &database)
{
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    return colon > 1 && !database.startsWith(QLatin1Char('/')) && !database.startsWith(QLatin1Char('.'));
}

// The operating system's reason for a failed file operation: its number when
// the embedded engine gives it, else its text (through a server, in the
// server's words).
int systemErrorIn(const db::Error &e)
{
    if (e.systemError() != 0)
        return e.systemError();
    const struct {
        const char *text;
        int number;
    } known[] = {{"No such file or directory", ENOENT}, {"File exists", EEXIST}, {"Permission denied", EACCES}};
    for (const auto &k : known)
        if (e.message().contains(QLatin1String(k.text)))
            return k.number;
    return 0;
}

// The failure in Hungarian; the server's own text follows on a labelled line.
QString creationFailure(const db::Error &e, const QString &database, const db::ConnectionParams &params)
{
    if (e.cancelled())
        return QStringLiteral("A létrehozást megszakították.");
    QString text;
    switch (e.gdsCode()) {
    case isc_login:
        text = QStringLiteral("A kiszolgáló nem fogadta el a(z) %1 felhasználó nevét vagy jelszavát "
                              "(--user, --password-file).")
                   .arg(params.userName);
        break;
    case isc_io_error:
        switch (systemErrorIn(e)) {
        case ENOENT:
            text = QStringLiteral("Az adatbázis mappája nem létezik: %1").arg(database);
            break;
        case EEXIST:
            text = QStringLiteral("Az adatbázis már létezik: %1. A korvel-mkdb nem írja felül; egy régebbi "
                                  "elrendezésű adatbázist a --upgrade hoz rendbe.")
                       .arg(database);
            break;
        case EACCES:
        case EPERM:
            text = QStringLiteral("Az adatbázis mappájába nincs írási jog: %1").arg(database);
            break;
        default:
            text = QStringLiteral("Az adatbázis fájlja nem hozható létre: %1").arg(database);
        }
        break;
    default:
        if (e.gdsCode() == 0)
            return e.message();   // already ours
        text = QStringLiteral("Az adatbázis nem hozható létre: %1").arg(database);
    }
    const QString server = e.message().simplified();
    if (!server.isEmpty())
        text += QStringLiteral("\nA kiszolgáló üzenete: ") + server;
    return text;
}

const QString kExists = QStringLiteral(
    "Az adatbázis már létezik: %1. A korvel-mkdb nem írja felül; egy régebbi elrendezésű adatbázist a "
    "--upgrade hoz rendbe.");

// Whether a database holds nothing of its own: no table, no generator, no
// function (a run killed right after creating it, before it was marked).
bool holdsNothing(db::Connection &c)
{
    db::Statement q(c, QStringLiteral(
                           "SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0) "
                           "+ (SELECT COUNT(*) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0) "
                           "+ (SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0) AS N "
                           "FROM RDB$DATABASE"));
    const db::StatementCloser closer(q);
    q.open();
    return q.field("N").asInteger() == 0;
}

// A database an earlier, unfinished run of the same command left (marked,
// or holding nothing at all) is dropped, so that this run makes it again;
// any other stays as it is and is reported as existing. False when none can
// be attached there.
bool dropUnfinished(const db::ConnectionParams &params, const QString &shownName)
{
    db::Connection old;
    try {
        old.open(params);
    } catch (const db::Error &e) {
        if (e.gdsCode() == isc_already_opened)
            throw;
        return false;
    }
    if (!dblayout::CreationUnfinished(old) && !holdsNothing(old))
        throw db::Error(kExists.arg(shownName));
    // The run that left it may still be attached while the server has not
    // yet noticed that it is gone: the drop is tried again for a while.
    for (int attempt = 1;; ++attempt) {
        try {
            old.dropDatabase();
            break;
        } catch (const db::Error &e) {
            if (attempt == 40 || g_stop.load())
                throw db::Error(QStringLiteral("Egy korábbi, félbeszakadt létrehozás maradványát (%1) még egy másik "
                                               "kapcsolat használja, ezért nem törölhető; próbálja újra később.\n"
                                               "A kiszolgáló üzenete: %2")
                                    .arg(shownName, e.message().simplified()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        old.open(params);
    }
    QTextStream(stdout) << QStringLiteral("Egy korábbi, félbeszakadt létrehozás maradványa törölve: %1").arg(shownName)
                        << Qt::endl;
    return true;
}

// Removes what this run created: the database is dropped; a file the
// embedded engine left goes too. Returns false when a database through the
// server could not be dropped (it stays marked unfinished).
bool discard(db::Connection &c, const QString &file)
{
    bool dropped = !c.isOpen();
    if (c.isOpen()) {
        try {
            c.dropDatabase();
            dropped = true;
        } catch (const db::Error &) {
        }
    }
    c.close();
    if (!file.isEmpty())
        dropped = !QFile::exists(file) || QFile::remove(file);
    return dropped;
}

void fill(db::Connection &c, const CreationInputs &in, const QString &grantTo)
{
    const auto stop = [] { return g_stop.load(); };
    dblayout::MarkCreationUnfinished(c, true);
    sqlscript::run(c, in.schema, stop);
    db::Statement admin(c, QStringLiteral("INSERT INTO TUSERS (FUSERID, FPASSWORD, FTIPUS, FIDO) "
                                          "VALUES (:USERID, :PASSWORD, :TIPUS, :IDO)"));
    admin.param(QStringLiteral("USERID")).setAsString(QStringLiteral("tellam"));
    admin.param(QStringLiteral("PASSWORD")).setAsString(passwordhash::hash(in.adminPassword));
    admin.param(QStringLiteral("TIPUS")).setAsString(QStringLiteral("Administrator"));
    admin.param(QStringLiteral("IDO")).setAsDateTime(QDateTime(QDate(2003, 1, 1), QTime(20, 0)));
    admin.execute();
    if (!in.demo.isEmpty())
        sqlscript::run(c, in.demo, stop);
    QString granted;
    if (!grantTo.isEmpty())
        granted = dbrights::GrantProgramRights(c, grantTo);
    if (stop())
        throw db::Error(QString(), 0, long(isc_cancelled));
    dblayout::MarkCreationUnfinished(c, false);
    if (!granted.isEmpty())
        QTextStream(stdout) << granted << '\n';
}

// Through the embedded engine the database is built in a working file beside
// its place and renamed into place only when complete, so the place holds a
// complete database or none; through a server it is made in place, marked
// unfinished until its last step, and dropped when a step fails.
void create(const db::ConnectionParams &params, const QString &schema, const QString &adminFile, const QString &demo,
            const QString &grantTo)
{
    const CreationInputs inputs = readCreationInputs(schema, adminFile, demo);
    const QString target = params.database;
    const bool embedded = !throughServer(target);
    db::ConnectionParams working = params;
    if (embedded) {
        // One left unfinished or empty by an earlier run is made anew.
        if (QFileInfo::exists(target) && !dropUnfinished(params, target))
            throw db::Error(kExists.arg(target));
        working.database = target + QStringLiteral(".unfinished");
        // Left by a run that was killed; refused while another run holds it.
        if (QFileInfo::exists(working.database) && !dropUnfinished(working, working.database))
            QFile::remove(working.database);
    }

    db::Connection c;
    Cancellable cancellable(c);
    try {
        try {
            c.createDatabase(working);
        } catch (const db::Error &e) {
            // Through a server: a database may be there already.
            if (embedded || e.gdsCode() != isc_io_error || !dropUnfinished(params, target))
                throw;
            c.createDatabase(working);
        }
        try {
            fill(c, inputs, grantTo);
            c.close();
            if (embedded && ::renameat2(AT_FDCWD, QFile::encodeName(working.database).constData(), AT_FDCWD,
                                        QFile::encodeName(target).constData(), RENAME_NOREPLACE) != 0)
                throw db::Error(QStringLiteral("A kész adatbázis nem került a helyére (%1): %2")
                                    .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
        } catch (const db::Error &e) {
            const QString outcome = discard(c, embedded ? working.database : QString())
                ? QStringLiteral("Az adatbázis nem jött létre.")
                : QStringLiteral("A félkész adatbázis megmaradt, mert nem sikerült törölni; ugyanez a parancs "
                                 "újra futtatva törli és elölről létrehozza.");
            throw db::Error(creationFailure(e, target, params) + QLatin1Char('\n') + outcome);
        }
    } catch (const db::Error &e) {
        if (e.gdsCode() == 0)
            throw;   // said already
        throw db::Error(creationFailure(e, target, params) + QStringLiteral("\nAz adatbázis nem jött létre."));
    }
}

void upgrade(const db::ConnectionParams &params, const QString &schema, bool widenFloats, const QString &grantTo)
{
    const dblayout::SchemaPieces pieces = dblayout::PiecesOf(latin2File(schema));
    db::Connection c;
    c.open(params);
    if (dblayout::CreationUnfinished(c))
        throw db::Error(dblayout::CreationUnfinishedMessage(params.database));
    Cancellable cancellable(c);
    // Each step's line as soon as it is done, so that a later failure leaves
    // the lines of what was done above its message.
    const auto print = [](const QString &line) { QTextStream(stdout) << line << Qt::endl; };
    dblayout::Upgrade(c, pieces, widenFloats, [] { return g_stop.load(); }, print);
    if (!grantTo.isEmpty())
        print(dbrights::GrantProgramRights(c, grantTo));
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

