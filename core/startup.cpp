/*
 * Runs program start-up in a fixed order. prepareConfiguration checks the single argument, creates
 * the per-user directory and its temp directory, makes the per-user directory the working
 * directory and writes a default configuration when the named one is missing. readDefaults then
 * sets TempPath and the application font from the Defaults section. Finally the data module is
 * created and the main window runs while it lives. These steps set the globals ProgDir,
 * ConfigFile, TempPath, FontName, FontSize and DM. A thrown std::exception is shown as a warning,
 * and it, a cancelled file choice and a false readDefaults all give exit code 1.
 */
#include "core/startup.h"

#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/idlist.h"
#include "core/inifile.h"
#include "core/sidefiles.h"
#include "platform/dialogservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <QFile>

#include <cerrno>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// "\n\r": line feed, then carriage return, as the messages have always been laid out.
const QString kBreak = QStringLiteral("\n\r");

class StartupError : public std::runtime_error {
public:
    // toStdString gives UTF-8 bytes, which RunStartup turns back with fromUtf8, so accented
    // messages survive the trip.
    explicit StartupError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Font sizes a window can still be laid out with.
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 72;

// Start-up ends quietly (the user cancelled).
struct StartupCancelled {};

void ensureDirectory(const QString &path, const QString &failureText)
{
    if (QFileInfo(path).isDir())
        return;
    // A failed mkdir is accepted when the path is a directory by then (created by something else
    // in between); an existing non-directory path throws.
    if (!QDir().mkdir(path) && !QFileInfo(path).isDir())
        throw StartupError(failureText + kBreak + path);
}

// From the command line to an existing configuration file (ProgDir, ConfigFile).
void prepareConfiguration(const StartupOptions &options)
{
    // Exactly one argument, the configuration's name inside ProgDir: "raktar.ini" gives ConfigFile
    // "$HOME/.korvel/raktar.ini".
    if (options.arguments.size() != 1)
        throw StartupError(QStringLiteral("Hibás paraméterlista!!!!"));

    ProgDir = options.homeDir + QStringLiteral("/.korvel");
    ensureDirectory(ProgDir, QStringLiteral("Nem sikerült létrehozni a program könyvtárát:"));
    ConfigFile = ProgDir + QLatin1Char('/') + options.arguments.constFirst();
    const QString tempDir = ProgDir + QStringLiteral("/temp");
    ensureDirectory(tempDir, QStringLiteral("Nem sikerült létrehozni a program ideiglenes könyvtárát:"));

    QString dbFile = options.defaultDatabaseFile;
    // From here on, relative paths resolve inside ProgDir.
    if (!QDir::setCurrent(ProgDir))
        throw StartupError(QStringLiteral("Nem sikerült a munkakönyvtárat beállítani: ") + ProgDir);

    if (!QFileInfo::exists(ConfigFile)) {
        // Before anything is said or written: without the installation's
        // password a new configuration would never connect.
        const InstallationLogin login = ReadInstallationLogin(options.installDefaultsFile);
        dialogs::MessageRequest info;
        info.caption = QStringLiteral("Információ");
        info.text = QStringLiteral("Nem létező konfigurációs fájl: ") + ConfigFile + QLatin1Char('!') + kBreak
            + QStringLiteral("A program alapértelmezett beállításokkal indul el!");
        info.icon = dialogs::Icon::Warning;
        dialogs::service().message(info);

        // The default database file is used only when it exists; otherwise the user picks one, and
        // an empty choice ends start-up quietly with exit code 1.
        if (!QFileInfo::exists(dbFile)) {
            dialogs::FileRequest request;
            request.caption = QStringLiteral("Adatbázis fájl kiválasztása");
            request.filter = QStringLiteral("FireBird/InterBase DB files (*.gdb *.fdb)");
            request.defaultSuffix = QStringLiteral("gdb");
            const QString chosen = dialogs::service().openFileName(request);
            if (chosen.isEmpty())
                throw StartupCancelled{};
            dbFile = QFileInfo(chosen).absoluteFilePath();
        }
        // The new configuration points at "localhost:" plus the absolute database path and uses
        // the temp directory just created, with font size 10.
        WriteDefaultIni(ConfigFile, QStringLiteral("localhost:") + dbFile, tempDir, 10, QStringLiteral("Helvetica"),
                        login);
    }
    // Checked again, so a configuration that is still missing after writing stops start-up with a
    // message.
    if (!QFileInfo::exists(ConfigFile))
        throw StartupError(QStringLiteral("Nem létező konfigurációs fájl: ") + ConfigFile + QLatin1Char('!'));
}

// TEMPPATH and the font from the Defaults section. Returns false after
// showing why start-up cannot go on.
bool readDefaults(const StartupOptions &options)
{
    ConfigSession config(ConfigFile);
    QStringList defaults;
    ReadConfigSection(QStringLiteral("Defaults"), defaults);

    TempPath = ConfigListValue(defaults, QStringLiteral("TEMPPATH"));
    if (TempPath.isEmpty())
        TempPath = ProgDir + QLatin1Char('/') + QStringLiteral("temppath/").toUpper();
    // Callers append file names directly (LoginIniFile is TempPath + "Login.ini"), so the trailing
    // slash is required.
    if (!TempPath.endsWith(QLatin1Char('/')))
        TempPath += QLatin1Char('/');
    if (!QFileInfo(TempPath).isDir()) {
        ShowWarning(QStringLiteral("Az ideiglenes fájlok kezeléséhez beállított munkakönyvtár nem létezik: ")
                    + QLatin1Char('"') + TempPath + QLatin1Char('"') + QLatin1Char('!'));
        return false;
    }
    // A working directory that exists but cannot be written (a shared or
    // read-only folder) would fail every login and query file: the program's
    // own temporary directory stands in for it when that one can be written.
    if (!DirectoryWritable(TempPath)) {
        const QString own = ProgDir + QStringLiteral("/temp/");
        // The fallback is taken only when it is a different directory and writable; otherwise
        // TempPath stays as configured and start-up goes on.
        if (QDir(own) != QDir(TempPath) && DirectoryWritable(own))
            TempPath = own;
    }

    FontName = TrimText(ConfigListValue(defaults, QStringLiteral("FONTNAME")));
    // Font settings apply only with a FONTNAME; FONTSIZE must then be an integer from 6 to 72, so
    // "10" is used while "5" or "abc" throws.
    if (!FontName.isEmpty()) {
        const QString sizeText = TrimText(ConfigListValue(defaults, QStringLiteral("FONTSIZE")));
        const auto size = TryStrToInt(sizeText);
        if (!size || *size < kMinFontSize || *size > kMaxFontSize)
            throw StartupError(QStringLiteral("A betűméret (FONTSIZE) nem %1 és %2 közötti egész szám: \"%3\"")
                                   .arg(kMinFontSize)
                                   .arg(kMaxFontSize)
                                   .arg(sizeText));
        FontSize = *size;
        QFont font = QGuiApplication::font();
        font.setFamily(FontName);
        font.setPointSize(FontSize);
        if (options.setApplicationFont)
            options.setApplicationFont(font);
        else
            QGuiApplication::setFont(font);
    }

    config.close();
    return true;
}

// Clears the program-wide DM when the data module goes.
struct DataModuleOwner {
    std::unique_ptr<TDM> dm;
    // The destructor body clears DM before the unique_ptr destroys the module, so DM is already
    // null while TDM is being destroyed.
    DataModuleOwner() : dm(std::make_unique<TDM>()) { DM = dm.get(); }
    ~DataModuleOwner() { DM = nullptr; }
    DataModuleOwner(const DataModuleOwner &) = delete;
    DataModuleOwner &operator=(const DataModuleOwner &) = delete;
};

} // namespace

