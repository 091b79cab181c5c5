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
#include "platform/dbstoptarget.h"
#include "platform/latin2.h"
#include "platform/passwordhash.h"
#include "platform/sqlscript.h"
#include "scripts/databaseplace.h"
#include "scripts/runlock.h"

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

// Ctrl+C and SIGTERM: the work on the connection a db::StopTarget names is
// stopped (the statement running is cancelled on the server, its transaction
// rolls back, nothing further starts on it) and no further step starts. The
// signals are blocked in every thread and taken by a thread of their own, so
// the database client's handlers never see them. A second signal ends the
// run at once.
std::atomic<bool> g_stop{false};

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
            db::StopTarget::stop(false);
        }
    }).detach();
}

// A failure said in full: the run ends with it as it stands.
struct Said {
    QString text;
};

// What became of the database when a run ends early.
QString nothingCreated(const QString &database)
{
    return QStringLiteral("Az adatbázis nem jött létre, semmi sem változott: %1").arg(database);
}
QString nothingChanged(const QString &database)
{
    return QStringLiteral("Az adatbázis nem változott: %1").arg(database);
}
// --check: whether the database is finished.
QString notTold()
{
    return QStringLiteral("Nem derült ki, hogy kész-e.");
}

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
                         "[--user NÉV] [--password-file FÁJL] [--grant-to FELHASZNÁLÓ]\n"
                         "          korvel-mkdb --check ADATBÁZIS [--user NÉV] [--password-file FÁJL]\n");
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

// The folder of the database's file, when it is on this machine; empty for
// a remote server's.
QString localFolderOf(const QString &database)
{
    const DatabasePlace place = PlaceOf(database);
    return place.remoteHost.isEmpty() ? QFileInfo(place.path).absolutePath() : QString();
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

// The lines after our first one: an error of ours as it is, a server's on
// labelled lines.
QString detailLines(const db::Error &e)
{
    if (e.cancelled())
        return QStringLiteral("\nMegszakították.");
    return e.gdsCode() == 0 ? QLatin1Char('\n') + e.message() : sqlscript::serverLines(e);
}

// Why the database could not be reached (attached or created), in
// Hungarian, the first line naming it; the server's text follows on a
// labelled line. Empty when the failure is not about reaching it.
QString reachFailure(const db::Error &e, const QString &database, const QString &userName, bool creating)
{
    QString text;
    if (e.gdsCode() == isc_login) {
        text = QStringLiteral("A kiszolgáló nem fogadta el a(z) %1 felhasználó nevét vagy jelszavát (--user, "
                              "--password-file), ezért nem érhető el az adatbázis: %2")
                   .arg(userName, database);
    } else if (e.gdsCode() == isc_already_opened) {
        return e.message();   // in our words, naming it
    } else if (e.gdsCode() == isc_io_error) {
        const QString folder = localFolderOf(database);
        switch (systemErrorIn(e)) {
        case ENOENT:
            if (!folder.isEmpty() && !QFileInfo(folder).isDir())
                text = QStringLiteral("Az adatbázis mappája nem létezik: %1").arg(database);
            else if (!creating)
                text = QStringLiteral("Az adatbázis nem létezik: %1").arg(database);
            else
                text = QStringLiteral("Az adatbázis fájlja nem hozható létre: %1").arg(database);
            break;
        case EACCES:
        case EPERM:
            text = creating ? QStringLiteral("Az adatbázis mappájába nincs írási jog: %1").arg(database)
                            : QStringLiteral("Az adatbázis fájlját nincs jog megnyitni: %1").arg(database);
            break;
        default:
            text = creating ? QStringLiteral("Az adatbázis fájlja nem hozható létre: %1").arg(database)
                            : QStringLiteral("Az adatbázis nem nyitható meg: %1").arg(database);
        }
    } else {
        return QString();
    }
    return text + sqlscript::serverLines(e);
}

// A creation's failure, in Hungarian, the first line naming the database.
QString creationFailure(const db::Error &e, const QString &database, const QString &userName)
{
    if (e.cancelled())
        return QStringLiteral("A létrehozást megszakították: %1").arg(database);
    const QString reach = reachFailure(e, database, userName, true);
    if (!reach.isEmpty())
        return reach;
    return QStringLiteral("Az adatbázis nem hozható létre: %1").arg(database) + detailLines(e);
}

const QString kExists = QStringLiteral(
    "Az adatbázis már létezik: %1. A korvel-mkdb nem írja felül; egy régebbi elrendezésű adatbázist a "
    "--upgrade hoz rendbe.");

void printLine(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

void sayLeftoverRemoved(const QString &database)
{
    printLine(QStringLiteral("Egy korábbi, félbeszakadt létrehozás maradványa törölve: %1").arg(database));
}

// Only one run at a time works on a database: a second one is refused at
// once, changing nothing.
void lockAgainstOtherRuns(RunLock &lock, const QString &database, const QString &outcome)
{
    switch (lock.tryLock(database)) {
    case RunLock::Result::Locked:
        return;
    case RunLock::Result::HeldByAnother:
        throw Said{QStringLiteral("Az adatbázison most egy másik korvel-mkdb dolgozik: %1. Várja meg, amíg "
                                  "befejezi; ha nem sikerült neki, futtassa újra ezt a parancsot.\n")
                       .arg(database)
                   + outcome};
    case RunLock::Result::Failed: {
        // Taken before anything else may set errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        throw Said{QStringLiteral("A korvel-mkdb nem tudja kizárni, hogy egyszerre egy másik is dolgozzon ezen az "
                                  "adatbázison: %1. A zárolófájl (%2) nem nyitható meg: %3\n")
                       .arg(database, RunLock::lockFile(database), reason)
                   + outcome};
    }
    }
}

