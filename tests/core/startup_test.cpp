// Start-up runs as a real process: this test program starts itself again with
// "--startup-child", HOME pointed at a temporary directory, the offscreen
// platform and a recording dialog service; the child reports what it showed
// and what start-up left behind as JSON.

#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/inifile.h"
#include "core/sidefiles.h"
#include "core/startup.h"
#include "platform/qtdialogservice.h"
#include "support/ordinaryuser.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace {

// Marks a run as the child; main looks for it anywhere in the arguments and hands only what
// follows it to runChild.
const char kChildFlag[] = "--startup-child";

// ---- the child ----

int runChild(const QStringList &arguments)
{
    // Runs start-up as the program would, set up by environment variables from the parent, and
    // writes a JSON report to KORVEL_TEST_REPORT; the recorder collects message boxes and file
    // requests. An empty KORVEL_TEST_FILE_ANSWER leaves the file request without an answer, which
    // the tests treat as a cancelled dialog.
    DialogRecorder rec;
    const QString fileAnswer = qEnvironmentVariable("KORVEL_TEST_FILE_ANSWER");
    if (!fileAnswer.isEmpty())
        rec.file(fileAnswer);

    StartupOptions options = DefaultStartupOptions(arguments);
    // The database file and installation defaults come from the parent's temporary directory,
    // replacing what DefaultStartupOptions chose, so each test decides whether they exist.
    options.defaultDatabaseFile = qEnvironmentVariable("KORVEL_TEST_DB_FILE");
    options.installDefaultsFile = qEnvironmentVariable("KORVEL_TEST_DEFAULTS");
    options.setApplicationFont = [](const QFont &font) { QApplication::setFont(font); };
    QJsonObject state;
    // Stands in for the main window: it records whether DM is set when start-up reaches this step
    // and returns 0 at once, so the child ends without an event loop.
    options.runMainWindow = [&state]() {
        state[QStringLiteral("dm")] = DM != nullptr;
        return 0;
    };

    int code = 0;
    // The AsOrdinaryUser object lives only around RunStartup, so the report below is written after
    // it is gone.
    if (qEnvironmentVariableIsSet("KORVEL_TEST_ORDINARY_USER")) {
        AsOrdinaryUser user;
        code = RunStartup(options);
    } else {
        code = RunStartup(options);
    }

    QJsonArray messages;
    for (const auto &m : rec.messages())
        messages.append(QJsonObject{{QStringLiteral("caption"), m.caption},
                                    {QStringLiteral("text"), m.text},
                                    {QStringLiteral("icon"), int(m.icon)}});
    QJsonArray files;
    for (const auto &f : rec.fileRequests())
        files.append(QJsonObject{{QStringLiteral("caption"), f.caption},
                                 {QStringLiteral("filter"), f.filter},
                                 {QStringLiteral("suffix"), f.defaultSuffix}});
    state[QStringLiteral("exitCode")] = code;
    state[QStringLiteral("messages")] = messages;
    state[QStringLiteral("files")] = files;
    // TempPath and FontName are read after RunStartup returns, so they show what start-up left in
    // them, also on a refused start.
    state[QStringLiteral("tempPath")] = TempPath;
    state[QStringLiteral("fontName")] = FontName;
    state[QStringLiteral("fontFamily")] = QApplication::font().family();
    state[QStringLiteral("fontSize")] = QApplication::font().pointSize();
    state[QStringLiteral("title")] = QCoreApplication::applicationName();

    QFile out(qEnvironmentVariable("KORVEL_TEST_REPORT"));
    // If the report cannot be written the child exits with 99, and the parent then reads an empty
    // report object.
    if (!out.open(QIODevice::WriteOnly))
        return 99;
    out.write(QJsonDocument(state).toJson());
    // The child exits with start-up's code, which the parent compares as exitCode.
    return code;
}

// ---- the parent ----

struct ChildRun {
    // Stays -1 when the child did not finish.
    int exitCode = -1;
    QJsonObject report;
    // Message texts in the order they were shown; empty when the report has no messages.
    QStringList texts() const
    {
        QStringList t;
        for (const auto &m : report[QStringLiteral("messages")].toArray())
            t << m.toObject()[QStringLiteral("text")].toString();
        return t;
    }
    // QJsonArray::at gives an undefined value for an index out of range, so message(i) on a
    // shorter list yields an empty object.
    QJsonObject message(int i) const { return report[QStringLiteral("messages")].toArray().at(i).toObject(); }
    int fileDialogs() const { return int(report[QStringLiteral("files")].toArray().size()); }
};

