// The list windows' export files without a window: the HTML page and the
// file-kind choice.

#include "core/coreerrors.h"
#include "core/stringgrid.h"
#include "masterdata/listexport.h"
#include "platform/clock.h"
#include "platform/latin2.h"
#include "support/fulldisk.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two columns and four rows: one header row and three items. The third name holds markup
// characters, so the page has to escape them.
TStringGrid threeItems()
{
    TStringGrid grid(2, 4);
    grid.setCell(0, 0, "Név");
    grid.setCell(1, 0, "Százalék");
    const char *rows[3][2] = {{"Alap", "27,00"}, {"Kedvezményes ő", "5,00"}, {"A<b>&c", "0,00"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            grid.setCell(c, r + 1, QString::fromUtf8(rows[r][c]));
    return grid;
}

TEST(ListExport, HtmlPageHasTheFixedLayout)
{
    // Locale and clock are fixed so the footer's timestamp can be predicted; both are restored at
    // the end of the test.
    applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    appclock::setNowFunction([] { return QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)); });
    const QStringList lines = HtmlExportLines("ÁFA-típus lista", threeItems());
    ASSERT_EQ(lines.size(), 41);   // 27 fixed, 2 header cells, 4 per data row
    EXPECT_EQ(lines.at(10), "<td><font color=\"WHITE\"><center><h1>ÁFA-típus lista</h1></center></font></td>");
    EXPECT_EQ(lines.at(18), "<th scope=col>Név</th>");
    EXPECT_EQ(lines.at(24), "<td>Alap</td>");
    EXPECT_EQ(lines.at(32), "<td>A&lt;b&gt;&amp;c</td>");   // cell texts cannot break the page
    EXPECT_EQ(lines.at(37), "<br>");
    EXPECT_TRUE(lines.at(38).startsWith("Zelvico:2024")) << lines.at(38).toStdString();
    // Either hour form is accepted, since the locale's time format may or may not pad the hour.
    EXPECT_TRUE(lines.at(38).endsWith(" 8:09:10") || lines.at(38).endsWith(" 08:09:10")) << lines.at(38).toStdString();
    EXPECT_EQ(lines.last(), "</html>");

    QTemporaryDir dir;
    const QString file = dir.filePath("lista.html");
    ExportGridToHtml(file, "ÁFA-típus lista", threeItems());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("<html>\n<head>\n"));
    EXPECT_TRUE(bytes.endsWith("</body>\n</html>\n"));
    // Checks the bytes on disk: the accented item name is stored one byte per character rather
    // than as UTF-8.
    EXPECT_TRUE(bytes.contains("Kedvezm\xE9nyes \xF5"));   // ISO-8859-2
    appclock::setNowFunction({});
    applocale::resetLocale();
}

TEST(ListExport, RefusedTextsAndEmptyNamesWriteNothing)
{
    QTemporaryDir dir;
    TStringGrid grid = threeItems();
    // The euro sign cannot be encoded, so the export throws and leaves no file behind.
    grid.setCell(0, 1, QString::fromUtf8("€uró"));
    const QString file = dir.filePath("lista.html");
    EXPECT_THROW(ExportGridToHtml(file, "Lista", grid), std::exception);
    EXPECT_FALSE(QFile::exists(file));
    // A blank or empty file name must not throw, for either file kind.
    ExportGridToHtml("  ", "Lista", threeItems());
    ExportGridToExcel("", "Lista", threeItems());
}