// A database an earlier, unfinished run of the same command left (marked,
// empty, or lacking what every finished one has) is dropped, so that this run
// makes it again; any other stays as it is and is reported as existing.
// False when none can be attached there. Runs under this run's lock: no
// other run makes or finishes a database here meanwhile, and the check
// comes again right before every try of the drop.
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
    // The run that left it may still be attached while the server has not
    // yet noticed that it is gone: the drop is tried again for a while.
    for (int attempt = 1;; ++attempt) {
        if (!dblayout::CreationUnfinished(old))
            throw Said{kExists.arg(shownName)};
        try {
            old.dropDatabase();
            break;
        } catch (const db::Error &e) {
            if (attempt == 40 || g_stop.load())
                throw Said{QStringLiteral("Egy korábbi, félbeszakadt létrehozás maradványát (%1) még egy másik "
                                          "kapcsolat használja, ezért nem törölhető; próbálja újra később.")
                               .arg(shownName)
                           + sqlscript::serverLines(e) + QLatin1Char('\n') + nothingCreated(shownName)};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        old.open(params);
    }
    sayLeftoverRemoved(shownName);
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
// its place, finished (its mark cleared) and closed there, and only then
// renamed into place, so the place holds a complete database or none; a
// working file left by a killed run, complete or not, is cleared by the next
// run. Through a server it is made in place, marked unfinished until its
// last step, and dropped when a step fails.
void create(const db::ConnectionParams &params, const QString &schema, const QString &adminFile, const QString &demo,
            const QString &grantTo)
{
    const QString target = params.database;
    const CreationInputs inputs = readCreationInputs(schema, adminFile, demo);
    RunLock lock;
    lockAgainstOtherRuns(lock, target, nothingCreated(target));

    const bool embedded = !PlaceOf(target).throughServer;
    db::ConnectionParams working = params;
    db::Connection c;
    const db::StopTarget stoppable(c);
    try {
        if (embedded) {
            working.database = target + QStringLiteral(".unfinished");
            // No other run holds the lock: what is there was left by a killed one.
            if (QFileInfo::exists(working.database)) {
                if (!QFile::remove(working.database))
                    throw Said{QStringLiteral("Egy korábbi, félbeszakadt létrehozás munkafájlja (%1) nem törölhető.\n")
                                   .arg(working.database)
                               + nothingCreated(target)};
                sayLeftoverRemoved(target);
            }
            // One left unfinished or empty by an earlier version is made anew.
            if (QFileInfo::exists(target) && !dropUnfinished(params, target))
                throw Said{kExists.arg(target)};
        }
        try {
            c.createDatabase(working);
        } catch (const db::Error &e) {
            // Through a server: a database may be there already (the server
            // says that the file exists, or, while it still holds a killed
            // run's attachment to it, that it is in use).
            if (embedded || e.cancelled() || !dropUnfinished(params, target))
                throw;
            c.createDatabase(working);
        }
    } catch (const db::Error &e) {
        throw Said{creationFailure(e, target, params.userName) + QLatin1Char('\n') + nothingCreated(target)};
    }
    try {
        fill(c, inputs, grantTo);
        c.close();
        if (embedded && ::renameat2(AT_FDCWD, QFile::encodeName(working.database).constData(), AT_FDCWD,
                                    QFile::encodeName(target).constData(), RENAME_NOREPLACE) != 0)
            throw db::Error(QStringLiteral("A kész adatbázis nem került a helyére: %1 (%2)")
                                .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (const db::Error &e) {
        const QString outcome = discard(c, embedded ? working.database : QString())
            ? QStringLiteral("Az adatbázis nem jött létre.")
            : QStringLiteral("A félkész adatbázis megmaradt, mert nem sikerült törölni; ugyanez a parancs "
                             "újra futtatva törli és elölről létrehozza.");
        throw Said{creationFailure(e, target, params.userName) + QLatin1Char('\n') + outcome};
    }
}

// Attaches to an existing database for --upgrade and --check; a failure
// said in Hungarian, naming it, with what became of it.
void attach(db::Connection &c, const db::ConnectionParams &params, const QString &outcome)
{
    try {
        c.open(params);
    } catch (const db::Error &e) {
        QString text = reachFailure(e, params.database, params.userName, false);
        if (text.isEmpty())
            text = QStringLiteral("Az adatbázis nem nyitható meg: %1").arg(params.database) + sqlscript::serverLines(e);
        throw Said{text + QLatin1Char('\n') + outcome};
    }
}

// Whether the database is unfinished; a failure to tell, said with outcome.
bool unfinished(db::Connection &c, const QString &database, const QString &outcome)
{
    try {
        return dblayout::CreationUnfinished(c);
    } catch (const db::Error &e) {
        throw Said{QStringLiteral("Nem derült ki, hogy kész-e az adatbázis: %1").arg(database)
                   + sqlscript::serverLines(e) + QLatin1Char('\n') + outcome};
    }
}

void upgrade(const db::ConnectionParams &params, const QString &schema, bool widenFloats, const QString &grantTo)
{
    const QString database = params.database;
    const QString unchanged = nothingChanged(database);
    const dblayout::SchemaPieces pieces = dblayout::PiecesOf(latin2File(schema));
    RunLock lock;
    lockAgainstOtherRuns(lock, database, unchanged);
    db::Connection c;
    const db::StopTarget stoppable(c);
    attach(c, params, unchanged);
    if (unfinished(c, database, unchanged))
        throw Said{dblayout::CreationUnfinishedMessage(database)
                   + QStringLiteral("\nA frissítés nem változtatott rajta semmit.")};
    try {
        // Each step's line as soon as it is done, so that a later failure
        // leaves the lines of what was done above its message (in our words).
        dblayout::Upgrade(c, pieces, widenFloats, [] { return g_stop.load(); }, printLine);
    } catch (const db::Error &e) {
        throw Said{QStringLiteral("Az adatbázis frissítése nem fejeződött be: %1\n").arg(database) + e.message()};
    }
    if (!grantTo.isEmpty()) {
        try {
            printLine(dbrights::GrantProgramRights(c, grantTo));
        } catch (const db::Error &e) {
            throw Said{QStringLiteral("Az adatbázis frissítése kész, de a(z) %1 felhasználó jogait nem sikerült "
                                      "megadni: %2")
                           .arg(grantTo, database)
                       + detailLines(e)};
        }
    }
    c.close();
}

// Whether a creation finished the database: exit code 0 when it did, 3
// when it is unfinished (the creation command makes it anew), 1 when it
// cannot be told.
int check(const db::ConnectionParams &params)
{
    db::Connection c;
    const db::StopTarget stoppable(c);
    const QString untold = notTold();
    attach(c, params, untold);
    if (unfinished(c, params.database, untold)) {
        printLine(dblayout::CreationUnfinishedMessage(params.database));
        return 3;
    }
    printLine(QStringLiteral("Az adatbázis kész: %1").arg(params.database));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    watchSignals();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool upgrading = !args.isEmpty() && args.first() == QLatin1String("--upgrade");
    const bool checking = !args.isEmpty() && args.first() == QLatin1String("--check");
    if (upgrading || checking)
        args.removeFirst();
    if (args.isEmpty())
        return usage();
    db::ConnectionParams params;
    params.database = args.takeFirst();
    params.userName = QStringLiteral("SYSDBA");
    params.lockTimeout = kLockTimeoutSeconds;
    QString schema, adminFile, demo, passwordFile, grantTo;
    bool widenFloats = false;
    const bool creating = !upgrading && !checking;
    while (!args.isEmpty()) {
        const QString opt = args.takeFirst();
        if (upgrading && opt == QLatin1String("--widen-floats")) {
            widenFloats = true;
            continue;
        }
        if (args.isEmpty())
            return usage();
        const QString value = args.takeFirst();
        if (opt == QLatin1String("--schema") && !checking)
            schema = value;
        else if (opt == QLatin1String("--admin-password-file") && creating)
            adminFile = value;
        else if (opt == QLatin1String("--user"))
            params.userName = value;
        else if (opt == QLatin1String("--password-file"))
            passwordFile = value;
        else if (opt == QLatin1String("--demo") && creating)
            demo = value;
        else if (opt == QLatin1String("--grant-to") && !checking)
            grantTo = value;
        else
            return usage();
    }
    if ((!checking && schema.isEmpty()) || (creating && adminFile.isEmpty()))
        return usage();
    if (!grantTo.isEmpty() && !dbrights::IsPlainUserName(grantTo))
        return usage();
    const QString outcome = creating ? nothingCreated(params.database)
                          : upgrading ? nothingChanged(params.database)
                                      : notTold();
    try {
        if (!passwordFile.isEmpty())
            params.password = firstLineOf(passwordFile);
        if (checking)
            return check(params);
        if (upgrading)
            upgrade(params, schema, widenFloats, grantTo);
        else
            create(params, schema, adminFile, demo, grantTo);
    } catch (const Said &said) {
        QTextStream(stderr) << said.text << '\n';
        return 1;
    } catch (const db::Error &e) {
        // An input file that cannot be read or used, before anything is touched.
        QTextStream(stderr) << e.message() << '\n' << outcome << '\n';
        return 1;
    }
    return 0;
}