class StartupTest : public ::testing::Test {
protected:
    // Every test starts with a database file and installation defaults present; the password
    // holding an equals sign and a space checks that the value is copied unchanged, as
    // FirstAndSecondStart expects.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(side.isValid());
        dbFile = side.filePath(QStringLiteral("storage.gdb"));
        writeFile(dbFile, "db");
        defaultsFile = side.filePath(QStringLiteral("defaults.ini"));
        writeFile(defaultsFile, "[Database]\nPASSWORD=s3cret= x\n");
    }

    // An ASSERT in this helper ends only the helper, so the calling test goes on after a failed
    // open.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing or unreadable file reads as empty, which the byte comparisons then report as a
    // mismatch.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Starts this same executable as the child and waits without a time limit; HOME in the
    // temporary directory keeps start-up's files out of the real home.
    ChildRun start(const QStringList &arguments, const QString &fileAnswer = QString(), bool ordinaryUser = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KORVEL_TEST_DB_FILE"), dbFile);
        env.insert(QStringLiteral("KORVEL_TEST_DEFAULTS"), defaultsFile);
        // Set even when empty; the child then gives the file request no answer.
        env.insert(QStringLiteral("KORVEL_TEST_FILE_ANSWER"), fileAnswer);
        const QString report = side.filePath(QStringLiteral("report.json"));
        // Removing the old report keeps a child that writes none from being judged on the previous
        // run's report.
        QFile::remove(report);
        env.insert(QStringLiteral("KORVEL_TEST_REPORT"), report);
        if (ordinaryUser)
            env.insert(QStringLiteral("KORVEL_TEST_ORDINARY_USER"), QStringLiteral("1"));

        QProcess child;
        child.setProcessEnvironment(env);
        // Only stderr is forwarded, so the child's diagnostics appear in the test output; stdout
        // is captured and not read.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList{QString::fromLatin1(kChildFlag)} + arguments);
        ChildRun run;
        // On a failed wait the run keeps exitCode -1 and an empty report.
        if (!child.waitForFinished(-1))
            return run;
        run.exitCode = child.exitCode();
        // A missing or malformed report parses to an empty object.
        run.report = QJsonDocument::fromJson(readFile(report)).object();
        return run;
    }

    // The tests expect start-up's own files in .korvel under HOME, which start() points at the
    // temporary home.
    QString progDir() const { return home.path() + QStringLiteral("/.korvel"); }
    QString configFile() const { return progDir() + QStringLiteral("/korvel.ini"); }

    // A second start with the given Defaults section.
    ChildRun startWithDefaults(const QByteArray &defaults)
    {
        // mkpath also creates .korvel, which writeFile needs; the complete configuration makes the
        // run a second start, with DATABASE fixed and the Defaults section taken from the caller.
        QDir().mkpath(progDir() + QStringLiteral("/temp"));
        writeFile(configFile(), "[Database]\nDATABASE=localhost:/x.gdb\n\n[Defaults]\n" + defaults);
        return start({QStringLiteral("korvel.ini")});
    }

    QTemporaryDir home;
    QTemporaryDir side;
    QString dbFile;
    QString defaultsFile;
};

TEST_F(StartupTest, WrongArgumentCountStopsBeforeAnyDirectory)
{
    // Both an empty list and two names are refused with exit code 1 and one warning, and .korvel
    // is not created, so the argument check comes before any directory is made.
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("a.ini"), QStringLiteral("b.ini")}}) {
        const ChildRun run = start(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.texts(), QStringList{QStringLiteral("Hibás paraméterlista!!!!")});
        EXPECT_EQ(run.message(0)[QStringLiteral("caption")].toString(), QStringLiteral("Figyelem"));
        EXPECT_FALSE(QFileInfo::exists(progDir()));
    }
}

