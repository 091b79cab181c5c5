// The keyboard in every window, opened from the main window's menu against a
// fresh database: Enter walks each window's fields to its last button and
// presses it; Escape with an open list closes only the list; the menu's
// shortcuts reach the menu from a text field; a child window keeps its
// minimum size in a small main window; the status-bar clock is never cut.

#include "core/datamodule.h"
#include "platform/styles.h"
#include "platform/themes.h"
#include "shell/applicationend.h"
#include "shell/mdimain.h"
#include "support/modaldialogs.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>

namespace {

class NoThemes : public themes::ThemeServices {
public:
    int themeCount() const override { return 0; }
    QString themeName(int) const override { return {}; }
    void selectTheme(int) override {}
    int currentThemeIndex() const override { return -1; }
};

class KeyboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = new TestDatabase(QStringLiteral("shell_keyboard"));
        db::Connection connection;
        s_db->connect(connection);
        for (int type = 0; type < 3; ++type)   // a supplier to choose in the receipt
            connection.executeImmediate(
                QStringLiteral("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Partner %1', %1)").arg(type));
        for (const auto &[name, type] : {std::pair{"Főraktár", 1}, std::pair{"Szerviz", 0}})
            connection.executeImmediate(
                QStringLiteral("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('%1', %2)").arg(QString::fromUtf8(name)).arg(type));
        connection.close();
    }
    static void TearDownTestSuite() { delete s_db; }
    void SetUp() override
    {
        DM = new TDM;
        qputenv("HOME", m_home.path().toLocal8Bit());
        QDir(m_home.path()).mkpath(".korvel/temp");
        TempPath = m_home.path() + "/.korvel/temp/";
        shell::resetApplicationEnd();
        appstyles::apply(appstyles::SystemDefault);
        writeConfig();
        MainWindowOptions options;
        options.arguments = QStringList{"test.ini"};
        options.themes = &m_themes;
        options.login = [] {
            CurrentUser = QStringLiteral("tellam");
            return true;
        };
        m_window = std::make_unique<TmdiMain>(std::move(options));
        ASSERT_EQ(m_window->FormCreate(), 0);
        m_window->resize(1400, 1000);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }
    void TearDown() override
    {
        m_window.reset();
        delete DM;
        DM = nullptr;
        QDir::setCurrent(QDir::tempPath());
    }

    void writeConfig()
    {
        QFile f(m_home.path() + "/.korvel/test.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const auto &p = s_db->params();
        f.write(QStringLiteral("[Database]\nDATABASE=%1\nUSERNAME=%2\nPASSWORD=%3\nADMIN=1\n[Defaults]\nTEMPPATH=%4\n")
                    .arg(p.database, p.userName, p.password, TempPath)
                    .toUtf8());
    }

    // Opens a child window from the menu; its frame, or nullptr.
    QMdiSubWindow *open(const char *handler)
    {
        QAction *action = m_window->menuAction(QString::fromLatin1(handler));
        if (!action)
            return nullptr;
        activate();
        action->trigger();
        QCoreApplication::processEvents();
        return m_window->mdiArea()->activeSubWindow();
    }

    // The main window is the active one again (a closed dialog leaves no
    // active window under the offscreen platform).
    void activate()
    {
        QApplication::setActiveWindow(m_window.get());
        QCoreApplication::processEvents();
    }

    void closeAll()
    {
        m_window->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static TestDatabase *s_db;
    QTemporaryDir m_home;
    NoThemes m_themes;
    std::unique_ptr<TmdiMain> m_window;
};

TestDatabase *KeyboardTest::s_db = nullptr;

// The field a focused widget stands for (the edit inside a combo box or a
// date picker stands for that control).
QWidget *fieldOf(QWidget *w)
{
    if (w && qobject_cast<QComboBox *>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

bool isInputField(QWidget *w)
{
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return !edit->isReadOnly() && !qobject_cast<QComboBox *>(w->parentWidget());
    if (auto *text = qobject_cast<QPlainTextEdit *>(w))
        return !text->isReadOnly();
    return qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w);
}

struct Walk {
    const char *handler;   // the menu item
    const char *first;     // the field the walk starts in
    const char *last;      // the button Enter ends at and presses
    QStringList outside = {};   // fields of the same page that Enter does not walk through
};

// Windows without an Enter chain (lists, queries, the opening posting, the
// about box) start on their button: Enter on a focused button presses it.
const Walk kWalks[] = {
    {"Belltsok1Click", "ed_FCegNev", "btnKilep"},
    {"Nvjegy1Click", "OKButton", "OKButton"},
    {"Tpusok1Click", "btn_Bezar", "btn_Bezar"},
    {"Csoporttpusok1Click", "btn_Bezar", "btn_Bezar"},
    {"fakulcsok1Click", "btn_Bezar", "btn_Bezar"},
    {"Raktrak2Click", "btn_Bezar", "btn_Bezar"},
    {"mnuPartnerekClick", "btn_Bezar", "btn_Bezar"},
    {"Trzselemektulajdonsgai1Click", "btn_Bezar", "btn_Bezar"},
    {"Tzs1Click", "ed_Raktkod", "btn_Ment"},
    {"Tzs1Click", "cbo_KNev", "btn_Kereses", {"DBGrid", "grid_TulajdKeres"}},
    {"mnuAruBeerkezesClick", "ed_Bizonylat", "btn_Ok"},
    {"mnuAruBeerkezesKonyveleseClick", "DBGrid", "btn_Konyvel"},
    {"mnuKiadasMunkalapraClick", "ed_Munkalap", "btn_Ok"},
    {"mnuVisszavetMunkalaprolClick", "ed_Munkalap", "btn_Ok"},
    {"mnuAthelyezesKtghKozottClick", "ed_RaktKod", "btn_Ok"},
    {"Selejtezs1Click", "ed_RaktKod", "btn_Ok"},
    {"Leltrhiny1Click", "ed_RaktKod", "btn_Ok"},
    {"leltrtbblet1Click", "ed_RaktKod", "btn_Ok"},
    {"LeltriegyeztetsNyit1Click", "ed_RaktKod", "btn_Ok"},
    {"Nyiteredmnyekrgztse1Click", "btn_Bezar", "btn_Bezar"},
    {"Mozgsok1Click", "btnClose", "btnClose"},
    {"Kszlet1Click", "btnClose", "btnClose"},
    {"Munkalaplistalekrdezse1Click", "btnClose", "btnClose"},
};

// Presses Enter from the first field on until the last button has the focus,
// then once more on it. Every step must move the focus; every enabled input
// field of the window must be passed on the way.
void walk(QWidget *window, const Walk &c)
{
    auto *first = window->findChild<QWidget *>(QString::fromLatin1(c.first));
    auto *last = window->findChild<QPushButton *>(QString::fromLatin1(c.last));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);

    for (QTabWidget *tabs : window->findChildren<QTabWidget *>())   // the page that holds the first field
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(first))
                tabs->setCurrentIndex(i);
    QCoreApplication::processEvents();
    QList<QWidget *> inputs;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (isInputField(w) && !c.outside.contains(w->objectName()))
            inputs << w;

    first->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QList<QWidget *> passed{fieldOf(QApplication::focusWidget())};
    for (int step = 0; step < 40 && QApplication::focusWidget() != last; ++step) {
        QWidget *before = QApplication::focusWidget();
        ASSERT_NE(before, nullptr);
        if (auto *combo = qobject_cast<QComboBox *>(before); combo && combo->currentIndex() < 0 && combo->count() > 0)
            combo->setCurrentIndex(0);   // what a user would pick before going on
        QTest::keyClick(before, Qt::Key_Return);
        ModalDialogRecorder::settle();
        ASSERT_NE(QApplication::focusWidget(), before) << "Enter stays in " << before->objectName().toStdString();
        ASSERT_TRUE(window->isAncestorOf(QApplication::focusWidget()));
        passed << fieldOf(QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), last);
    EXPECT_TRUE(last->isDefault());   // the focused button shows that Enter presses it
    for (QWidget *input : c.first == std::string_view(c.last) ? QList<QWidget *>() : inputs)
        EXPECT_TRUE(passed.contains(input)) << "skipped: " << input->objectName().toStdString();

    QSignalSpy pressed(last, &QPushButton::clicked);
    QTest::keyClick(last, Qt::Key_Return);
    ModalDialogRecorder::settle();
    EXPECT_EQ(pressed.count(), 1);
}

