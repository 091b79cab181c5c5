// The main window created against a fresh database with a scripted login.

#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "platform/clock.h"
#include "platform/styles.h"
#include "platform/themes.h"
#include "shell/appearancemenu.h"
#include "shell/applicationend.h"
#include "shell/frmjelszo.h"
#include "shell/mdimain.h"
#include "support/ordinaryuser.h"
#include "support/recordingdialogs.h"
#include "support/testdb.h"
#include "support/transactioncheck.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

// A theme service for tests that names theme i "Téma i+1" and keeps every index passed to
// selectTheme in `selected`, so a test can see which themes the window asked for.
class FakeThemes : public themes::ThemeServices {
public:
    explicit FakeThemes(int count) : m_count(count) {}
    int themeCount() const override { return m_count; }
    QString themeName(int index) const override { return QStringLiteral("Téma %1").arg(index + 1); }
    // Each requested index is recorded, even one out of range, but only an index in [0, count)
    // becomes current. With count 2, selectTheme(5) appends 5 and leaves currentThemeIndex
    // unchanged.
    void selectTheme(int index) override
    {
        if (index >= 0 && index < m_count)
            m_current = index;
        selected.push_back(index);
    }
    int currentThemeIndex() const override { return m_current; }
    std::vector<int> selected;

private:
    int m_count;
    // -1 until a valid theme has been selected.
    int m_current = -1;
};

// One test database serves the whole suite. Each test gets a new data module, a temporary home
// directory, a cleared end request, the default style and an empty CurrentUser.
class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = new TestDatabase(QStringLiteral("shell_mainwindow")); }
    static void TearDownTestSuite() { delete s_db; }
    void SetUp() override
    {
        DM = new TDM;   // the program makes one data module and connects it once
        // HOME points at the temporary directory, so the configuration is looked up under its
        // ".korvel" folder. configFile and the missing-file message are built on that path.
        qputenv("HOME", m_home.path().toLocal8Bit());
        QDir(m_home.path()).mkpath(".korvel/temp");
        // Ends with a slash, and writeConfig writes it into the TEMPPATH key.
        TempPath = m_home.path() + "/.korvel/temp/";
        // A test that requests the end of the program (LoginThatEndsTheProgramStillWritesSkin)
        // must not leave the flag set for the next test.
        shell::resetApplicationEnd();
        appstyles::apply(appstyles::SystemDefault);
        // Cleared so a test can tell whether its login set the user.
        CurrentUser.clear();
    }
    void TearDown() override
    {
        // The window is destroyed first, while the data module it was created against still
        // exists. Closing the window is when the configuration is written back.
        m_window.reset();
        delete DM;
        DM = nullptr;
        // The working directory is left outside m_home, which QTemporaryDir removes when the
        // fixture is destroyed.
        QDir::setCurrent(QDir::tempPath());
    }

    // Used between two creations in one test, because each creation expects a data module that has
    // not been connected yet.
    static void renewDataModule()
    {
        delete DM;
        DM = new TDM;
    }

    // The "test.ini" argument that create passes by default names this file. StartupChecksRepeated
    // shows a bare file name being resolved under HOME/.korvel.
    QString configFile() const { return m_home.path() + "/.korvel/test.ini"; }

    // The Database section of the test database, then the given Defaults lines.
    void writeConfig(const QString &defaults, const QString &database = QString(),
                     const QString &extraDatabase = QStringLiteral("ADMIN=1\n"))
    {
        // WriteOnly truncates the file, so each call replaces the whole file.
        // writeConfig("SKIN=7\n") gives the [Database] keys, then ADMIN=1, then [Defaults] with
        // TEMPPATH and SKIN=7. Passing an empty extraDatabase drops the ADMIN line.
        QFile f(configFile());
        // A failing ASSERT here returns only from writeConfig. The test goes on without a file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const auto &p = s_db->params();
        // The multi-argument arg fills %1 to %6 in one pass, so a "%" inside a path or password is
        // not substituted again.
        f.write(QStringLiteral("[Database]\nDATABASE=%1\nUSERNAME=%2\nPASSWORD=%3\n%4[Defaults]\nTEMPPATH=%5\n%6")
                    .arg(database.isEmpty() ? p.database : database, p.userName, p.password, extraDatabase,
                         TempPath, defaults)
                    .toUtf8());
    }
    // Returns an empty string when the file cannot be opened, so the contains checks fail rather
    // than throw.
    QString configText() const
    {
        QFile f(configFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Stands in for the login dialog. It sets the user and reports success without checking
    // anything against the database.
    static bool quickLogin()
    {
        CurrentUser = QStringLiteral("tellam");
        return true;
    }

    // Creates the window; the login sets CurrentUser unless given.
    int create(MainWindowOptions options = {})
    {
        // Only what the caller left unset is filled in: the single "test.ini" argument, the theme
        // fake with no themes, and quickLogin.
        if (options.arguments.isEmpty())
            options.arguments = QStringList{"test.ini"};
        if (!options.themes)
            options.themes = &m_themes0;
        if (!options.login)
            options.login = quickLogin;
        // Assigning destroys any earlier window. In StartupChecksRepeated, the second create
        // destroys the first, failed window this way.
        m_window = std::make_unique<TmdiMain>(std::move(options));
        // The tests treat 0 as a started window and 1 as a startup that stopped with a message.
        return m_window->FormCreate();
    }

    static TestDatabase *s_db;
    QTemporaryDir m_home;
    // With no themes, the Felület menu holds only its seven style items.
    FakeThemes m_themes0{0};
    // Records the messages the code shows, so tests can inspect texts() and messages() instead of
    // a dialog appearing.
    DialogRecorder m_dialogs;
    std::unique_ptr<TmdiMain> m_window;
};

TestDatabase *MainWindowTest::s_db = nullptr;

// One menu as "caption|shortcut" lines, "-" for separators.
QStringList menuLines(QMenu *menu)
{
    // A separator becomes "-". Any other item becomes its caption, a bar and its shortcut:
    // "&Beállítások|F12", or "&Kilép|" for an item without a shortcut. PortableText keeps the
    // shortcut as "Ctrl+N" whatever the locale.
    QStringList lines;
    for (QAction *a : menu->actions())
        lines << (a->isSeparator() ? QStringLiteral("-")
                                   : a->text() + QLatin1Char('|') + a->shortcut().toString(QKeySequence::PortableText));
    return lines;
}

QList<QMenu *> topMenus(TmdiMain &window)
{
    QList<QMenu *> menus;
    // One entry per menu-bar action, in bar order.
    for (QAction *a : window.menuBar()->actions())
        menus << a->menu();
    return menus;
}

} // namespace

