#pragma once

// TZVExcelFile writes a one-sheet spreadsheet as a bare stream of BIFF
// records: BOF, a CODEPAGE record (1250), the cell records in the order
// written, and EOF. Texts are written in code page 1250, which holds every
// letter of ISO-8859-2. Rows and columns count from 0; the cell writers take
// the column first, the records store the row first.
//
// The file is written to a temporary file in the same folder and takes its
// name only when complete: finish() (or the destructor, unless an error is
// on its way) writes the EOF record and puts it in place. A writer left by an
// error drops its work, and the former file of that name stays.
//
// Errors are ECoreError (file creation and writing, with the system's reason)
// and ERangeError (a row, column or text beyond its 16-bit field, or a
// character ISO-8859-2 cannot hold); nothing is written for a refused cell or
// export.

#include <QByteArray>
#include <QString>

#include <memory>

class TSafeFile;
class TStringGrid;

class TZVExcelFile {
public:
    // Starts the file and writes the BOF and CODEPAGE records.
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

    // Writes the EOF record and puts the complete file in place; throws when
    // that fails (the former file then stays).
    void finish();

private:
    static QByteArray labelRecord(int col, int row, const QByteArray &bytes);
    static QByteArray encodeText(const QString &text);
    void write(const QByteArray &bytes);

    std::unique_ptr<TSafeFile> m_file;
    int m_uncaught = 0;
    bool m_finished = false;
};