TEST_F(KeyboardTest, EnterWalksEveryWindowToItsLastButtonAndPressesIt)
{
    for (const Walk &c : kWalks) {
        SCOPED_TRACE(c.handler);
        ModalDialogRecorder rec;
        QAction *action = m_window->menuAction(QString::fromLatin1(c.handler));
        ASSERT_NE(action, nullptr);
        activate();
        bool walked = false;
        // A modal window runs its own loop: the walk runs inside it.
        QTimer::singleShot(0, m_window.get(), [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            walked = true;
            walk(modal, c);
            if (modal->isVisible())
                modal->close();
        });
        action->trigger();
        QCoreApplication::processEvents();
        if (!walked) {
            QMdiSubWindow *frame = m_window->mdiArea()->activeSubWindow();
            ASSERT_NE(frame, nullptr);
            walk(frame->widget(), c);
        }
        closeAll();
    }
}

// A plain cost centre as the transfer's target locks the typed position: Enter
// in the target grid passes over the locked fields to OK.
TEST_F(KeyboardTest, EnterPassesOverLockedFieldsToOk)
{
    QMdiSubWindow *frame = open("mnuAthelyezesKtghKozottClick");
    ASSERT_NE(frame, nullptr);
    QWidget *window = frame->widget();
    auto *target = window->findChild<QComboBox *>(QStringLiteral("cbo_RaktRa"));
    auto *grid = window->findChild<QAbstractItemView *>(QStringLiteral("grid_PoziciokRa"));
    auto *sor = window->findChild<QLineEdit *>(QStringLiteral("ed_Sor"));
    ASSERT_TRUE(target && grid && sor);
    target->setFocus();
    target->setCurrentIndex(target->findText(QStringLiteral("Szerviz")));
    grid->setFocus();
    ASSERT_FALSE(sor->isEnabled());

    QTest::keyClick(grid, Qt::Key_Return);

    EXPECT_EQ(QApplication::focusWidget(), window->findChild<QPushButton *>(QStringLiteral("btn_Ok")));
}

