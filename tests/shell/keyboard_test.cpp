// The keyboard in every window, opened from the main window's menu against a
// fresh database: Enter walks each window's fields to its last button and
// presses it; Escape with an open list closes only the list; the menu's
// shortcuts reach the menu from a text field; a child window keeps its
// minimum size in a small main window; the status-bar clock is never cut.

#include "core/datamodule.h"
#include "platform/styles.h"
#include "platform/themes.h"
#include "shell/applicationend.h"
#include "shell/frmbeallit.h"
#include "queries/frmlekerdezes.h"
#include "shell/mdimain.h"
#include "support/modaldialogs.h"
#include "support/testdb.h"
#include "widgets/textprobe.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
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
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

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

enum class By { Enter, Tab };

struct Walk {
    const char *handler;   // the menu item
    const char *first;     // the field the walk starts in; a Tab walk starts where the window opens
    const char *last;      // the button the walk ends at; Enter presses it
    QStringList outside = {};   // fields of the same page that the walk does not pass through
    By by = By::Enter;          // Tab where the window has no Enter chain
};

// Lists, queries and the opening posting have no Enter chain: Tab walks them
// from the grid they open in through every button; Enter then presses the last.
const Walk kWalks[] = {
    {"Belltsok1Click", "ed_FCegNev", "btnKilep"},
    {"Nvjegy1Click", "OKButton", "OKButton"},
    {"Tpusok1Click", "grid_Items", "btn_Bezar", {}, By::Tab},
    {"Csoporttpusok1Click", "grid_Items", "btn_Bezar", {}, By::Tab},
    {"fakulcsok1Click", "grid_Items", "btn_Bezar", {}, By::Tab},
    {"Raktrak2Click", "grid_Items", "btn_Bezar", {}, By::Tab},
    {"mnuPartnerekClick", "grid_Items", "btn_Bezar", {}, By::Tab},
    {"Trzselemektulajdonsgai1Click", "grid_Items", "btn_Bezar", {}, By::Tab},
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
    {"Nyiteredmnyekrgztse1Click", "DBGrid", "btn_Bezar", {}, By::Tab},
    {"Mozgsok1Click", "GridResults", "btnClose", {}, By::Tab},
    {"Kszlet1Click", "GridResults", "btnClose", {}, By::Tab},
    {"Munkalaplistalekrdezse1Click", "GridResults", "btnClose", {}, By::Tab},
};

bool isButton(QWidget *w)
{
    return qobject_cast<QPushButton *>(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// Walks from the window's opening focus (or the first field of another page)
// with Enter or Tab until the last button has the focus, then presses Enter
// on it. Every step must move the focus; every enabled input field of the
// window must be passed on the way, and with Tab every button too.
void walk(QWidget *window, const Walk &c)
{
    auto *first = window->findChild<QWidget *>(QString::fromLatin1(c.first));
    auto *last = window->findChild<QPushButton *>(QString::fromLatin1(c.last));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);

    bool otherPage = false;
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>())   // the page that holds the first field
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(first) && tabs->currentIndex() != i) {
                tabs->setCurrentIndex(i);
                otherPage = true;
            }
    QCoreApplication::processEvents();
    QList<QWidget *> targets;
    for (QWidget *w : window->findChildren<QWidget *>())
        if ((isInputField(w) || (c.by == By::Tab && isButton(w))) && !c.outside.contains(w->objectName()))
            targets << w;

    if (c.by == By::Enter || otherPage)   // an Enter chain is walked from its first field
        first->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(fieldOf(QApplication::focusWidget()), first) << "the window opens elsewhere";
    QList<QWidget *> passed{fieldOf(QApplication::focusWidget())};
    const Qt::Key key = c.by == By::Tab ? Qt::Key_Tab : Qt::Key_Return;
    for (int step = 0; step < 40 && QApplication::focusWidget() != last; ++step) {
        QWidget *before = QApplication::focusWidget();
        ASSERT_NE(before, nullptr);
        if (auto *combo = qobject_cast<QComboBox *>(before); combo && combo->currentIndex() < 0 && combo->count() > 0)
            combo->setCurrentIndex(0);   // what a user would pick before going on
        QTest::keyClick(before, key);
        ModalDialogRecorder::settle();
        ASSERT_NE(QApplication::focusWidget(), before) << "the key stays in " << before->objectName().toStdString();
        ASSERT_TRUE(window->isAncestorOf(QApplication::focusWidget()));
        passed << fieldOf(QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), last);
    EXPECT_TRUE(last->isDefault());   // the focused button shows that Enter presses it
    for (QWidget *target : c.first == std::string_view(c.last) ? QList<QWidget *>() : targets)
        EXPECT_TRUE(passed.contains(target)) << "skipped: " << target->objectName().toStdString();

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

