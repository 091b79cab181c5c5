// The widget styles, the theme directory and the shipped theme.

#include "platform/styles.h"
#include "platform/themes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>

namespace {

// Writes bytes to a file and creates any missing parent directories first. A failed ASSERT here
// returns only from this helper, so the calling test records the failure and goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(Styles, CaptionsKeepTheirStoredValues)
{
    // Captions are looked up by index 0 to 5. The checks below show that an index outside that
    // range, such as 6 or -1, gives an empty string.
    const QStringList expected = {"Windows 95", "Motif", "MotifPlus", "CDE", "Qt SGI", "Platinum"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(appstyles::caption(i), expected.at(i)) << i;
    EXPECT_TRUE(appstyles::caption(6).isEmpty());
    EXPECT_TRUE(appstyles::caption(-1).isEmpty());
}

TEST(Styles, ApplyChangesStyleAndPaletteAndSystemDefaultRestores)
{
    // The style and window colour before any change are kept so the SystemDefault step can be
    // compared against them.
    const QString startStyle = QApplication::style()->name();
    const QColor startWindow = QApplication::palette().color(QPalette::Window);

    ASSERT_TRUE(appstyles::apply(0));
    EXPECT_EQ(appstyles::current(), 0);
    // Index 0 gives a grey window colour of c0c0c0 together with the "windows" style.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xc0, 0xc0, 0xc0));
    EXPECT_EQ(QApplication::style()->name().toLower(), "windows");

    ASSERT_TRUE(appstyles::apply(5));
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");

    // Index 7 is out of range: apply returns false, and current() still reports 5.
    EXPECT_FALSE(appstyles::apply(7));
    EXPECT_EQ(appstyles::current(), 5);

    // SystemDefault brings back both the start style and the start palette.
    ASSERT_TRUE(appstyles::apply(appstyles::SystemDefault));
    EXPECT_EQ(appstyles::current(), appstyles::SystemDefault);
    EXPECT_EQ(QApplication::style()->name(), startStyle);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), startWindow);
}

TEST(Styles, OwnStyleReplacesThemeStyleSheet)
{
    // This sets a style sheet as a theme would, which applying one of the program's own styles
    // must then drop.
    qApp->setStyleSheet("QPushButton { color: red; }");
    appstyles::apply(1);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    // Puts the start look back so later tests are not affected.
    appstyles::apply(appstyles::SystemDefault);
}

TEST(Themes, DirectoryListsSubdirectoriesWithStyleSheetInNameOrder)
{
    QTemporaryDir dir;
    // Only subdirectories holding style.qss count as themes. "Ures" has only a readme, so it is
    // left out, and names are sorted, so "Kek" is 0 and "Zold" is 1.
    writeFile(dir.filePath("Zold/style.qss"), "QWidget { background: url(bg.png); }");
    // Both url forms are used: a quoted relative path and an unquoted absolute path.
    writeFile(dir.filePath("Kek/style.qss"), "QPushButton { border-image: url(\"img/button.png\") 2; }"
                                             "QMenu { background: url(/abs/menu.png); }");
    writeFile(dir.filePath("Ures/readme.txt"), "not a theme");

    themes::DirectoryThemeServices services(dir.path());
    ASSERT_EQ(services.themeCount(), 2);
    EXPECT_EQ(services.themeName(0), "Kek");
    EXPECT_EQ(services.themeName(1), "Zold");
    EXPECT_TRUE(services.themeName(2).isEmpty());
    // The index stays -1 until a theme is selected.
    EXPECT_EQ(services.currentThemeIndex(), -1);

    services.selectTheme(0);
    EXPECT_EQ(services.currentThemeIndex(), 0);
    const QString sheet = qApp->styleSheet();
    // A quoted relative url is rewritten to a path inside the theme's own directory. The unquoted
    // absolute one stays as written.
    EXPECT_TRUE(sheet.contains(QStringLiteral("url(\"%1\")").arg(dir.filePath("Kek/img/button.png")))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("url(/abs/menu.png)")) << sheet.toStdString();

    services.selectTheme(5);   // out of range: nothing changes
    EXPECT_EQ(services.currentThemeIndex(), 0);
    EXPECT_EQ(qApp->styleSheet(), sheet);
    // Clears the application-wide sheet for later tests.
    qApp->setStyleSheet(QString());
}