TEST_F(StartupTest, FirstAndSecondStart)
{
    const ChildRun first = start({QStringLiteral("korvel.ini")});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.texts(), QStringList{QStringLiteral("Nem létező konfigurációs fájl: ") + configFile()
                                         + QStringLiteral("!\n\rA program alapértelmezett beállításokkal indul el!")});
    EXPECT_EQ(first.message(0)[QStringLiteral("caption")].toString(), QStringLiteral("Információ"));
    // The first-start box has the information caption but the Warning icon.
    EXPECT_EQ(first.message(0)[QStringLiteral("icon")].toInt(), int(dialogs::Icon::Warning));
    // No file dialog is asked for, since the database file from SetUp exists.
    EXPECT_EQ(first.fileDialogs(), 0);
    EXPECT_TRUE(QFileInfo(progDir() + QStringLiteral("/temp")).isDir());

    // DATABASE is localhost: plus the database file and PASSWORD comes from the installation
    // defaults; TEMPPATH is stored without a trailing slash, and the other values do not come from
    // the defaults file.
    const QByteArray expected = "[Database]\n"
                                "DATABASE=localhost:" + dbFile.toUtf8() + "\n"
                                "USERNAME=SYSDBA\n"
                                "PASSWORD=s3cret= x\n"
                                "ADMIN=1\n"
                                "\n"
                                "[Defaults]\n"
                                "TEMPPATH=" + progDir().toUtf8() + "/temp\n"
                                "FONTNAME=Helvetica\n"
                                "FONTSIZE=10\n"
                                "SKIN=7\n"
                                "BARKODSTARTPOS=1\n"
                                "BARKODENDPOS=13\n";
    EXPECT_EQ(readFile(configFile()), expected);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(configFile()).constData(), &st), 0);
    // The file holds the database password and is readable and writable by the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The reported TempPath ends with a slash while the stored TEMPPATH does not.
    EXPECT_EQ(first.report[QStringLiteral("tempPath")].toString(), progDir() + QStringLiteral("/temp/"));
    EXPECT_EQ(first.report[QStringLiteral("fontFamily")].toString(), QStringLiteral("Helvetica"));
    EXPECT_EQ(first.report[QStringLiteral("fontSize")].toInt(), 10);
    EXPECT_EQ(first.report[QStringLiteral("title")].toString(), QStringLiteral("Korvel 1.0"));
    EXPECT_TRUE(first.report[QStringLiteral("dm")].toBool());

    const ChildRun second = start({QStringLiteral("korvel.ini")});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.texts().isEmpty());
    // A second start with a complete configuration shows nothing and leaves the file byte for byte
    // as the first start wrote it.
    EXPECT_EQ(readFile(configFile()), expected);
    EXPECT_TRUE(second.report[QStringLiteral("dm")].toBool());
}

// A complete configuration the user may read but not write: start-up reads
// it and writes nothing.
TEST_F(StartupTest, ReadOnlyCompleteConfigurationStarts)
{
    // The first start, as the owner, writes the complete configuration that the ordinary user then
    // reads.
    ASSERT_EQ(start({QStringLiteral("korvel.ini")}).exitCode, 0);
    const QByteArray before = readFile(configFile());
    // readableByAll is applied to the file, the temp directory, .korvel and home; the loop at the
    // end gives the owner write permission back so the temporary directories can be removed.
    const QStringList readOnly = {configFile(), progDir() + QStringLiteral("/temp"), progDir(), home.path()};
    for (const QString &path : readOnly)
        AsOrdinaryUser::readableByAll(path);

    const ChildRun run = start({QStringLiteral("korvel.ini")}, QString(), true);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(run.report[QStringLiteral("dm")].toBool());
    // Identical bytes show that the read-only start wrote nothing.
    EXPECT_EQ(readFile(configFile()), before);

    for (const QString &path : readOnly)
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

// The installation names the program's own database user; a user who may
// not read the installation settings gets no configuration without the
// password, but a message saying what to do, and starts once they may.
TEST_F(StartupTest, InstallationLoginAndAUserOutsideTheGroup)
{
    writeFile(defaultsFile, "[Database]\nUSERNAME=KORVEL\nPASSWORD=pr0gram\n");
    // Owner-only permissions make the defaults file unreadable for the ordinary user, while the
    // loop opens home and the side directory to others, so this one file is what stands in the
    // way.
    QFile::setPermissions(defaultsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString &path : {home.path(), side.path()})
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther | QFileDevice::WriteOther
                                        | QFileDevice::ExeOther);

    const ChildRun refused = start({QStringLiteral("korvel.ini")}, QString(), true);
    EXPECT_EQ(refused.exitCode, 1);
    ASSERT_EQ(refused.texts().size(), 1) << refused.texts().join(QStringLiteral(" / ")).toStdString();
    const QString text = refused.texts().at(0);
    EXPECT_TRUE(text.startsWith(QStringLiteral("A telepítési beállítások (") + defaultsFile + QStringLiteral(") nem olvashatók")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("csoport tagjának kell lennie"))) << text.toStdString();
    EXPECT_EQ(refused.message(0)[QStringLiteral("caption")].toString(), QStringLiteral("Figyelem"));
    // A refused start creates no configuration, so none is left without the password.
    EXPECT_FALSE(QFileInfo::exists(configFile()));

    // Joined the group: the file is readable now.
    AsOrdinaryUser::readableByAll(defaultsFile);
    // After readableByAll on the defaults file the same user starts with exit code 0, and the new
    // configuration carries the installation's USERNAME and PASSWORD instead of SYSDBA.
    const ChildRun joined = start({QStringLiteral("korvel.ini")}, QString(), true);
    EXPECT_EQ(joined.exitCode, 0);
    EXPECT_EQ(joined.texts().size(), 1);   // the first start's information box
    TIniFile ini(configFile());
    EXPECT_EQ(ini.readString(QStringLiteral("Database"), QStringLiteral("USERNAME")), QStringLiteral("KORVEL"));
    EXPECT_EQ(ini.readString(QStringLiteral("Database"), QStringLiteral("PASSWORD")), QStringLiteral("pr0gram"));
}