// The key goes to the window that has the focus: a modal dialog when one is up.
void press(Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
}

// A query window by keyboard alone, from the focus it opens with: Tab reaches
// the parameter list, the arrow keys reach every parameter, Space ticks and
// unticks one, Enter sets the value of one (typed, or picked in the look-up
// dialog), and Tab and Enter on "&OK" run the query with it.
TEST_F(KeyboardTest, QueryParameterIsSetAndUsedByKeyboardAlone)
{
    struct Case {
        const char *handler;
        const char *caption;   // the parameter given a value
        const char *typed;     // typed into the input dialog; empty: the look-up's first row
        const char *file;      // the statement file
        const char *line;      // the statement line of that parameter
        const char *value;     // the parameter's value afterwards
    };
    const Case cases[] = {
        {"Mozgsok1Click", "Bizonylatszám", "sz1", "anyagmozgas.sql", "AM.fBizonylatszam", "SZ1"},
        {"Kszlet1Click", "Raktár", "", "keszlet.sql", "AND KH.FAZONOSITO=", nullptr},
        {"Munkalaplistalekrdezse1Click", "Munkalap", "123", "munkalapanyag.sql", "AND K1.FKTGH=", "123"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handler);
        ModalDialogRecorder rec;
        QMdiSubWindow *frame = open(c.handler);
        ASSERT_NE(frame, nullptr);
        auto *window = qobject_cast<TfrmLekerdezes *>(frame->widget());
        ASSERT_NE(window, nullptr);
        QTreeWidget *params = window->ParamListView();
        ASSERT_EQ(QApplication::focusWidget(), window->GridResults());

        for (int step = 0; step < 6 && QApplication::focusWidget() != params; ++step)
            press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), params);
        int target = -1;
        press(Qt::Key_Home);
        for (int i = 0; i < window->ParamCount(); ++i) {   // every parameter can be reached
            if (i > 0)
                press(Qt::Key_Down);
            ASSERT_EQ(params->indexOfTopLevelItem(params->currentItem()), i);
            if (window->ParamCaption(i) == QString::fromUtf8(c.caption))
                target = i;
        }
        ASSERT_GE(target, 0);
        press(Qt::Key_Space);   // the last one ticked and unticked
        EXPECT_TRUE(window->ParamChecked(window->ParamCount() - 1));
        press(Qt::Key_Space);
        EXPECT_FALSE(window->ParamChecked(window->ParamCount() - 1));

        press(Qt::Key_Home);
        for (int i = 0; i < target; ++i)
            press(Qt::Key_Down);
        bool answered = false;
        QTimer::singleShot(0, window, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            answered = true;
            const auto closeIfOpen = qScopeGuard([dialog = QPointer<QWidget>(dialog)] {
                if (dialog && dialog->isVisible()) {   // no loop may be left running
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog->close();
                }
            });
            QWidget *keys = dialog->focusWidget();   // where the dialog puts the focus
            ASSERT_NE(keys, nullptr);
            if (*c.typed) {
                ASSERT_TRUE(qobject_cast<QLineEdit *>(keys));
                static_cast<QLineEdit *>(keys)->selectAll();
                QTest::keyClicks(keys, QString::fromUtf8(c.typed));
            } else {
                QTest::keyClick(keys, Qt::Key_Down);
                QTest::keyClick(keys, Qt::Key_Home);
            }
            QTest::keyClick(keys, Qt::Key_Return);
        });
        press(Qt::Key_Return);
        ModalDialogRecorder::settle();
        activate();   // as the window system does when the dialog closes
        ASSERT_TRUE(answered);
        EXPECT_EQ(QApplication::focusWidget(), params);
        EXPECT_TRUE(window->ParamChecked(target));
        if (c.value)
            EXPECT_EQ(window->ParamValue(target), QString::fromUtf8(c.value));
        else
            EXPECT_FALSE(window->ParamValue(target).isEmpty());

        QFile::remove(TempPath + c.file);
        for (int step = 0; step < 6 && QApplication::focusWidget() != window->OkButton(); ++step)
            press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), window->OkButton());
        press(Qt::Key_Return);
        ModalDialogRecorder::settle();
        EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(" / ").toStdString();
        QFile statement(TempPath + c.file);
        ASSERT_TRUE(statement.open(QIODevice::ReadOnly));
        EXPECT_TRUE(statement.readAll().contains(c.line));
        closeAll();
    }
}

