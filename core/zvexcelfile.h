#pragma once

// TZVExcelFile writes a one-sheet spreadsheet as a bare stream of BIFF
// records: BOF, a CODEPAGE record (1250, whose Hungarian letters are the
// ISO-8859-2 bytes), the cell records in the order written, and EOF.
// Texts are written as ISO-8859-2. Rows and columns count from 0; the cell
// writers take the column first, the records store the row first.
//
// Errors are ECoreError (file creation and writing) and ERangeError (a row,
// column or text beyond its 16-bit field, or a character ISO-8859-2 cannot
// hold); nothing is written for a refused cell
// or export. The EOF record is written by finish() or, at the latest, by the
// destructor, so the file always ends with it.

#include <QByteArray>
#include <QFile>
#include <QString>

class TStringGrid;

class TZVExcelFile {
public:
    // Creates (or empties) the file and writes the BOF and CODEPAGE records.
    explicit TZVExcelFile(const QString &fileName);
    virtual ~TZVExcelFile();
    TZVExcelFile(const TZVExcelFile &) = delete;
    TZVExcelFile &operator=(const TZVExcelFile &) = delete;

    // The grid ExportGrid writes; not owned.
    const TStringGrid *Grid = nullptr;

    // RK record; a value outside the RK range (-536870912..536870911) is
    // written as a NUMBER record instead, so it reads back unchanged.
    virtual void WriteInteger(int col, int row, qint32 value);
    virtual void WriteFloat(int col, int row, double value);
    virtual void WriteString(int col, int row, const QString &text);

    // Writes every cell of Grid (a 5x5 empty grid when none) as text cells,
    // shifted by the offsets, row by row. Everything is checked first: a
    // refused export writes nothing.
    void ExportGrid(int rowOffset, int colOffset);

    // Writes the EOF record and closes the file; throws when that fails.
    void finish();

private:
    static QByteArray labelRecord(int col, int row, const QByteArray &bytes);
    static QByteArray encodeText(const QString &text);
    void write(const QByteArray &bytes);

    QFile m_file;
    bool m_finished = false;
};
