#include "core/zvexcelfile.h"

#include "core/coreerrors.h"
#include "core/safefile.h"
#include "core/stringgrid.h"
#include "platform/latin2.h"

#include <QtEndian>

#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

constexpr quint16 kBof = 0x0809;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kWindows1250 = 1250;
constexpr int kMaxField = 0xFFFF;
constexpr int kMaxTextBytes = kMaxField - 8;   // the record length n + 8 must fit too
constexpr qint32 kRkMin = -536870912;
constexpr qint32 kRkMax = 536870911;

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray header(quint16 type, quint16 length)
{
    QByteArray out;
    put16(out, type);
    put16(out, length);
    return out;
}

// Code page 1250 bytes of the ISO-8859-2 bytes 0xA0..0xBF; from 0xC0 on the
// two sets agree, and below 0x80 both are ASCII.
constexpr unsigned char kCp1250High[32] = {
    0xA0, 0xA5, 0xA2, 0xA3, 0xA4, 0xBC, 0x8C, 0xA7, 0xA8, 0x8A, 0xAA, 0x8D, 0x8F, 0xAD, 0x8E, 0xAF,
    0xB0, 0xB9, 0xB2, 0xB3, 0xB4, 0xBE, 0x9C, 0xA1, 0xB8, 0x9A, 0xBA, 0x9D, 0x9F, 0xBD, 0x9E, 0xBF,
};

[[noreturn]] void rangeError(const QString &what)
{
    throw ERangeError(what);
}

void checkCell(qint64 col, qint64 row)
{
    if (row < 0 || row > kMaxField)
        rangeError(QStringLiteral("A táblázat sorszáma (%1) kívül esik a megengedett tartományon (0-65535).").arg(row));
    if (col < 0 || col > kMaxField)
        rangeError(QStringLiteral("A táblázat oszlopszáma (%1) kívül esik a megengedett tartományon (0-65535).").arg(col));
}

QByteArray cellStart(quint16 type, quint16 length, int col, int row)
{
    QByteArray out = header(type, length);
    put16(out, quint16(row));
    put16(out, quint16(col));
    put16(out, 0);   // cell format index
    return out;
}

} // namespace

TZVExcelFile::TZVExcelFile(const QString &fileName)
    : m_file(std::make_unique<TSafeFile>(fileName)), m_uncaught(std::uncaught_exceptions())
{
    QByteArray start = header(kBof, 8);
    put16(start, 0x0000);   // version
    put16(start, 0x0010);   // worksheet
    put16(start, 0x0000);   // build
    put16(start, 0x0000);   // year
    start += header(kCodePage, 2);
    put16(start, kWindows1250);
    write(start);
}

// Left by an error, the writer drops what it wrote and the former file stays;
// otherwise it ends the file and puts it in place.
TZVExcelFile::~TZVExcelFile()
{
    if (m_finished || std::uncaught_exceptions() > m_uncaught)
        return;
    try {
        finish();
    } catch (...) {
        // A destructor cannot report; callers that need to know call finish().
    }
}

void TZVExcelFile::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_file->write(header(kEof, 0));
    m_file->commit();
}

void TZVExcelFile::write(const QByteArray &bytes)
{
    if (m_finished)
        throw std::logic_error("A táblázatfájl már le van zárva.");
    try {
        m_file->write(bytes);
    } catch (...) {
        m_finished = true;   // nothing more goes into a file that failed
        throw;
    }
}

void TZVExcelFile::WriteInteger(int col, int row, qint32 value)
{
    checkCell(col, row);
    if (value < kRkMin || value > kRkMax) {
        WriteFloat(col, row, double(value));
        return;
    }
    QByteArray rec = cellStart(kRk, 10, col, row);
    put32(rec, (quint32(value) << 2) | 0x2u);
    write(rec);
}

void TZVExcelFile::WriteFloat(int col, int row, double value)
{
    checkCell(col, row);
    QByteArray rec = cellStart(kNumber, 14, col, row);
    quint64 bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    put32(rec, quint32(bits & 0xFFFFFFFFu));
    put32(rec, quint32(bits >> 32));
    write(rec);
}

QByteArray TZVExcelFile::encodeText(const QString &text)
{
    const auto refuse = [](QChar ch) {
        rangeError(QStringLiteral("A(z) \"%1\" (U+%2) karakter nem írható a táblázatfájlba.")
                       .arg(ch)
                       .arg(ch.unicode(), 4, 16, QLatin1Char('0')));
    };
    auto bytes = latin2::encode(text);
    if (!bytes) {
        const auto bad = latin2::firstUnencodable(text);
        refuse(bad ? *bad : QChar());
    }
    // The file declares code page 1250, which holds every letter of ISO-8859-2
    // but not the control characters 0x80..0x9F.
    for (qsizetype i = 0; i < bytes->size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes->at(i));
        if (b >= 0x80 && b < 0xA0)
            refuse(text.at(i));
        if (b >= 0xA0 && b < 0xC0)
            (*bytes)[i] = char(kCp1250High[b - 0xA0]);
    }
    return *bytes;
}

QByteArray TZVExcelFile::labelRecord(int col, int row, const QByteArray &bytes)
{
    checkCell(col, row);
    if (bytes.size() > kMaxTextBytes)
        rangeError(QStringLiteral("A szöveg túl hosszú a táblázatfájl egy cellájához (%1 karakter, legfeljebb %2).")
                       .arg(bytes.size())
                       .arg(kMaxTextBytes));
    QByteArray rec = cellStart(kLabel, quint16(bytes.size() + 8), col, row);
    put16(rec, quint16(bytes.size()));
    rec += bytes;
    return rec;
}

void TZVExcelFile::WriteString(int col, int row, const QString &text)
{
    write(labelRecord(col, row, encodeText(text)));
}

void TZVExcelFile::ExportGrid(int rowOffset, int colOffset)
{
    const TStringGrid defaultGrid;
    const TStringGrid &grid = Grid ? *Grid : defaultGrid;
    if (grid.rowCount() == 0 || grid.colCount() == 0)
        return;

    // Every cell is checked before the first record is written, so a refused
    // export writes nothing; then the records go out in blocks.
    checkCell(qint64(colOffset), qint64(rowOffset));
    checkCell(qint64(grid.colCount() - 1) + colOffset, qint64(grid.rowCount() - 1) + rowOffset);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c)
            labelRecord(c + colOffset, r + rowOffset, encodeText(grid.cell(c, r)));

    constexpr qsizetype kBlock = 1 << 20;
    QByteArray records;
    records.reserve(kBlock + 64);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c) {
            records += labelRecord(c + colOffset, r + rowOffset, encodeText(grid.cell(c, r)));
            if (records.size() >= kBlock) {
                write(records);
                records.resize(0);
            }
        }
    write(records);
}