// With the work area smaller than the window, each control the walk reaches
// is scrolled into view.
TEST_F(KeyboardTest, WorkAreaShowsTheFocusedControl)
{
    struct Case {
        QSize mainSize;
        const char *handler;
        const char *first;   // where the walk starts; none: where the window opens
        const char *last;
        Qt::Key key;
    };
    const Case cases[] = {
        {QSize(520, 380), "mnuAruBeerkezesClick", nullptr, "btn_Ok", Qt::Key_Return},
        {QSize(300, 380), "mnuAruBeerkezesClick", nullptr, "btn_Ok", Qt::Key_Return},   // and sideways
        {QSize(1000, 560), "Tzs1Click", "ed_Raktkod", "btn_Ment", Qt::Key_Return},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handler);
        ModalDialogRecorder rec;
        m_window->resize(c.mainSize);
        QCoreApplication::processEvents();
        QMdiSubWindow *frame = open(c.handler);
        ASSERT_NE(frame, nullptr);
        QWidget *viewport = m_window->mdiArea()->viewport();
        ASSERT_GT(frame->height(), viewport->height());   // the case needs a window larger than the area
        auto *last = frame->widget()->findChild<QPushButton *>(QString::fromLatin1(c.last));
        ASSERT_NE(last, nullptr);
        if (c.first)
            frame->widget()->findChild<QWidget *>(QString::fromLatin1(c.first))->setFocus(Qt::TabFocusReason);
        bool scrolled = false;
        for (int step = 0; step < 40 && QApplication::focusWidget() != last; ++step) {
            QWidget *before = QApplication::focusWidget();
            ASSERT_NE(before, nullptr);
            if (auto *combo = qobject_cast<QComboBox *>(before); combo && combo->currentIndex() < 0 && combo->count() > 0)
                combo->setCurrentIndex(0);
            QTest::keyClick(before, c.key);
            ModalDialogRecorder::settle();
            QWidget *now = QApplication::focusWidget();
            ASSERT_NE(now, before) << before->objectName().toStdString();
            const QRect shown(now->mapTo(viewport, QPoint(0, 0)), now->size());
            const QRect room = viewport->rect();   // a control wider than the area shows its start
            EXPECT_TRUE(room.contains(shown) || (shown.width() > room.width() && shown.left() >= 0
                                                 && shown.top() >= 0 && shown.bottom() <= room.bottom()))
                << now->objectName().toStdString() << " at " << shown.y() << " of " << viewport->height();
            scrolled = scrolled || m_window->mdiArea()->verticalScrollBar()->value() > 0;
        }
        EXPECT_EQ(QApplication::focusWidget(), last);
        EXPECT_TRUE(scrolled);
        closeAll();
        m_window->resize(1400, 1000);
        QCoreApplication::processEvents();
    }
}