TEST_F(MainWindowTest, MenuTreeAfterLoginThroughTheDialog)
{
    writeConfig("SKIN=7\n");
    MainWindowOptions options;
    // The real login dialog is filled in and confirmed with a mouse click, so the user name and
    // the test database's administrator password are checked for real.
    options.login = [] {
        TfrmJelszo dialog;
        dialog.txtUser->setText("tellam");
        dialog.txtPassword->setText(TestDatabase::adminPassword());
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        return dialog.loggedIn();
    };
    ASSERT_EQ(create(std::move(options)), 0);
    EXPECT_EQ(CurrentUser, "tellam");
    EXPECT_FALSE(shell::applicationEndRequested());
    EXPECT_TRUE(DM->conDB.isOpen());
    EXPECT_EQ(m_window->windowTitle(), "Korvel");
    EXPECT_TRUE(m_dialogs.texts().isEmpty()) << m_dialogs.texts().join(" / ").toStdString();

    // "Leltár&hiány\tCtrl+H" carries its Ctrl+H only as caption text, with an empty shortcut. The
    // working Ctrl+H belongs to the item before it (see SharedShortcutReachesTheFirstItem).
    const std::vector<std::pair<QString, QStringList>> expected = {
        {"Rend&szer", {"&Beállítások|F12", "-", "&Névjegy|Ctrl+N", "-", "&Kilép|"}},
        {"&Alapok",
         {"&Csoportok|Ctrl+Alt+C", "Csoport típusok|", "-", "ÁF&A-kulcsok|Ctrl+Alt+A", "-",
          "&Költséghelyek / Raktárak|Ctrl+Alt+K", "-", "Partnerek|Ctrl+Alt+P", "-",
          "Törzs &elemek tulajdonságai|Ctrl+Alt+E", "&Tözs|Ctrl+Alt+T"}},
        {"&Raktározás",
         {"Áru &beérkezés|Ctrl+B", "Áru beérkezés &könyvelése|Ctrl+K", "-", "Kiadás &raktárból munkalapra|Ctrl+R",
          "Visszavétele&zés raktárba munkalapról|Ctrl+Z", "Áthelyezés költség&helyek között|Ctrl+H", "-",
          "&Selejtezés|Ctrl+S", "Leltár&hiány\tCtrl+H|", "Leltár&többlet|Ctrl+T", "-",
          "&Leltári eredmény/Nyitó rögzítése|Ctrl+L", "Nyitó eredmények könyvelése|"}},
        {"Lekérdezések", {"Mozgások|", "Készlet|", "Munkalap lista lekérdezése|"}},
        {"Felület",
         {"Windows 95|", "Motif|", "MotifPlus|", "CDE|", "Qt SGI|", "Platinum|", "Alapértelmezett|"}},
    };
    const QList<QMenu *> menus = topMenus(*m_window);
    ASSERT_EQ(menus.size(), int(expected.size()));
    for (int i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i]->title(), expected[i].first);
        EXPECT_EQ(menuLines(menus[i]), expected[i].second) << expected[i].first.toStdString();
    }
    // menuAction finds an item by the name of its handler.
    EXPECT_TRUE(m_window->menuAction("Nvjegy1Click")->isEnabled());
    EXPECT_TRUE(m_window->menuAction("mnuKilepClick")->isEnabled());
}