// Escape with a combo box's list open closes the list; the window stays open
// with what was typed.
TEST_F(KeyboardTest, EscapeInAnOpenListClosesOnlyTheList)
{
    struct Case {
        const char *handler;
        const char *typed;   // a text field typed into first
        const char *combo;
    };
    const Case cases[] = {
        {"mnuAruBeerkezesClick", "ed_Bizonylat", "cbo_Raktar"},
        {"mnuAruBeerkezesClick", "ed_Bizonylat", "cbo_Ceg"},
        {"mnuKiadasMunkalapraClick", "ed_Munkalap", "cbo_Raktar"},
        {"mnuVisszavetMunkalaprolClick", "ed_Munkalap", "cbo_Raktar"},
        {"mnuAthelyezesKtghKozottClick", "ed_RaktKod", "cbo_RaktRol"},
        {"mnuAthelyezesKtghKozottClick", "ed_RaktKod", "cbo_RaktRa"},
        {"Selejtezs1Click", "ed_RaktKod", "cbo_Raktar"},
        {"Leltrhiny1Click", "ed_RaktKod", "cbo_Raktar"},
        {"leltrtbblet1Click", "ed_RaktKod", "cbo_Raktar"},
        {"LeltriegyeztetsNyit1Click", "ed_RaktKod", "cbo_Raktar"},
        {"mnuAruBeerkezesKonyveleseClick", "ed_Sor", "cbo_Raktar"},
        {"Tzs1Click", "ed_Raktkod", "cbo_Beszallito"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.handler) + " " + c.combo);
        ModalDialogRecorder rec;
        QMdiSubWindow *frame = open(c.handler);
        ASSERT_NE(frame, nullptr);
        QPointer<QWidget> window = frame->widget();
        auto *field = window->findChild<QLineEdit *>(QString::fromLatin1(c.typed));
        auto *combo = window->findChild<QComboBox *>(QString::fromLatin1(c.combo));
        ASSERT_NE(field, nullptr);
        ASSERT_NE(combo, nullptr);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("B1"));
        combo->setFocus();
        combo->showPopup();
        QCoreApplication::processEvents();
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);

        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
        ModalDialogRecorder::settle();

        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(field->text(), QStringLiteral("B1"));
        EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(" / ").toStdString();
        closeAll();
    }
}

// The menu gives Ctrl+Z to the return window and Ctrl+K to the receipt
// posting: a text field with the focus does not take them for itself.
TEST_F(KeyboardTest, MenuShortcutReachesTheMenuFromATextField)
{
    struct Case {
        Qt::Key key;
        const char *opens;
    };
    for (const Case &c : {Case{Qt::Key_Z, "TfrmVisszavetMunkalaprol"}, Case{Qt::Key_K, "TfrmAruBeerkKonyvel"}}) {
        SCOPED_TRACE(c.opens);
        QMdiSubWindow *frame = open("mnuAruBeerkezesClick");
        ASSERT_NE(frame, nullptr);
        auto *field = frame->widget()->findChild<QLineEdit *>(QStringLiteral("ed_Bizonylat"));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("SZ12"));
        ASSERT_EQ(QApplication::focusWidget(), field);

        QTest::keyClick(field, c.key, Qt::ControlModifier);
        QCoreApplication::processEvents();

        QMdiSubWindow *opened = m_window->mdiArea()->activeSubWindow();
        ASSERT_NE(opened, nullptr);
        EXPECT_STREQ(opened->widget()->metaObject()->className(), c.opens);
        EXPECT_EQ(field->text(), QStringLiteral("SZ12"));   // not undone, not cut
        closeAll();
    }
}