// The labels and buttons of a window that do not show their whole text: too
// narrow for it, or reaching out of a widget they lie in.
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString text;
        int room = 0;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->wordWrap() || !label->pixmap().isNull() || label->textFormat() == Qt::RichText)
                continue;
            text = label->text();
            room = label->contentsRect().width() - 2 * label->margin();
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            text = button->text();
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        } else if (auto *check = qobject_cast<QAbstractButton *>(w); check && !qobject_cast<QToolButton *>(w)) {
            text = check->text();
            room = check->width() - (check->sizeHint().width() - check->fontMetrics().horizontalAdvance(
                                                                     QString(text).remove(QLatin1Char('&'))));
        } else {
            continue;
        }
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        if (text.isEmpty())
            continue;
        const QString name = w->objectName().isEmpty() ? QStringLiteral("\"") + text + "\"" : w->objectName();
        if (room < w->fontMetrics().horizontalAdvance(text)) {
            cut << name + QStringLiteral(" (%1 < %2)").arg(room).arg(w->fontMetrics().horizontalAdvance(text));
            continue;
        }
        for (QWidget *p = w->parentWidget(); p && p != window->parentWidget(); p = p->parentWidget())
            if (!p->rect().contains(QRect(w->mapTo(p, QPoint(0, 0)), w->size()))) {
                cut << name + QStringLiteral(" outside ") + p->objectName();
                break;
            }
    }
    return cut;
}

// The buttons of a window whose caption the focus cuts: each button in turn
// takes the focus (and so is drawn as the default one), and the caption it
// then draws must lie within its contents.
QStringList cutFocusedCaptions(QWidget *window)
{
    QStringList cut;
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (!button->isVisible() || !button->isEnabled() || !(button->focusPolicy() & Qt::TabFocus)
            || button->text().isEmpty())
            continue;
        const QString name = button->objectName().isEmpty() ? button->text() : button->objectName();
        button->setFocus(Qt::TabFocusReason);
        ModalDialogRecorder::settle();   // a field left may have a rule to run
        if (!button->hasFocus()) {
            cut << name + QStringLiteral(" (no focus)");
            continue;
        }
        QStyleOptionButton option;
        option.initFrom(button);
        option.features = button->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        TextProbe probe(*button);
        button->render(&probe);
        const QRectF drawn = probe.textBounds();
        if (drawn.isEmpty() || drawn.left() < room.left() - 0.5 || drawn.right() > room.left() + room.width() + 0.5)
            cut << name + QStringLiteral(" (%1..%2 in %3..%4)")
                              .arg(drawn.left())
                              .arg(drawn.right())
                              .arg(room.left())
                              .arg(room.left() + room.width());
    }
    return cut;
}

struct Look {
    std::string name;
    std::function<void()> apply;
};

// Every look the program offers: its own styles, the style found at start and
// the shipped themes (laid over that style, as the appearance menu does).
std::vector<Look> everyLook()
{
    std::vector<Look> looks;
    for (int style = 0; style <= appstyles::SystemDefault; ++style)
        looks.push_back({style == appstyles::SystemDefault ? std::string("Alapértelmezett")
                                                           : appstyles::caption(style).toStdString(),
                         [style] {
                             qApp->setStyleSheet(QString());
                             appstyles::apply(style);
                         }});
    static themes::DirectoryThemeServices shipped(
        QDir(qEnvironmentVariable("KORVEL_SOURCE_DIR", KORVEL_SOURCE_DIR)).filePath("Themes"));
    for (int i = 0; i < shipped.themeCount(); ++i)
        looks.push_back({shipped.themeName(i).toStdString(), [i] {
                             appstyles::apply(appstyles::SystemDefault);
                             shipped.selectTheme(i);
                         }});
    return looks;
}