TEST_F(MainWindowTest, AppearanceAtStartAndSkinWrittenBack)
{
    // Take the row {8, 2, 8, {1}, 8}: the two theme items follow the six style items, so item 8
    // selects theme index 1 and 8 is written back. SKIN=9 with two themes marks nothing and
    // selects nothing, yet 9 is still written back. SKIN=8 with no themes marks the item tagged 6.
    // A missing SKIN marks item 6 only when there are no themes.
    const struct {
        std::optional<int> skin;
        int themeCount;
        std::optional<int> marked;   // the Tag of the marked item
        std::vector<int> selected;   // themes selected at start
        int writtenBack;
    } cases[] = {
        {std::nullopt, 0, 6, {}, 0},
        {std::nullopt, 2, std::nullopt, {}, 0},
        {2, 0, 2, {}, 2},
        {8, 2, 8, {1}, 8},
        {9, 2, std::nullopt, {}, 9},
        {8, 0, 6, {}, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "SKIN " << (c.skin ? *c.skin : -1) << ", themes " << c.themeCount);
        // Each case starts from the default style, because an earlier case may have applied
        // another.
        appstyles::apply(appstyles::SystemDefault);
        writeConfig(c.skin ? QStringLiteral("SKIN=%1\n").arg(*c.skin) : QString());
        FakeThemes fake(c.themeCount);
        MainWindowOptions options;
        options.themes = &fake;
        ASSERT_EQ(create(std::move(options)), 0);

        EXPECT_EQ(fake.selected, c.selected);
        const QList<QAction *> items = m_window->mnuFelulet()->actions();
        // Without themes the menu has seven items. With themes it has six plus one per theme.
        ASSERT_EQ(items.size(), c.themeCount ? 6 + c.themeCount : 7);
        if (c.themeCount) {
            EXPECT_EQ(items.last()->text(), QStringLiteral("Téma %1").arg(c.themeCount));
        }
        std::optional<int> marked;
        for (QAction *a : items)
            if (a->isChecked())
                marked = a->data().toInt();
        EXPECT_EQ(marked, c.marked);
        // The appearance tag is the SKIN that was read, or 0 when there is none, even when no item
        // matches it.
        EXPECT_EQ(m_window->appearance()->tag(), c.skin.value_or(0));

        m_window.reset();   // closing writes SKIN back
        // The next case's window needs a data module that has not been connected yet.
        renewDataModule();
        EXPECT_TRUE(configText().contains(QStringLiteral("SKIN=%1").arg(c.writtenBack))) << configText().toStdString();
    }
}

