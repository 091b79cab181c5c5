/*
 * Exports a TStringGrid either as an ISO-8859-2 HTML page or as an .xls sheet, treating row 0 as
 * the header and the rows from 1 as data. HtmlPage yields the page line by line through a
 * callback. HtmlExportLines collects those lines in memory, while ExportGridToHtml encodes each
 * line and writes it in blocks through TSafeFile, committing only at the end. ExportGridToExcel
 * first checks the sheet's row limit with CheckFitsSpreadsheet and writes only if the rows fit. A
 * timestamp for the page footer, the save dialog and a lower-cased extension for choosing the
 * format complete the set.
 */
#include "masterdata/listexport.h"

#include "core/coreerrors.h"
#include "core/safefile.h"
#include "core/stringgrid.h"
#include "core/zvexcelfile.h"
#include "platform/clock.h"
#include "platform/dialogservice.h"
#include "platform/latin2.h"

#include <QLocale>

#include <algorithm>
#include <functional>

namespace {

// Cell texts are written as text, so a name holding "<" or "&" cannot break the page.
QString htmlText(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

QString NowTimeStamp()
{
    return applocale::dateTimeText(appclock::now());
}

QString AskExportFileName()
{
    // Excel is listed first and xls is the default suffix.
    return dialogs::service().saveFileName({QStringLiteral("Mentés mint..."), QString(),
                                            QStringLiteral("Excel fájl (*.xls);;HTML fájl (*.html)"),
                                            QStringLiteral("xls")});
}

namespace {

// The page line by line, each handed to out without its line feed.
void HtmlPage(const QString &caption, const TStringGrid &grid, const QStringList &beforeGrid,
              const std::function<void(const QString &)> &out)
{
    // The declared charset iso-8859-2 matches the encoding ExportGridToHtml applies to every line.
    for (const QString &line : QStringList{
             QStringLiteral("<html>"),
             QStringLiteral("<head>"),
             QStringLiteral("<title>HTML Export</title>"),
             QStringLiteral("<meta name=\"GENERATOR\" content=\"Korvel\">"),
             QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-2\">"),
             QStringLiteral("</head>"),
             QStringLiteral("<body>"),
             QStringLiteral("<table bgcolor=\"BLUE\" cellspacing=\"1\" cellpadding=\"0\" border=\"1\" width=\"100%\">"),
             QStringLiteral("<tbody>"),
             QStringLiteral("<tr>"),
             QStringLiteral("<td><font color=\"WHITE\"><center><h1>") + htmlText(caption)
                 + QStringLiteral("</h1></center></font></td>"),
             QStringLiteral("</tr>"),
             QStringLiteral("</tbody>"),
             QStringLiteral("</table>"),
             QStringLiteral("<br>"),
         })
        out(line);
    // These lines are emitted as given, unescaped, between the caption table and the grid.
    for (const QString &line : beforeGrid)
        out(line);
    out(QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\">"));
    out(QStringLiteral("<thead bgcolor=\"LIGHTGRAY\">"));
    out(QStringLiteral("<tr>"));
    // Column titles come from row 0 of the grid.
    for (int c = 0; c < grid.colCount(); ++c)
        out(QStringLiteral("<th scope=col>") + htmlText(grid.cell(c, 0)) + QStringLiteral("</th>"));
    out(QStringLiteral("</tr>"));
    out(QStringLiteral("</thead>"));
    out(QStringLiteral("<tbody>"));
    // A grid with only its header row yields an empty tbody.
    for (int r = 1; r < grid.rowCount(); ++r) {
        out(QStringLiteral("<tr>"));
        for (int c = 0; c < grid.colCount(); ++c)
            out(QStringLiteral("<td>") + htmlText(grid.cell(c, r)) + QStringLiteral("</td>"));
        out(QStringLiteral("</tr>"));
    }
    for (const QString &line : QStringList{QStringLiteral("</tbody>"), QStringLiteral("</table>"), QStringLiteral("<br>"),
                                QStringLiteral("Zelvico:") + NowTimeStamp(), QStringLiteral("</body>"),
                                QStringLiteral("</html>")})
        out(line);
}

} // namespace