// Every label and button shows its whole text at the window's size, and the
// grids' name columns show their longest name.
TEST_F(KeyboardTest, EveryLabelAndButtonShowsItsWholeText)
{
    ModalDialogRecorder rec;
    const auto run = [](const QStringList &statements) {   // each batch written before the windows read
        db::Connection connection;
        s_db->connect(connection);
        for (const QString &sql : statements)
            connection.executeImmediate(sql);
        connection.close();
    };
    run({QStringLiteral("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS) VALUES ('Keresztmetszet', 1)"),
         QStringLiteral("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Kötőelemek', 0)")});
    const auto cleanUp = qScopeGuard([&] {
        run({QStringLiteral("DELETE FROM TTULAJDONSAGOK WHERE FNEV = 'Keresztmetszet'"),
             QStringLiteral("DELETE FROM TCSOPORTOK WHERE FNEV = 'Kötőelemek'")});
    });
    m_window->resize(1000, 700);
    QCoreApplication::processEvents();

    const QFont startFont = QApplication::font();
    const auto startLook = [&] {
        QApplication::setFont(startFont);
        qApp->setStyleSheet(QString());
        appstyles::apply(appstyles::SystemDefault);
    };
    const auto restore = qScopeGuard(startLook);
    const std::vector<Look> looks = everyLook();
    ASSERT_GT(looks.size(), size_t(appstyles::SystemDefault + 1));   // a shipped theme among them
    const char *const handlers[] = {"Tpusok1Click", "Csoporttpusok1Click", "fakulcsok1Click", "Raktrak2Click",
                                    "mnuPartnerekClick", "Trzselemektulajdonsgai1Click", "Tzs1Click",
                                    "mnuAruBeerkezesClick", "mnuAthelyezesKtghKozottClick", "Mozgsok1Click",
                                    "Kszlet1Click", "Munkalaplistalekrdezse1Click"};
    for (const Look &look : looks)   // the looks' margins and fonts differ
    for (const int fontSize : {0, 10, 14})   // 0: the font found at start
    for (const char *handler : handlers) {
        SCOPED_TRACE(std::string(handler) + " " + look.name + " " + std::to_string(fontSize));
        look.apply();
        QFont font = startFont;
        if (fontSize)
            font.setPointSize(fontSize);
        QApplication::setFont(font);
        QMdiSubWindow *frame = open(handler);
        ASSERT_NE(frame, nullptr);
        QWidget *window = frame->widget();
        const QList<QTabWidget *> tabs = window->findChildren<QTabWidget *>();
        for (QTabWidget *pages : tabs)   // every page of every page control
            for (int i = 0; i < pages->count(); ++i) {
                if (!pages->isTabEnabled(i))
                    continue;
                pages->setCurrentIndex(i);
                QCoreApplication::processEvents();
                EXPECT_EQ(cutTexts(window), QStringList()) << pages->tabText(i).toStdString();
                const QStringList cut = cutFocusedCaptions(window);
                EXPECT_TRUE(cut.isEmpty()) << pages->tabText(i).toStdString() << ": " << cut.join(", ").toStdString();
            }
        EXPECT_EQ(cutTexts(window), QStringList());
        const QStringList cut = cutFocusedCaptions(window);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
        closeAll();
    }

    // The settings dialog, every tab, as it opens (shown, not run: no modal loop).
    for (const Look &look : looks)
    for (const int fontSize : {0, 10, 14}) {
        SCOPED_TRACE("Beállítások " + look.name + " " + std::to_string(fontSize));
        look.apply();
        QFont font = startFont;
        if (fontSize)
            font.setPointSize(fontSize);
        QApplication::setFont(font);
        TfrmBeallit settings(m_window.get());
        settings.show();
        QApplication::setActiveWindow(&settings);
        for (int i = 0; i < settings.PageControlSettings->count(); ++i) {
            settings.PageControlSettings->setCurrentIndex(i);
            QCoreApplication::processEvents();
            EXPECT_EQ(cutTexts(&settings), QStringList()) << settings.PageControlSettings->tabText(i).toStdString();
            const QStringList cut = cutFocusedCaptions(&settings);
            EXPECT_TRUE(cut.isEmpty()) << settings.PageControlSettings->tabText(i).toStdString() << ": "
                                       << cut.join(", ").toStdString();
        }
        settings.close();
        activate();
    }

    // A change of look or font with every window open: each window follows
    // it, its labels and buttons whole and inside it.
    for (const int fontSize : {10, 14}) {
        const auto applyFont = [&](int size) {
            QFont font = startFont;
            font.setPointSize(size);
            QApplication::setFont(font);
        };
        looks.front().apply();   // opened in "Windows 95"
        applyFont(fontSize);
        std::vector<std::pair<std::string, QPointer<QMdiSubWindow>>> open;
        for (const char *handler : handlers) {
            open.emplace_back(handler, this->open(handler));
            ASSERT_NE(open.back().second, nullptr) << handler;
        }
        const auto check = [&](const std::string &change) {
            QCoreApplication::processEvents();
            for (const auto &[handler, frame] : open) {
                SCOPED_TRACE(handler + " after " + change);
                ASSERT_FALSE(frame.isNull());
                m_window->mdiArea()->setActiveSubWindow(frame);
                QCoreApplication::processEvents();
                EXPECT_TRUE(frame->rect().contains(frame->widget()->geometry()))
                    << frame->size().width() << "x" << frame->size().height() << " holding "
                    << frame->widget()->width() << "x" << frame->widget()->height();
                EXPECT_EQ(cutTexts(frame->widget()), QStringList());
                const QStringList cut = cutFocusedCaptions(frame->widget());
                EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
            }
        };
        for (const Look &look : looks) {
            look.apply();
            applyFont(fontSize);
            check(look.name + " " + std::to_string(fontSize));
        }
        applyFont(fontSize == 10 ? 14 : 10);
        check("font size " + std::to_string(fontSize == 10 ? 14 : 10));
        closeAll();
    }

    startLook();

    // The item window's property names, at its size and maximised.
    QMdiSubWindow *frame = open("Tzs1Click");
    ASSERT_NE(frame, nullptr);
    for (const bool maximised : {false, true}) {
        if (maximised)
            frame->showMaximized();
        QCoreApplication::processEvents();
        auto *grid = frame->widget()->findChild<QAbstractItemView *>(QStringLiteral("grid_Tulajdonsagok"));
        ASSERT_NE(grid, nullptr);
        ASSERT_GE(grid->model()->rowCount(), 1);
        EXPECT_GE(static_cast<QTableView *>(grid)->columnWidth(0), grid->sizeHintForColumn(0)) << maximised;
    }
    closeAll();

    bool shown = false;
    // The group-type editor: labels whole, no sideways scrolling, the group
    // combo inside the grid.
    frame = open("Csoporttpusok1Click");
    ASSERT_NE(frame, nullptr);
    auto *newButton = frame->widget()->findChild<QPushButton *>(QStringLiteral("btn_Uj"));
    ASSERT_NE(newButton, nullptr);
    QTimer::singleShot(0, m_window.get(), [&] {
        QWidget *editor = QApplication::activeModalWidget();
        if (!editor)
            return;
        shown = true;
        auto *grid = editor->findChild<QTableWidget *>(QStringLiteral("grid_Tulajdonsagok"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
        EXPECT_GE(grid->columnWidth(0), static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(0));
        EXPECT_EQ(cutTexts(editor), QStringList());
        grid->setFocus();
        grid->setCurrentCell(1, 1);   // the group's row
        QCoreApplication::processEvents();
        auto *combo = editor->findChild<QComboBox *>(QStringLiteral("cbo_Csoportok"));
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isVisible());
        const QRect shown(combo->mapTo(editor, QPoint(0, 0)), combo->size());
        const QRect gridRect(grid->mapTo(editor, QPoint(0, 0)), grid->size());
        EXPECT_LE(shown.right(), gridRect.right());
        combo->setCurrentIndex(0);
        editor->close();
    });
    newButton->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown);
    closeAll();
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
                // (the area may already have scrolled sideways to the focused field)
                QScrollBar *bar = m_window->mdiArea()->horizontalScrollBar();
                EXPECT_GT(bar->maximum(), bar->minimum());
                const int shown = bar->value();
                bar->setValue(bar->value() == bar->maximum() ? bar->minimum() : bar->maximum());
                const QRect logo = m_window->logo()->geometry();   // the logo stays in the middle meanwhile
                EXPECT_LE(std::abs(logo.center().x() - room.width() / 2), 1);
                bar->setValue(shown);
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

// Every child window opens with the focus in it, on the field typed first
// where the window has one, so that typing starts at once.
TEST_F(KeyboardTest, EveryChildWindowOpensWithAFieldFocused)
{
    const std::pair<const char *, const char *> windows[] = {
        {"Tpusok1Click", "grid_Items"}, {"mnuPartnerekClick", "grid_Items"}, {"Tzs1Click", "ed_Raktkod"},
        {"mnuAruBeerkezesClick", "ed_Bizonylat"}, {"mnuKiadasMunkalapraClick", nullptr},
        {"mnuAthelyezesKtghKozottClick", nullptr}, {"Selejtezs1Click", nullptr}, {"Mozgsok1Click", nullptr},
        {"Kszlet1Click", nullptr}, {"Nyiteredmnyekrgztse1Click", nullptr}};
    for (const auto &[handler, field] : windows) {
        SCOPED_TRACE(handler);
        QMdiSubWindow *frame = open(handler);
        ASSERT_NE(frame, nullptr);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(frame->widget()->isAncestorOf(focused)) << focused->objectName().toStdString();
        if (field)
            EXPECT_EQ(fieldOf(focused)->objectName().toStdString(), field);
        closeAll();
    }
}

// A window opened while another child window is maximized opens maximized
// too and fills the work area; restored, it has the size it opens at beside
// windows that are not maximized.
TEST_F(KeyboardTest, WindowOpenedBesideAMaximizedOneFillsTheWorkArea)
{
    for (const char *handler : {"Tpusok1Click", "Csoporttpusok1Click", "fakulcsok1Click", "Raktrak2Click",
                                "mnuPartnerekClick", "Trzselemektulajdonsgai1Click", "Tzs1Click",
                                "mnuAruBeerkezesClick", "mnuAruBeerkezesKonyveleseClick",
                                "mnuKiadasMunkalapraClick", "mnuVisszavetMunkalaprolClick",
                                "mnuAthelyezesKtghKozottClick", "Leltrhiny1Click", "leltrtbblet1Click",
                                "LeltriegyeztetsNyit1Click", "Nyiteredmnyekrgztse1Click", "Mozgsok1Click",
                                "Kszlet1Click", "Munkalaplistalekrdezse1Click"}) {
        SCOPED_TRACE(handler);
        QMdiSubWindow *frame = open(handler);
        ASSERT_NE(frame, nullptr);
        const QSize own = frame->size();
        closeAll();

        QMdiSubWindow *stock = open("Kszlet1Click");
        ASSERT_NE(stock, nullptr);
        stock->showMaximized();
        QCoreApplication::processEvents();
        frame = open(handler);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame, stock);
        EXPECT_TRUE(frame->isMaximized());
        EXPECT_EQ(frame->geometry(), QRect(QPoint(0, 0), m_window->mdiArea()->viewport()->size()));
        EXPECT_EQ(frame->widget()->geometry(), frame->contentsRect());
        frame->showNormal();
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->size(), own);
        closeAll();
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