TEST_F(MainWindowTest, ChoosingAnAppearanceAppliesAndMarksIt)
{
    writeConfig("SKIN=0\n");
    FakeThemes fake(2);
    MainWindowOptions options;
    options.themes = &fake;
    ASSERT_EQ(create(std::move(options)), 0);
    EXPECT_TRUE(m_window->appearance()->item(0)->isChecked());

    // Item 8 is theme index 1 (fake.currentThemeIndex() becomes 1), and the style returns to the
    // system default. Marking an item clears the previous mark.
    m_window->appearance()->item(8)->trigger();
    EXPECT_EQ(appstyles::current(), appstyles::SystemDefault);
    EXPECT_EQ(fake.currentThemeIndex(), 1);
    EXPECT_TRUE(m_window->appearance()->item(8)->isChecked());
    EXPECT_FALSE(m_window->appearance()->item(0)->isChecked());

    m_window->appearance()->item(3)->trigger();
    EXPECT_EQ(appstyles::current(), 3);
    EXPECT_TRUE(m_window->appearance()->item(3)->isChecked());

    m_window.reset();
    EXPECT_TRUE(configText().contains("SKIN=3"));
    // The style is process-wide, so it is reset for the tests that follow.
    appstyles::apply(appstyles::SystemDefault);
}

