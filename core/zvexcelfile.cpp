#include "core/zvexcelfile.h"

#include "core/coreerrors.h"
#include "core/stringgrid.h"
#include "platform/latin2.h"

#include <QtEndian>

#include <cstring>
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

TZVExcelFile::TZVExcelFile(const QString &fileName) : m_file(fileName)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_finished = true;
        throw ECoreError(QStringLiteral("Nem sikerült létrehozni a fájlt: \"%1\". %2").arg(fileName, m_file.errorString()));
    }
    QByteArray start = header(kBof, 8);
    put16(start, 0x0000);   // version
    put16(start, 0x0010);   // worksheet
    put16(start, 0x0000);   // build
    put16(start, 0x0000);   // year
    start += header(kCodePage, 2);
    put16(start, kWindows1250);
    write(start);
}

TZVExcelFile::~TZVExcelFile()
{
    if (m_finished)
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
    const QByteArray eof = header(kEof, 0);
    const bool ok = m_file.write(eof) == eof.size() && m_file.flush();
    const QString error = m_file.errorString();
    m_file.close();
    if (!ok)
        throw ECoreError(QStringLiteral("Hiba a fájl írása közben: \"%1\". %2").arg(m_file.fileName(), error));
}

void TZVExcelFile::write(const QByteArray &bytes)
{
    if (m_finished)
        throw std::logic_error("A táblázatfájl már le van zárva.");
    if (m_file.write(bytes) != bytes.size())
        throw ECoreError(QStringLiteral("Hiba a fájl írása közben: \"%1\". %2").arg(m_file.fileName(), m_file.errorString()));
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
    const auto bytes = latin2::encode(text);
    if (!bytes) {
        const auto bad = latin2::firstUnencodable(text);
        rangeError(QStringLiteral("A(z) \"%1\" karakter nem írható a táblázatfájlba.").arg(bad ? *bad : QChar()));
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

    // Every record is built (and so checked) before the first one is written.
    QByteArray records;
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c) {
            const qint64 sheetRow = qint64(r) + rowOffset;
            const qint64 sheetCol = qint64(c) + colOffset;
            checkCell(sheetCol, sheetRow);
            records += labelRecord(int(sheetCol), int(sheetRow), encodeText(grid.cell(c, r)));
        }
    write(records);
}