TEST(Themes, MissingDirectoryHasNoThemes)
{
    themes::DirectoryThemeServices services("/nonexistent/Themes");
    EXPECT_EQ(services.themeCount(), 0);
}

TEST(Themes, ShippedThemeNamesOnlyExistingBitmaps)
{
    // The environment variable, when set, takes the place of the compiled-in source directory.
    const QString source = qEnvironmentVariable("KORVEL_SOURCE_DIR", KORVEL_SOURCE_DIR);
    themes::DirectoryThemeServices services(QDir(source).filePath("Themes"));
    ASSERT_GE(services.themeCount(), 1);
    for (int i = 0; i < services.themeCount(); ++i) {
        const QString sheet = services.styleSheet(i);
        // Captures only the path inside quoted urls. Going by the rewrite checked above, these are
        // paths inside the theme directory, so QFile::exists can test them as they stand.
        static const QRegularExpression url(R"re(url\("([^"]+)"\))re");
        int bitmaps = 0;
        // The loop's increment counts one bitmap per match.
        for (auto it = url.globalMatch(sheet); it.hasNext(); ++bitmaps) {
            const QString file = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        }
        EXPECT_GE(bitmaps, 2) << services.themeName(i).toStdString();
    }
}

// The shipped theme dresses the frame and leaves the fields' colours to
// their palettes: a read-only field in the button colour stays so, the
// yellow price field stays yellow.
TEST(Themes, ShippedThemeLeavesFieldColoursToTheirPalettes)
{
    const QString source = qEnvironmentVariable("KORVEL_SOURCE_DIR", KORVEL_SOURCE_DIR);
    themes::DirectoryThemeServices services(QDir(source).filePath("Themes"));
    ASSERT_GE(services.themeCount(), 1);
    for (int i = 0; i < services.themeCount(); ++i) {
        services.selectTheme(i);
        QWidget window;
        auto *readOnly = new QLineEdit(QStringLiteral("Csavar"), &window);
        readOnly->setReadOnly(true);
        readOnly->setBackgroundRole(QPalette::Button);
        QPalette buttonColour = readOnly->palette();
        // The read-only field's base colour is set to the button colour. The theme must keep it
        // rather than paint the field white.
        buttonColour.setColor(QPalette::Base, buttonColour.color(QPalette::Button));
        readOnly->setPalette(buttonColour);
        auto *price = new QLineEdit(&window);
        // Moved 40 pixels down so the two fields don't overlap in the window.
        price->move(0, 40);
        QPalette yellow = price->palette();
        yellow.setColor(QPalette::Base, Qt::yellow);
        price->setPalette(yellow);
        window.show();

        const QImage field = readOnly->grab().toImage();
        // Samples 5 pixels in from the right edge at mid height, away from the text on the left.
        const QColor inside = field.pixelColor(field.width() - 5, field.height() / 2);
        EXPECT_NE(inside, QColor(Qt::white)) << services.themeName(i).toStdString();
        EXPECT_EQ(inside, buttonColour.color(QPalette::Button)) << services.themeName(i).toStdString();
        const QImage priceField = price->grab().toImage();
        EXPECT_EQ(priceField.pixelColor(priceField.width() / 2, priceField.height() / 2), QColor(Qt::yellow))
            << services.themeName(i).toStdString();
    }
    // Clears the last selected theme's sheet.
    qApp->setStyleSheet(QString());
}

int main(int argc, char **argv)
{
    // The QApplication must exist before any test runs, because the tests create widgets and read
    // the application style and palette.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