// A key that a child window binds itself and the menu binds too (the query
// windows' Ctrl+K "Kilép" against the menu's receipt posting) stays with the
// child window from any of its fields.
TEST_F(KeyboardTest, ChildWindowsOwnKeyWinsOverTheMenus)
{
    // The grids a user can put the focus in (not their headers).
    const auto grids = [](QWidget *window) {
        QList<QAbstractItemView *> found;
        for (QAbstractItemView *v : window->findChildren<QAbstractItemView *>())
            if (!qobject_cast<QHeaderView *>(v) && v->isVisible() && v->focusPolicy() != Qt::NoFocus)
                found << v;
        return found;
    };
    QMdiSubWindow *probe = open("Kszlet1Click");
    ASSERT_NE(probe, nullptr);
    const qsizetype views = grids(probe->widget()).size();
    ASSERT_GE(views, 2);   // the parameters and the result
    closeAll();
    for (qsizetype i = 0; i < views; ++i) {
        SCOPED_TRACE(i);
        QMdiSubWindow *frame = open("Kszlet1Click");
        ASSERT_NE(frame, nullptr);
        QPointer<QWidget> window = frame->widget();
        QWidget *target = grids(window).at(i);
        target->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), target);

        QTest::keyClick(target, Qt::Key_K, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_TRUE(window.isNull() || !window->isVisible()) << "the query window stayed open";
        for (QMdiSubWindow *sub : m_window->mdiArea()->subWindowList())
            EXPECT_STRNE(sub->widget()->metaObject()->className(), "TfrmAruBeerkKonyvel");
        closeAll();
    }
}

// In a small main window a child window opens at its minimum size and the
// work area scrolls to the rest; it does not stay squeezed when the main
// window grows.
TEST_F(KeyboardTest, ChildWindowKeepsItsMinimumSizeInASmallMainWindow)
{
    for (const QSize mainSize : {QSize(520, 380), QSize(100, 60)}) {
        SCOPED_TRACE(mainSize.width());
        m_window->resize(mainSize);
        QCoreApplication::processEvents();
        for (const char *handler : {"Tzs1Click", "mnuAruBeerkezesClick", "Kszlet1Click", "mnuPartnerekClick"}) {
            SCOPED_TRACE(handler);
            QMdiSubWindow *frame = open(handler);
            ASSERT_NE(frame, nullptr);
            QWidget *window = frame->widget();
            const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
            EXPECT_GE(window->width(), least.width());
            EXPECT_GE(window->height(), least.height());
            const QSize room = m_window->mdiArea()->viewport()->size();
            if (frame->width() > room.width()) {
                QScrollBar *bar = m_window->mdiArea()->horizontalScrollBar();
                EXPECT_GT(bar->maximum(), 0);
                bar->setValue(bar->maximum());   // the logo stays in the middle meanwhile
                const QRect logo = m_window->logo()->geometry();
                EXPECT_LE(std::abs(logo.center().x() - room.width() / 2), 1);
                bar->setValue(0);
            }
            m_window->resize(1000, 700);
            QCoreApplication::processEvents();
            EXPECT_GE(window->width(), least.width());
            EXPECT_GE(window->height(), least.height());
            m_window->resize(mainSize);
            QCoreApplication::processEvents();
            closeAll();
        }
    }
}

TEST_F(KeyboardTest, FixedSizeWindowHasNoMaximizeButton)
{
    QMdiSubWindow *scrapping = open("Selejtezs1Click");
    ASSERT_NE(scrapping, nullptr);
    EXPECT_FALSE(scrapping->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(scrapping->windowFlags() & Qt::WindowCloseButtonHint);
    QMdiSubWindow *issue = open("mnuKiadasMunkalapraClick");
    ASSERT_NE(issue, nullptr);
    EXPECT_TRUE(issue->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(KeyboardTest, StatusBarClockIsShownWholeInANarrowWindow)
{
    m_window->TimerStatusBarTimer();
    for (const int width : {1000, 780, 600, 420}) {
        SCOPED_TRACE(width);
        m_window->resize(width, 400);
        QCoreApplication::processEvents();
        QLabel *clock = m_window->statusPanel(1);
        EXPECT_GE(clock->width(), clock->sizeHint().width());
        EXPECT_LE(clock->geometry().right(), m_window->statusBar()->contentsRect().right());
        EXPECT_GT(clock->width(), 0);
    }
    m_window->resize(1000, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->statusPanel(0)->width(), 650);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