TEST_F(MainWindowTest, MissingBarcodeKeysAreWrittenWithDefaults)
{
    // A -1 sentinel shows whether startup assigned the positions. Missing keys become 1 and 13 and
    // are written to the file. Keys that are present are read as given.
    BarkodStartPos = BarkodEndPos = -1;
    writeConfig(QString());
    ASSERT_EQ(create(), 0);
    EXPECT_EQ(BarkodStartPos, 1);
    EXPECT_EQ(BarkodEndPos, 13);
    const QString text = configText();
    EXPECT_TRUE(text.contains("BARKODSTARTPOS=1\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("BARKODENDPOS=13\n")) << text.toStdString();

    m_window.reset();
    renewDataModule();
    writeConfig("BARKODSTARTPOS=3\nBARKODENDPOS=9\n");
    ASSERT_EQ(create(), 0);
    EXPECT_EQ(BarkodStartPos, 3);
    EXPECT_EQ(BarkodEndPos, 9);
    EXPECT_TRUE(m_dialogs.texts().isEmpty()) << m_dialogs.texts().join(" / ").toStdString();
}

TEST_F(MainWindowTest, AdminModeFollowsThePresenceOfTheKey)
{
    const struct {
        QString lines;
        bool admin;
    } cases[] = {{"ADMIN=1\n", true}, {"ADMIN=0\n", true}, {"", false}};
    for (const auto &c : cases) {
        writeConfig(QString(), QString(), c.lines);
        ASSERT_EQ(create(), 0);
        EXPECT_EQ(AdminMode, c.admin) << c.lines.toStdString();
        m_window.reset();
        renewDataModule();
    }
}

TEST_F(MainWindowTest, ConnectionFailureNamesParametersButNotThePassword)
{
    // A database path that does not exist makes the connection fail.
    writeConfig(QString(), m_home.path() + "/nincs/ilyen.fdb");
    // The test database's password is in the file; make it recognisable.
    QString text = configText();
    // The real password is replaced by a known string, so the message can be searched for it.
    text.replace(QRegularExpression("PASSWORD=[^\n]*"), "PASSWORD=Titok123");
    QFile f(configFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();

    bool loginRan = false;
    MainWindowOptions options;
    // loginRan stays false because the failed connection ends creation, with result 1, before the
    // login is tried.
    options.login = [&] { return loginRan = true; };
    EXPECT_EQ(create(std::move(options)), 1);
    EXPECT_FALSE(loginRan);
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    const auto &m = m_dialogs.messages()[0];
    EXPECT_EQ(m.caption, "Korvel 1.0");
    EXPECT_EQ(m.icon, dialogs::Icon::Warning);
    EXPECT_TRUE(m.text.contains("\n\rDATABASE=" + m_home.path() + "/nincs/ilyen.fdb\n")) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains("USER_NAME=")) << m.text.toStdString();
    EXPECT_FALSE(m.text.contains("Titok123")) << m.text.toStdString();
    EXPECT_FALSE(m.text.contains("PASSWORD")) << m.text.toStdString();

    m_window.reset();   // a failed creation writes nothing back
    EXPECT_FALSE(configText().contains("SKIN="));
}

TEST_F(MainWindowTest, StartupChecksRepeated)
{
    writeConfig(QString());
    MainWindowOptions twoArgs;
    // Two arguments are refused. A single name with no such file under HOME/.korvel is refused
    // too. Each failure returns 1 and shows exactly one message, in this order.
    twoArgs.arguments = QStringList{"a.ini", "b.ini"};
    EXPECT_EQ(create(std::move(twoArgs)), 1);
    MainWindowOptions missing;
    missing.arguments = QStringList{"nincs.ini"};
    EXPECT_EQ(create(std::move(missing)), 1);
    EXPECT_EQ(m_dialogs.texts(),
              (QStringList{"Hibás paraméterlista!!!!",
                           "Nem létező konfigurációs fájl: " + m_home.path() + "/.korvel/nincs.ini!"}));
}

TEST_F(MainWindowTest, LoginThatEndsTheProgramStillWritesSkin)
{
    writeConfig("SKIN=4\n");
    MainWindowOptions options;
    // A login that asks for the program to end and reports failure still gives result 0 and leaves
    // the user empty. The SKIN is still written back when the window closes.
    options.login = [] {
        shell::requestApplicationEnd();
        return false;
    };
    EXPECT_EQ(create(std::move(options)), 0);
    EXPECT_TRUE(shell::applicationEndRequested());
    EXPECT_TRUE(CurrentUser.isEmpty());
    m_window.reset();
    EXPECT_TRUE(configText().contains("SKIN=4"));
}

TEST_F(MainWindowTest, EachTriggerOpensAnIndependentChildWindow)
{
    writeConfig(QString());
    int made = 0;
    MainWindowOptions options;
    // Each trigger calls the factory again and builds a new label numbered by `made`, so two
    // triggers give two distinct sub-windows.
    options.windows["Kszlet1Click"] = [&made](QWidget *owner) -> QWidget * {
        auto *w = new QLabel(QStringLiteral("Készlet %1").arg(++made), owner);
        return w;
    };
    // The thrown ECoreError has to come back as a shown message, which the last check of this test
    // asserts.
    options.windows["Mozgsok1Click"] = [](QWidget *) -> QWidget * { throw ECoreError(QStringLiteral("Hiba történt")); };
    // An empty factory leaves the menu item disabled.
    options.windows["Munkalaplistalekrdezse1Click"] = {};   // a command whose window is not built
    ASSERT_EQ(create(std::move(options)), 0);

    QAction *keszlet = m_window->menuAction("Kszlet1Click");
    ASSERT_TRUE(keszlet->isEnabled());
    EXPECT_FALSE(m_window->menuAction("Munkalaplistalekrdezse1Click")->isEnabled());
    keszlet->trigger();
    keszlet->trigger();
    QList<QMdiSubWindow *> children = m_window->mdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 2);
    EXPECT_NE(children[0]->widget(), children[1]->widget());

    children[0]->widget()->close();   // a child that closes itself takes its frame along
    // Run twice, so a deletion posted while the first pass runs is delivered too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_window->mdiArea()->subWindowList().size(), 1);

    m_window->menuAction("Mozgsok1Click")->trigger();   // the error is shown, not thrown
    EXPECT_EQ(m_dialogs.texts(), QStringList{"Hiba történt"});
}

// Every child window of the menu opens at the size it gives itself, not at
// its layout's preferred size; in a small main window it is fitted inside.
TEST_F(MainWindowTest, ChildWindowsOpenAtTheirOwnSize)
{
    writeConfig(QString());
    ASSERT_EQ(create(), 0);
    // The main window is large enough that none of the listed children has to be fitted.
    m_window->resize(1400, 1000);
    m_window->show();
    QCoreApplication::processEvents();

    // The exact size each child gives itself, which is checked in place of its layout's preferred
    // size.
    const std::vector<std::pair<const char *, QSize>> windows = {
        {"Munkalaplistalekrdezse1Click", {639, 439}},
        {"Mozgsok1Click", {593, 475}},
        {"Kszlet1Click", {653, 431}},
        {"Nyiteredmnyekrgztse1Click", {647, 394}},
        {"mnuAruBeerkezesKonyveleseClick", {697, 369}},
        {"mnuPartnerekClick", {640, 400}},
    };
    for (const auto &[handler, size] : windows) {
        SCOPED_TRACE(handler);
        m_window->menuAction(handler)->trigger();
        QMdiSubWindow *frame = m_window->mdiArea()->activeSubWindow();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->widget()->size(), size);
        frame->close();
        // The closed frame is deleted before the next trigger, so activeSubWindow returns the new
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The item window's fields need more height than its own size under the
    // desktop's fonts: it opens as wide as it asks and as tall as its fields need.
    m_window->menuAction("Tzs1Click")->trigger();
    QMdiSubWindow *item = m_window->mdiArea()->activeSubWindow();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->widget()->width(), 647);
    // If the fields need 560 pixels of height, the window is 560 tall. Otherwise it is 541.
    EXPECT_EQ(item->widget()->height(), std::max(541, item->widget()->minimumSizeHint().height()));
    item->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // At 500×400, the Készlet child's own 653×431 cannot fit, so its frame has to be fitted within
    // the viewport.
    m_window->resize(500, 400);
    QCoreApplication::processEvents();
    m_window->menuAction("Kszlet1Click")->trigger();
    QMdiSubWindow *frame = m_window->mdiArea()->activeSubWindow();
    ASSERT_NE(frame, nullptr);
    // Sub-window geometry is relative to the viewport, so the room starts at the origin.
    const QRect room(QPoint(0, 0), m_window->mdiArea()->viewport()->size());
    EXPECT_TRUE(room.contains(frame->geometry())) << frame->geometry().width() << "x" << frame->geometry().height();
}