TEST_F(StartupTest, MissingDatabaseFileAsksForIt)
{
    const QString picked = side.filePath(QStringLiteral("masik.gdb"));
    writeFile(picked, "db");
    // Removing both files makes start-up ask for the database file and leaves it no installation
    // password.
    QFile::remove(dbFile);
    QFile::remove(defaultsFile);

    // With no answer the dialog counts as cancelled: exit code 1, only the first-start information
    // box, and no configuration written.
    const ChildRun cancelled = start({QStringLiteral("korvel.ini")});
    EXPECT_EQ(cancelled.exitCode, 1);
    EXPECT_EQ(cancelled.texts().size(), 1);   // the information box only
    ASSERT_EQ(cancelled.fileDialogs(), 1);
    const QJsonObject dialog = cancelled.report[QStringLiteral("files")].toArray().at(0).toObject();
    EXPECT_EQ(dialog[QStringLiteral("caption")].toString(), QStringLiteral("Adatbázis fájl kiválasztása"));
    EXPECT_EQ(dialog[QStringLiteral("filter")].toString(),
              QStringLiteral("FireBird/InterBase DB files (*.gdb *.fdb)"));
    EXPECT_EQ(dialog[QStringLiteral("suffix")].toString(), QStringLiteral("gdb"));
    EXPECT_FALSE(QFileInfo::exists(configFile()));

    // Answering with picked lets start-up finish; DATABASE names it after localhost:, and PASSWORD
    // is present but empty because no installation defaults exist in this case.
    const ChildRun chosen = start({QStringLiteral("korvel.ini")}, picked);
    EXPECT_EQ(chosen.exitCode, 0);
    TIniFile ini(configFile());
    EXPECT_EQ(ini.readString(QStringLiteral("Database"), QStringLiteral("DATABASE")),
              QStringLiteral("localhost:") + picked);
    EXPECT_TRUE(ini.valueExists(QStringLiteral("Database"), QStringLiteral("PASSWORD")));
    EXPECT_EQ(ini.readString(QStringLiteral("Database"), QStringLiteral("PASSWORD")), QString());
}

// The real file dialog: a name typed without extension gets the default one.
TEST(DatabaseFileDialog, TypedNameGetsTheDefaultExtension)
{
    QTemporaryDir dir;
    QFile db(dir.filePath(QStringLiteral("storage.gdb")));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.close();
    // singleShot(0) fires only once an event loop runs, here the modal loop of the dialog opened
    // by openFileName below; it types a name without extension into the dialog's file name field
    // and accepts.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // fileNameEdit is the object name of the name field in Qt's own file dialog widget.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("storage"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    dialogs::FileRequest request;
    request.caption = QStringLiteral("Adatbázis fájl kiválasztása");
    request.directory = dir.path();
    request.filter = QStringLiteral("FireBird/InterBase DB files (*.gdb *.fdb)");
    request.defaultSuffix = QStringLiteral("gdb");
    // The default suffix gdb is appended to the typed name storage, giving the file created above.
    EXPECT_EQ(dialogs::QtDialogService().openFileName(request), dir.filePath(QStringLiteral("storage.gdb")));
}