// A refused export leaves the former file as it was: a page with a character
// ISO-8859-2 lacks, or more rows than a spreadsheet holds (said plainly).
TEST(ListExport, RefusedExportKeepsTheFormerFile)
{
    QTemporaryDir dir;
    const QString html = dir.filePath("lista.html");
    const QString xls = dir.filePath("lista.xls");
    ExportGridToHtml(html, "Lista", threeItems());
    ExportGridToExcel(xls, "Lista", threeItems());
    // Reads a file whole; gives an empty array when it cannot be opened.
    const auto content = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray formerHtml = content(html), formerXls = content(xls);
    ASSERT_FALSE(formerHtml.isEmpty());
    ASSERT_FALSE(formerXls.isEmpty());

    TStringGrid foreign = threeItems();
    // Cell (0, 3) is the last item's name. The euro sign cannot be encoded, so both exports refuse
    // with ECoreError.
    foreign.setCell(0, 3, QString::fromUtf8("€uró"));
    EXPECT_THROW(ExportGridToHtml(html, "Lista", foreign), ECoreError);
    EXPECT_THROW(ExportGridToExcel(xls, "Lista", foreign), ECoreError);

    // The caption takes sheet row 0 and the headers row 1: 65,534 items fit.
    TStringGrid fits(1, 65535);
    // One header row plus 65,534 items: the items take sheet rows 2 to 65,535, and this export
    // succeeds.
    ExportGridToExcel(dir.filePath("fits.xls"), "Lista", fits);
    EXPECT_TRUE(QFile::exists(dir.filePath("fits.xls")));
    // One more grid row puts the last item a sheet row further. The export is refused with a
    // message that names the .xls file and points to HTML.
    TStringGrid tooMany(1, 65536);
    QString message;
    try {
        ExportGridToExcel(xls, "Lista", tooMany);
    } catch (const ECoreError &e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(".xls fájlban")) << message.toStdString();
    EXPECT_TRUE(message.contains("HTML")) << message.toStdString();
    EXPECT_EQ(content(html), formerHtml);
    EXPECT_EQ(content(xls), formerXls);
    // No temporary or partial file is left beside the three real ones.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"fits.xls", "lista.html", "lista.xls"}));
}

// A small list exported onto an existing file of a full disk, or beyond the
// file-size limit: the former file stays byte for byte and the message gives
// the system's reason (the page and the sheet fail only at the last flush).
TEST(ListExport, FullDiskKeepsTheFormerFile)
{
    struct Case {
        const char *name;
        void (*exportTo)(const QString &, const QString &, const TStringGrid &);
    };
    // Both writers share one signature, so a single loop runs each through a full file system and
    // through a file-size limit.
    const Case exports[] = {{"lista.html", &ExportGridToHtml}, {"lista.xls", &ExportGridToExcel}};
    const QByteArray former = "a tegnapi lista\n";
    for (const Case &c : exports) {
        for (bool fullFileSystem : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fullFileSystem ? " on a full file system" : " beyond the file-size limit"));
            FullFileSystem disk;
            QTemporaryDir plain;
            // A full file system may not be mountable on the machine; the case is then skipped and
            // the reason printed.
            if (fullFileSystem && !disk.mounted()) {
                std::printf("skipped on a full file system: %s\n", qPrintable(disk.whyNot()));
                continue;
            }
            const QString path = QDir(fullFileSystem ? disk.path() : plain.path()).filePath(QLatin1String(c.name));
            {
                // Writes the former contents that the refused export must leave untouched.
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(former);
            }
            QString message;
            const auto attempt = [&] {
                try {
                    c.exportTo(path, QStringLiteral("Lista"), threeItems());
                } catch (const ECoreError &e) {
                    message = e.message();
                }
            };
            if (fullFileSystem) {
                ASSERT_TRUE(disk.fill());
                attempt();
            } else {
                FileSizeLimit limit(100);
                ASSERT_TRUE(limit.ok());
                attempt();
            }
            // The caught message must contain the system's text for the errno each case provokes:
            // ENOSPC on the full disk, EFBIG over the size limit.
            EXPECT_TRUE(message.contains(SystemReason(fullFileSystem ? ENOSPC : EFBIG))) << message.toStdString();
            EXPECT_EQ(FileBytes(path), std::optional<QByteArray>(former));
        }
    }
}

// Only the text from the last dot of the file name counts, lower-cased. A dot in a folder name, as
// in /tmp/a.b/lista, gives no extension.
TEST(ListExport, ExtensionIsLowerCasedFromTheLastDot)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/tmp/lista.XLS", ".xls"}, {"/tmp/a.b/lista", ""}, {"lista.HtMl", ".html"}, {"lista.htm", ".htm"},
        {"/tmp/lista", ""}};
    for (const auto &[name, ext] : cases)
        EXPECT_EQ(ExportExtension(name), QString(ext)) << name;
}

} // namespace

// QApplication is built first, since the code under test writes through a Qt application; it also
// strips Qt's own options from argv before gtest parses the rest.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
