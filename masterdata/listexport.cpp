#include "masterdata/listexport.h"

#include "core/coreerrors.h"
#include "core/stringgrid.h"
#include "core/zvexcelfile.h"
#include "platform/clock.h"
#include "platform/dialogservice.h"
#include "platform/latin2.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Cell texts are written as text, so a name holding "<" or "&" cannot break the page.
QString htmlText(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

QString NowTimeStamp()
{
    const QLocale locale = applocale::locale();
    const QDateTime now = appclock::now();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));   // no time-zone name
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), timeFormat.trimmed());
}

QString AskExportFileName()
{
    return dialogs::service().saveFileName({QStringLiteral("Mentés mint..."), QString(),
                                            QStringLiteral("Excel fájl (*.xls);;HTML fájl (*.html)"),
                                            QStringLiteral("xls")});
}

QStringList HtmlExportLines(const QString &caption, const TStringGrid &grid)
{
    return HtmlExportLines(caption, grid, {});
}

QStringList HtmlExportLines(const QString &caption, const TStringGrid &grid, const QStringList &beforeGrid)
{
    QStringList lines{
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
    };
    lines << beforeGrid;
    lines << QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\">")
          << QStringLiteral("<thead bgcolor=\"LIGHTGRAY\">") << QStringLiteral("<tr>");
    for (int c = 0; c < grid.colCount(); ++c)
        lines << QStringLiteral("<th scope=col>") + htmlText(grid.cell(c, 0)) + QStringLiteral("</th>");
    lines << QStringLiteral("</tr>") << QStringLiteral("</thead>") << QStringLiteral("<tbody>");
    for (int r = 1; r < grid.rowCount(); ++r) {
        lines << QStringLiteral("<tr>");
        for (int c = 0; c < grid.colCount(); ++c)
            lines << QStringLiteral("<td>") + htmlText(grid.cell(c, r)) + QStringLiteral("</td>");
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</tbody>") << QStringLiteral("</table>") << QStringLiteral("<br>")
          << QStringLiteral("Zelvico:") + NowTimeStamp() << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

void ExportGridToHtml(const QString &fileName, const QString &caption, const TStringGrid &grid)
{
    ExportGridToHtml(fileName, caption, grid, {});
}

void ExportGridToHtml(const QString &fileName, const QString &caption, const TStringGrid &grid,
                      const QStringList &beforeGrid)
{
    if (fileName.trimmed().isEmpty())
        return;
    const QString page = HtmlExportLines(caption, grid, beforeGrid).join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (const auto bad = latin2::firstUnencodable(page))
        throw ECoreError(QStringLiteral("Az exportálandó szövegben ISO-8859-2 kódolással nem írható karakter van: \"%1\"")
                             .arg(*bad));
    const QByteArray bytes = *latin2::encode(page);
    // The new page replaces any former file only once it is written whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ECoreError(QStringLiteral("A fájl nem írható: %1").arg(fileName));
}

void ExportGridToExcel(const QString &fileName, const QString &caption, const TStringGrid &grid)
{
    if (fileName.trimmed().isEmpty())
        return;
    QFile::remove(fileName);
    TZVExcelFile excel(fileName);
    excel.Grid = &grid;
    excel.WriteString(0, 0, caption);
    excel.ExportGrid(1, 1);
    excel.finish();
}

QString ExportExtension(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < fileName.lastIndexOf(QLatin1Char('/')))
        return {};
    QString ext = fileName.mid(dot);
    for (QChar &ch : ext)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return ext;
}