TEST_F(StartupTest, ConfigurationInMissingSubdirectory)
{
    // The configuration path lies in a subdirectory that does not exist: exit code 1, and the
    // second message begins with the file-creation failure text.
    const ChildRun run = start({QStringLiteral("nincs/korvel.ini")});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.texts().size(), 2);
    EXPECT_TRUE(run.texts().at(1).startsWith(QStringLiteral("Nem sikerült létrehozni a fájlt: ")));
}

TEST_F(StartupTest, TempPathSettings)
{
    QDir().mkpath(side.filePath(QStringLiteral("munka")));
    // %1 is filled with the path start-up looked for, shown with a trailing slash.
    const QString missingMsg = QStringLiteral("Az ideiglenes fájlok kezeléséhez beállított munkakönyvtár nem létezik: \"%1\"!");
    struct Case {
        const char *name;
        QByteArray defaults;
        bool createTempPathDir;
        std::optional<QString> tempPath;   // nothing: start-up stops with the message
        // Path expected in the message; read only in cases where tempPath is empty.
        QString shownPath;
    };
    const QString munka = side.filePath(QStringLiteral("munka"));
    // In the cases below an empty or missing TEMPPATH makes start-up look for the directory
    // TEMPPATH under .korvel and name it in the message.
    const QString upper = progDir() + QStringLiteral("/TEMPPATH/");
    // munka and munka/ both give munka/; an empty or missing value is accepted only when the
    // TEMPPATH directory exists, and /nincs/ilyen is refused and shown with a slash added.
    const Case cases[] = {
        {"no trailing slash", "TEMPPATH=" + munka.toUtf8() + "\n", false, munka + QLatin1Char('/'), {}},
        {"trailing slash", "TEMPPATH=" + munka.toUtf8() + "/\n", false, munka + QLatin1Char('/'), {}},
        {"empty, TEMPPATH missing", "TEMPPATH=\n", false, std::nullopt, upper},
        {"key missing, TEMPPATH missing", "FONTNAME=\n", false, std::nullopt, upper},
        {"empty, TEMPPATH exists", "TEMPPATH=\n", true, upper, {}},
        {"not a directory", "TEMPPATH=/nincs/ilyen\n", false, std::nullopt, QStringLiteral("/nincs/ilyen/")},
    };
    for (const auto &c : cases) {
        // Removed before each case so a directory made for an earlier case cannot let a later one
        // pass.
        QDir(upper).removeRecursively();
        if (c.createTempPathDir)
            QDir().mkpath(upper);
        const ChildRun run = startWithDefaults(c.defaults);
        // Start-up must leave the configuration untouched in every case, including the ones it
        // refuses.
        const QByteArray before = "[Database]\nDATABASE=localhost:/x.gdb\n\n[Defaults]\n" + c.defaults;
        EXPECT_EQ(readFile(configFile()), before) << c.name;
        if (c.tempPath) {
            EXPECT_EQ(run.exitCode, 0) << c.name;
            EXPECT_TRUE(run.texts().isEmpty()) << c.name;
            EXPECT_EQ(run.report[QStringLiteral("tempPath")].toString(), *c.tempPath) << c.name;
        } else {
            EXPECT_EQ(run.exitCode, 1) << c.name;
            EXPECT_EQ(run.texts(), QStringList{missingMsg.arg(c.shownPath)}) << c.name;
            // A refused start does not create the directory it missed.
            EXPECT_FALSE(QFileInfo::exists(upper)) << c.name;
        }
    }
}