StartupOptions DefaultStartupOptions(const QStringList &arguments)
{
    StartupOptions options;
    options.arguments = arguments;
    options.homeDir = qEnvironmentVariable("HOME");
    return options;
}

InstallationLogin ReadInstallationLogin(const QString &defaultsFile)
{
    InstallationLogin login;
    const QByteArray path = QFile::encodeName(defaultsFile);
    struct stat st {};
    // stat separates a missing file from one that cannot be reached: only ENOENT counts as
    // missing, and every other failure, like an unopenable file, ends in the error below.
    const bool found = ::stat(path.constData(), &st) == 0;
    if (!found && errno == ENOENT)
        return login;
    std::optional<TIniFile> ini;
    if (found) {
        try {
            ini.emplace(defaultsFile);
        } catch (const std::exception &) {
        }
    }
    if (!ini) {
        // The file's group is named in the message; an empty or root group is replaced by a fixed
        // default name.
        QString group = QFileInfo(defaultsFile).group();
        if (group.isEmpty() || group == QLatin1String("root"))
            group = QStringLiteral("korvel");
        throw StartupError(
            QStringLiteral("A telepítési beállítások (%1) nem olvashatók, így az adatbázis jelszava sem.")
                .arg(defaultsFile)
            + kBreak
            + QStringLiteral("A Korvel használatához a(z) \"%1\" csoport tagjának kell lennie: a rendszergazda "
                             "felveheti (usermod -aG %1 FELHASZNÁLÓNÉV), és az új bejelentkezés után a program "
                             "elindul. A konfigurációs fájl nem készült el.")
                  .arg(group));
    }
    const QString section = QStringLiteral("Database");
    // A blank USERNAME keeps the default from InstallationLogin; PASSWORD is taken untrimmed,
    // exactly as stored.
    const QString user = ini->readString(section, QStringLiteral("USERNAME")).trimmed();
    if (!user.isEmpty())
        login.userName = user;
    login.password = ini->readString(section, QStringLiteral("PASSWORD"));
    return login;
}

