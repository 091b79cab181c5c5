#pragma once

// The two export files of the list windows: the HTML page (ISO-8859-2, fixed
// table layout) and the spreadsheet file. Both take the window caption and a
// the window's grid (row 0 the headers). Errors are ECoreError with a
// Hungarian message. Each file is written to a temporary file in its folder
// and takes its name only when complete: a refused or failed export leaves any
// former file untouched.

#include <QString>
#include <QStringList>

class TStringGrid;

// The page's lines, without their line feeds.
QStringList HtmlExportLines(const QString &caption, const TStringGrid &grid);
// The same page with further lines (a query's parameter table) between the
// title block and the grid's table; those lines are taken as they are.
QStringList HtmlExportLines(const QString &caption, const TStringGrid &grid, const QStringList &beforeGrid);

// The "Mentés mint..." dialog of the exports (spreadsheet first, then HTML);
// empty when cancelled.
QString AskExportFileName();

// Nothing happens when the trimmed file name is empty.
void ExportGridToHtml(const QString &fileName, const QString &caption, const TStringGrid &grid);
void ExportGridToHtml(const QString &fileName, const QString &caption, const TStringGrid &grid,
                      const QStringList &beforeGrid);
// Refuses, before anything is written, a grid whose rows do not fit on a
// spreadsheet below rowOffset; the message ends with advice.
void CheckFitsSpreadsheet(const TStringGrid &grid, int rowOffset, const QString &advice);
// The caption in cell A1, the grid from B2 on (headers included).
void ExportGridToExcel(const QString &fileName, const QString &caption, const TStringGrid &grid);

// The current date and time as applocale::dateTimeText gives it, as the
// page's "Zelvico:" line shows it.
QString NowTimeStamp();

// The extension of a file name (from the last "." after the last "/", the dot
// included), with A to Z lower-cased; empty when there is none.
QString ExportExtension(const QString &fileName);