// TEMPPATH names a folder the user may not write: the program's own
// temporary directory stands in for it, without a word.
TEST_F(StartupTest, UnwritableTempPathFallsBackToTheOwnTemporaryDirectory)
{
    const QString readOnly = side.filePath(QStringLiteral("csakolvashato"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QDir().mkpath(progDir() + QStringLiteral("/temp")));
    writeFile(configFile(), "[Database]\nDATABASE=localhost:/x.gdb\n\n[Defaults]\nTEMPPATH=" + readOnly.toUtf8() + "\n");
    // all gives read, write and execute to everyone on each path the ordinary user must reach or
    // write, so only the TEMPPATH folder is closed to them once readableByAll is applied to it.
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    for (const QString &path : {home.path(), side.path(), progDir(), progDir() + QStringLiteral("/temp"), configFile()})
        QFile::setPermissions(path, all);
    AsOrdinaryUser::readableByAll(readOnly);

    const ChildRun run = start({QStringLiteral("korvel.ini")}, QString(), true);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join(QStringLiteral(" / ")).toStdString();
    // No message is shown and the reported TempPath is .korvel/temp/ with a trailing slash.
    EXPECT_EQ(run.report[QStringLiteral("tempPath")].toString(), progDir() + QStringLiteral("/temp/"));
    // Opening the folder again lets the temporary directory be removed.
    QFile::setPermissions(readOnly, all);
}

TEST_F(StartupTest, FontSettings)
{
    struct Case {
        const char *name;
        QByteArray lines;
        int exitCode;
        QString fontName;
        int fontSize;   // 0: not checked
    };
    // Sizes 6 to 72 inclusive are accepted, with spaces and tabs trimmed; 5, 0, 500 and 12pt are
    // refused, while with an empty name the size abc is not refused.
    const Case cases[] = {
        {"empty name, garbage size", "FONTNAME=\nFONTSIZE=abc\n", 0, QString(), 0},
        {"trimmed name and size", "FONTNAME= \tCourier \nFONTSIZE= 14 \n", 0, QStringLiteral("Courier"), 14},
        {"smallest size", "FONTNAME=Courier\nFONTSIZE=6\n", 0, QStringLiteral("Courier"), 6},
        {"largest size", "FONTNAME=Courier\nFONTSIZE=72\n", 0, QStringLiteral("Courier"), 72},
        {"garbage size", "FONTNAME=Courier\nFONTSIZE=12pt\n", 1, QStringLiteral("Courier"), 0},
        {"too small", "FONTNAME=Courier\nFONTSIZE=5\n", 1, QStringLiteral("Courier"), 0},
        {"too large", "FONTNAME=Courier\nFONTSIZE=500\n", 1, QStringLiteral("Courier"), 0},
        {"zero", "FONTNAME=Courier\nFONTSIZE=0\n", 1, QStringLiteral("Courier"), 0},
    };
    for (const auto &c : cases) {
        // A valid TEMPPATH comes first, so only the font lines decide the outcome.
        const ChildRun run = startWithDefaults("TEMPPATH=" + progDir().toUtf8() + "/temp\n" + c.lines);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        // FontName is reported even for a refused start and holds the trimmed name.
        EXPECT_EQ(run.report[QStringLiteral("fontName")].toString(), c.fontName) << c.name;
        if (c.exitCode == 0) {
            EXPECT_TRUE(run.texts().isEmpty()) << c.name;
            // With an empty name the applied font is not checked.
            if (!c.fontName.isEmpty()) {
                EXPECT_EQ(run.report[QStringLiteral("fontFamily")].toString(), c.fontName) << c.name;
                EXPECT_EQ(run.report[QStringLiteral("fontSize")].toInt(), c.fontSize) << c.name;
            }
        } else {
            // The quoted value is the trimmed text after FONTSIZE=: "FONTSIZE=12pt\n" gives 12pt
            // and "FONTSIZE=500\n" gives 500.
            const QString size = QString::fromUtf8(c.lines).section(QStringLiteral("FONTSIZE="), 1).trimmed();
            EXPECT_EQ(run.texts(),
                      QStringList{QStringLiteral("A betűméret (FONTSIZE) nem 6 és 72 közötti egész szám: \"%1\"")
                                      .arg(size)})
                << c.name;
            EXPECT_EQ(run.message(0)[QStringLiteral("caption")].toString(), QStringLiteral("Figyelem")) << c.name;
        }
    }
}

// ---- the configuration store ----

class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(IniFileTest, UntouchedFileRoundTripsByteForByte)
{
    // CRLF line ends, a comment line, spaces around the equals sign, an equals sign inside a
    // value, a byte that is not UTF-8, a line without an equals sign, a duplicate SKIN key and no
    // final line break.
    const QByteArray original = "; megjegyzés\r\n[Database]\r\nDATABASE = localhost:/a b.gdb  \r\n"
                                "PASSWORD=p=\xe9\x61\r\n\r\n[Defaults]\r\nSKIN=3\r\nfurcsa sor\r\nSKIN=9";
    {
        QFile f(path(QStringLiteral("a.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    OpenConfig(path(QStringLiteral("a.ini")));
    QStringList lines;
    // Section names match regardless of case; each line comes back as key=value with the space
    // before the equals sign dropped and the value's own leading and trailing spaces kept.
    ReadConfigSection(QStringLiteral("database"), lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("DATABASE= localhost:/a b.gdb  "), QStringLiteral("PASSWORD=p=éa")}));
    // Key lookups ignore case too, and the value is everything after the first equals sign.
    EXPECT_EQ(ConfigListValue(lines, QStringLiteral("password")), QStringLiteral("p=éa"));
    EXPECT_TRUE(ConfigListHasKey(lines, QStringLiteral("DATABASE")));
    EXPECT_FALSE(ConfigListHasKey(lines, QStringLiteral("ADMIN")));
    // With SKIN twice the first one wins, and a missing section reads as an empty string.
    EXPECT_EQ(ReadConfigString(QStringLiteral("Defaults"), QStringLiteral("SKIN")), QStringLiteral("3"));
    EXPECT_EQ(ReadConfigString(QStringLiteral("Nincs"), QStringLiteral("SKIN")), QString());
    CloseConfig();
    QFile f(path(QStringLiteral("a.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reading never rewrites the file: its bytes are identical after CloseConfig.
    EXPECT_EQ(f.readAll(), original);
    EXPECT_FALSE(ConfigIsOpen());
}

TEST_F(IniFileTest, WritesKeepOrderAndRefuseLineBreaks)
{
    TIniFile ini(path(QStringLiteral("b.ini")));
    ini.writeString(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("B"), QStringLiteral("Y"), QStringLiteral("2"));
    ini.writeString(QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral(" 3 "));
    // Section a and key x match A and X regardless of case, so this overwrites X in place instead
    // of adding an entry.
    ini.writeString(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("ő"));
    ini.writeInteger(QStringLiteral("B"), QStringLiteral("N"), -5);
    // A value with a line break is refused with ECoreError and X keeps its previous value.
    EXPECT_THROW(ini.writeString(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("a\nY=1")),
                 ECoreError);
    // Sections and keys stay in first-write order, values keep their spaces, lines end in LF and a
    // blank line separates sections.
    EXPECT_EQ(ini.toBytes(), QByteArray("[A]\nX=\xc5\x91\nZ= 3 \n\n[B]\nY=2\nN=-5\n"));
    ini.save();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("b.ini"))).constData(), &st), 0);
    // save writes the file with owner-only permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(IniFileTest, StoreNotOpenThrows)
{
    // Reading without an open store throws std::logic_error; this expects the earlier tests to
    // have closed the store.
    EXPECT_THROW(ReadConfigString(QStringLiteral("A"), QStringLiteral("B")), std::logic_error);
}

TEST_F(IniFileTest, LoginIniAndReleaseText)
{
    // TempPath is set with a trailing slash, the form start-up gives it, and Login.ini is then
    // read and written in this directory.
    TempPath = dir.path() + QLatin1Char('/');
    // A missing Login.ini reads as an empty user.
    EXPECT_EQ(ReadLastLoginUser(), QString());
    WriteLastLoginUser(QStringLiteral("tellam"));
    EXPECT_EQ(ReadLastLoginUser(), QStringLiteral("tellam"));
    EXPECT_EQ(TIniFile(path(QStringLiteral("Login.ini"))).toBytes(), QByteArray("[Login]\nUserID=tellam\n"));

    // ReadReleaseText gives nullopt for a missing Release.txt and for one holding only whitespace,
    // and otherwise the UTF-8 text with surrounding whitespace trimmed.
    EXPECT_EQ(ReadReleaseText(dir.path()), std::nullopt);
    QFile release(path(QStringLiteral("Release.txt")));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.write("  \n\t\n");
    release.close();
    EXPECT_EQ(ReadReleaseText(dir.path()), std::nullopt);
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.write("\n 1.0.3 kiad\xc3\xa1s \n");
    release.close();
    EXPECT_EQ(ReadReleaseText(dir.path()), QStringLiteral("1.0.3 kiadás"));
}

} // namespace

int main(int argc, char **argv)
{
    // The QApplication is built before the arguments are checked, so the child has one too; a
    // child run returns from runChild without starting gtest.
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype child = args.indexOf(QString::fromLatin1(kChildFlag));
    if (child >= 0)
        return runChild(args.mid(child + 1));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