// Ctrl+H shows in both rows and reaches the first of the two items.
TEST_F(MainWindowTest, SharedShortcutReachesTheFirstItem)
{
    writeConfig(QString());
    QStringList opened;
    MainWindowOptions options;
    for (const char *handler : {"mnuAthelyezesKtghKozottClick", "Leltrhiny1Click"})
        options.windows[QString::fromLatin1(handler)] = [&opened, handler](QWidget *owner) -> QWidget * {
            opened << QString::fromLatin1(handler);
            return new QLabel(owner);
        };
    ASSERT_EQ(create(std::move(options)), 0);
    m_window->show();
    // The key click reaches the window's shortcuts only once it is the active window.
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(opened, QStringList{"mnuAthelyezesKtghKozottClick"});
    // The second item has no shortcut of its own, so Ctrl+H can reach only the first item.
    EXPECT_TRUE(m_window->menuAction("Leltrhiny1Click")->shortcut().isEmpty());
}

// A complete configuration the user may only read: nothing is written at
// creation or at an unchanged close; a change that cannot be saved at close
// is a warning and the program goes on.
TEST_F(MainWindowTest, ReadOnlyConfiguration)
{
    // A complete configuration leaves no key missing that startup would need to add.
    writeConfig("SKIN=2\nBARKODSTARTPOS=1\nBARKODENDPOS=13\n");
    const QStringList readOnly = {configFile(), m_home.path() + "/.korvel", m_home.path()};
    // The file, its folder and the home folder are all made read-only.
    for (const QString &path : readOnly)
        AsOrdinaryUser::readableByAll(path);
    // A file replaced by a new one gets a new inode, so an unchanged inode shows that the file was
    // not replaced.
    auto inode = [this] {
        struct stat st {};
        ::stat(QFile::encodeName(configFile()).constData(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    const QString text = configText();

    ASSERT_EQ(create(), 0);
    m_window.reset();
    renewDataModule();
    EXPECT_EQ(inode(), before);   // not written again
    EXPECT_TRUE(m_dialogs.texts().isEmpty()) << m_dialogs.texts().join(" / ").toStdString();

    ASSERT_EQ(create(), 0);
    // Changing SKIN from 2 to 3 gives the close something to save.
    m_window->appearance()->choose(3);
    {
        AsOrdinaryUser user;
        m_window.reset();
    }
    EXPECT_EQ(configText(), text);
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].caption, "Figyelem");
    EXPECT_TRUE(m_dialogs.texts()[0].startsWith("A beállítások változása nem menthető:\n"))
        << m_dialogs.texts()[0].toStdString();

    // Owner write permission is restored, so the temporary tree can be removed.
    for (const QString &path : readOnly)
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

TEST_F(MainWindowTest, StatusBarClockAndCentredLogo)
{
    writeConfig(QString());
    ASSERT_EQ(create(), 0);
    // Fixed at 14:07:09. The date's format depends on the locale, so either a four-digit or a
    // two-digit year is accepted.
    appclock::setNowFunction([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    m_window->TimerStatusBarTimer();
    EXPECT_TRUE(m_window->statusPanel(1)->text().contains("14:07:09")) << m_window->statusPanel(1)->text().toStdString();
    EXPECT_TRUE(m_window->statusPanel(1)->text().contains("2024") || m_window->statusPanel(1)->text().contains("24"));
    // An empty function puts the clock back on real time for later tests.
    appclock::setNowFunction({});

    // The odd width makes the viewport's centre fall between pixels, so the logo may be off by one
    // after rounding.
    m_window->resize(801, 600);
    m_window->show();
    QCoreApplication::processEvents();
    const QWidget *viewport = m_window->mdiArea()->viewport();
    const QRect logo = m_window->logo()->geometry();
    EXPECT_LE(std::abs(logo.center().x() - viewport->width() / 2), 1);
    EXPECT_LE(std::abs(logo.center().y() - viewport->height() / 2), 1);
}

// A database whose settings were never saved (every new one): after the login
// and after each window the menu opens, the program's attachment holds no
// transaction that no action has open.
TEST_F(MainWindowTest, NoTransactionIsHeldAfterTheLoginOrAnyWindow)
{
    {
        // A separate connection empties the settings table, as in a database whose settings were
        // never saved. It closes at the end of the block, before the window opens.
        db::Connection other;
        s_db->connect(other);
        other.executeImmediate(QStringLiteral("DELETE FROM TBEALLIT"));
    }
    writeConfig("");
    ASSERT_EQ(create(), 0);
    m_window->resize(1400, 1000);
    m_window->show();
    QCoreApplication::processEvents();
    // The check runs after the login, after each window is opened, and again once every window is
    // closed.
    ExpectNoTransactionHeld(*s_db, DM->conDB);

    for (const char *handler :
         {"Tpusok1Click", "Csoporttpusok1Click", "fakulcsok1Click", "Raktrak2Click", "mnuPartnerekClick",
          "Trzselemektulajdonsgai1Click", "Tzs1Click", "mnuAruBeerkezesClick", "mnuAruBeerkezesKonyveleseClick",
          "mnuKiadasMunkalapraClick", "mnuVisszavetMunkalaprolClick", "mnuAthelyezesKtghKozottClick",
          "Selejtezs1Click", "Leltrhiny1Click", "leltrtbblet1Click", "LeltriegyeztetsNyit1Click",
          "Nyiteredmnyekrgztse1Click", "Mozgsok1Click", "Kszlet1Click", "Munkalaplistalekrdezse1Click"}) {
        SCOPED_TRACE(handler);
        m_window->menuAction(handler)->trigger();
        QCoreApplication::processEvents();
        ExpectNoTransactionHeld(*s_db, DM->conDB);
    }
    // Closed frames are deleted before the last check, so nothing they hold remains.
    m_window->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ExpectNoTransactionHeld(*s_db, DM->conDB);
    EXPECT_TRUE(m_dialogs.texts().isEmpty()) << m_dialogs.texts().join(" / ").toStdString();
}

int main(int argc, char **argv)
{
    // The QApplication is built before any test creates a widget.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