void WriteDefaultIni(const QString &fileName, const QString &database, const QString &tempPath, int fontSize,
                     const QString &fontName, const InstallationLogin &login)
{
    TIniFile ini(fileName);
    const QString db = QStringLiteral("Database");
    const QString defaults = QStringLiteral("Defaults");
    ini.writeString(db, QStringLiteral("DATABASE"), database);
    ini.writeString(db, QStringLiteral("USERNAME"), login.userName);
    ini.writeString(db, QStringLiteral("PASSWORD"), login.password);
    ini.writeInteger(db, QStringLiteral("ADMIN"), 1);
    ini.writeString(defaults, QStringLiteral("TEMPPATH"), tempPath);
    ini.writeString(defaults, QStringLiteral("FONTNAME"), fontName);
    ini.writeInteger(defaults, QStringLiteral("FONTSIZE"), fontSize);
    ini.writeInteger(defaults, QStringLiteral("SKIN"), 7);
    ini.writeInteger(defaults, QStringLiteral("BARKODSTARTPOS"), 1);
    ini.writeInteger(defaults, QStringLiteral("BARKODENDPOS"), 13);
    ini.save();
}

int RunStartup(const StartupOptions &options)
{
    try {
        prepareConfiguration(options);
        if (!readDefaults(options))
            return 1;
        QCoreApplication::setApplicationName(kApplicationTitle);
        // The data module lives only in this scope, so DM is valid exactly while runMainWindow
        // runs, and is reset even when it throws.
        DataModuleOwner dataModule;
        return options.runMainWindow ? options.runMainWindow() : 0;
    } catch (const StartupCancelled &) {
        return 1;
    } catch (const std::exception &e) {
        // what() holds the UTF-8 bytes StartupError made, so decoding them as UTF-8 restores the
        // text.
        ShowWarning(QString::fromUtf8(e.what()));
        return 1;
    }
}