QStringList HtmlExportLines(const QString &caption, const TStringGrid &grid)
{
    return HtmlExportLines(caption, grid, {});
}

QStringList HtmlExportLines(const QString &caption, const TStringGrid &grid, const QStringList &beforeGrid)
{
    QStringList lines;
    HtmlPage(caption, grid, beforeGrid, [&lines](const QString &line) { lines << line; });
    return lines;
}

void ExportGridToHtml(const QString &fileName, const QString &caption, const TStringGrid &grid)
{
    ExportGridToHtml(fileName, caption, grid, {});
}

void ExportGridToHtml(const QString &fileName, const QString &caption, const TStringGrid &grid,
                      const QStringList &beforeGrid)
{
    // A blank or whitespace-only name writes nothing and raises no error.
    if (fileName.trimmed().isEmpty())
        return;
    // The page goes out in blocks to a temporary file, which replaces any
    // former file only once the page is written whole.
    TSafeFile file(fileName);
    constexpr qsizetype kBlock = 1 << 20;
    QByteArray block;
    HtmlPage(caption, grid, beforeGrid, [&](const QString &line) {
        const auto bytes = latin2::encode(line);
        // One character outside ISO-8859-2 aborts the whole export, naming the first such
        // character; the throw means commit() is never reached.
        if (!bytes)
            throw ECoreError(
                QStringLiteral("Az exportálandó szövegben ISO-8859-2 kódolással nem írható karakter van: \"%1\"")
                    .arg(*latin2::firstUnencodable(line)));
        block += *bytes;
        block += '\n';
        // Blocks are flushed once they reach 1 << 20 = 1,048,576 bytes, so a block can exceed that
        // by at most its last line.
        if (block.size() >= kBlock) {
            file.write(block);
            block.resize(0);
        }
    });
    // The final partial block may be empty.
    file.write(block);
    file.commit();
}

void CheckFitsSpreadsheet(const TStringGrid &grid, int rowOffset, const QString &advice)
{
    constexpr qint64 kSheetRows = 65536;   // rows 0 to 65535
    const qint64 dataRows = std::max(0, grid.rowCount() - 1);
    // With rowOffset 1 there is room for 65536 - 1 - 1 = 65534 rows. A grid with 65535 rows,
    // header included, has 65534 data rows and fits, while 65536 rows give 65535 and throw. An
    // empty grid counts as 0 data rows.
    const qint64 room = kSheetRows - rowOffset - 1;   // the header row takes one
    if (dataRows <= room)
        return;
    const QLocale locale = applocale::locale();
    throw ECoreError(QStringLiteral("Az eredmény %1 sora nem fér el egy .xls fájlban: egy .xls munkalapon legfeljebb "
                                    "%2 sor lehet, így ebbe a fájlba legfeljebb %3 sor kerülhet. %4")
                         .arg(locale.toString(dataRows), locale.toString(kSheetRows), locale.toString(room), advice));
}

void ExportGridToExcel(const QString &fileName, const QString &caption, const TStringGrid &grid)
{
    if (fileName.trimmed().isEmpty())
        return;
    // The offset 1 accounts for the caption row written at row 0 below.
    CheckFitsSpreadsheet(grid, 1, QStringLiteral("A lista HTML fájlba menthető."));
    TZVExcelFile excel(fileName);
    excel.Grid = &grid;
    excel.WriteString(0, 0, caption);
    excel.ExportGrid(1, 1);
    excel.finish();
}

QString ExportExtension(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last '/' belongs to a directory, so "out.d/list" gives an empty extension.
    if (dot < 0 || dot < fileName.lastIndexOf(QLatin1Char('/')))
        return {};
    QString ext = fileName.mid(dot);
    // The dot is kept and only ASCII capitals are lowered, so "List.XLS" gives ".xls".
    for (QChar &ch : ext)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return ext;
}
