// The splash window's release caption and the about box.

#include "platform/clock.h"
#include "shell/frmlogo.h"
#include "shell/frmnevjegy.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Writes the given bytes as Release.txt in a fresh temporary directory, or leaves it empty for
// nullopt, then asks TfrmLogo for the caption; the directory is removed on return.
QString captionFor(const std::optional<QByteArray> &releaseTxt)
{
    QTemporaryDir dir;
    if (releaseTxt) {
        QFile f(dir.filePath("Release.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(*releaseTxt);
    }
    return TfrmLogo::releaseCaption(dir.path());
}

} // namespace

TEST(Splash, ReleaseCaption)
{
    // A missing, empty or whitespace-only file gives the default caption; otherwise outer
    // whitespace is trimmed while inner line breaks stay.
    const struct {
        std::optional<QByteArray> file;
        QString caption;
    } cases[] = {
        {std::nullopt, "Korvel 1.0 for Linux"},
        {QByteArray(""), "Korvel 1.0 for Linux"},
        {QByteArray("  \n \r\n  \n"), "Korvel 1.0 for Linux"},
        {QByteArray("\n  Korvel 1.2 próba  \n"), "Korvel 1.2 próba"},
        {QByteArray("Első sor\nMásodik sor\n"), "Első sor\nMásodik sor"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(captionFor(c.file), c.caption) << c.caption.toStdString();
}

TEST(Splash, ShowsCaptionAndClosesOnClick)
{
    QTemporaryDir dir;
    // QPointer lets the test see the widget being freed; the empty temporary directory yields the
    // default caption.
    QPointer<TfrmLogo> logo = new TfrmLogo(nullptr, dir.path());
    EXPECT_EQ(logo->size(), QSize(558, 126));
    EXPECT_EQ(logo->LabelRelease->text(), "Korvel 1.0 for Linux");
    logo->show();
    auto *image = logo->findChild<QLabel *>("Image");
    ASSERT_NE(image, nullptr);
    QTest::mouseClick(image, Qt::LeftButton);
    // Flushes pending deferred deletions so the pointer becomes null before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(logo.isNull());   // closed and freed
}

TEST(About, YearAndMonthLineAndOkOnEscape)
{
    // A fixed clock and the Hungarian locale make the year-month line deterministic.
    appclock::setNowFunction([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); });
    applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));

    TfrmNevjegy about(nullptr);
    EXPECT_EQ(about.windowTitle(), "Névjegy");
    EXPECT_EQ(about.PanelYearMonth->text(), "2024. március");
    EXPECT_EQ(about.OKButton->text(), "OK");

    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
    // Escape closes the dialog as accepted, not rejected.
    EXPECT_EQ(about.result(), QDialog::Accepted);

    // Restores the global clock and locale so later tests see the defaults.
    appclock::setNowFunction({});
    applocale::resetLocale();
}

int main(int argc, char **argv)
{
    // Widgets need a QApplication, so it is created before any test runs.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
