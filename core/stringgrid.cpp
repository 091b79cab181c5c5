#include "core/stringgrid.h"

#include "core/coreerrors.h"
#include "platform/latin2.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr std::uint32_t kWide = 0x80000000u;   // the cell's text is UTF-16
constexpr std::size_t kChunk = std::size_t(1) << 16;
constexpr std::size_t kFirstChunk = 256;
constexpr std::uint64_t kAddressSpace = std::uint64_t(1) << 32;

} // namespace

// Texts one after the other in chunks of at most kChunk bytes; chunk i covers
// the offsets [i * kChunk, (i + 1) * kChunk), so an offset finds its chunk
// without a search. A text never spans two chunks: a longer one gets a block
// of its own that takes as many chunk places as it needs (the later ones stay
// empty). The last chunk starts small and grows, so a small grid holds little.
class TStringGrid::TextStore {
public:
    // Room for n bytes (UTF-16 text starts at an even offset); returns where
    // they go and their offset.
    char *append(std::size_t n, bool even, std::uint32_t &offset)
    {
        if (even && (m_end & 1u))
            ++m_end;
        if (n > kChunk) {
            const std::size_t span = (n + kChunk - 1) / kChunk;
            const std::uint64_t start = std::uint64_t(m_chunks.size()) * kChunk;
            checkSpace(start + std::uint64_t(span) * kChunk);
            m_chunks.push_back({std::make_unique<char[]>(n), n});
            m_chunks.resize(m_chunks.size() + span - 1);
            m_end = std::uint64_t(m_chunks.size()) * kChunk;   // the next text starts a new chunk
            offset = std::uint32_t(start);
            return m_chunks[std::size_t(start / kChunk)].data.get();
        }
        std::size_t inChunk = std::size_t(m_end % kChunk);
        if (m_end == std::uint64_t(m_chunks.size()) * kChunk || inChunk + n > kChunk) {
            // The last chunk is full (or holds a long text): start a new one.
            m_end = std::uint64_t(m_chunks.size()) * kChunk;
            checkSpace(m_end + kChunk);
            m_chunks.push_back({std::make_unique<char[]>(std::max(kFirstChunk, n)), std::max(kFirstChunk, n)});
            inChunk = 0;
        }
        Chunk &last = m_chunks.back();
        if (inChunk + n > last.capacity) {
            const std::size_t capacity = std::min(kChunk, std::max(inChunk + n, last.capacity * 2));
            auto grown = std::make_unique<char[]>(capacity);
            std::memcpy(grown.get(), last.data.get(), inChunk);
            last = {std::move(grown), capacity};
        }
        offset = std::uint32_t(m_end);
        m_end += n;
        return last.data.get() + inChunk;
    }

    const char *data(std::uint32_t offset) const
    {
        return m_chunks[offset / kChunk].data.get() + offset % kChunk;
    }

    std::size_t capacity() const
    {
        std::size_t bytes = m_chunks.capacity() * sizeof(Chunk);
        for (const Chunk &c : m_chunks)
            bytes += c.capacity;
        return bytes;
    }

private:
    struct Chunk {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
    };

    static void checkSpace(std::uint64_t end)
    {
        if (end > kAddressSpace)
            throw ERangeError(QStringLiteral("A táblázat szövegei együtt nem haladhatják meg a 4 GB-ot."));
    }

    std::vector<Chunk> m_chunks;
    std::uint64_t m_end = 0;   // where the next text goes
};

namespace {

constexpr int kBlockShift = 10;
constexpr int kBlockRows = 1 << kBlockShift;   // rows a block holds
constexpr int kBlockMask = kBlockRows - 1;

} // namespace

TStringGrid::TStringGrid(int colCount, int rowCount) : m_store(std::make_unique<TextStore>())
{
    setColCount(colCount);
    setRowCount(rowCount);
}

TStringGrid::TStringGrid(const TStringGrid &other)
    : m_colCount(other.m_colCount), m_rowCount(other.m_rowCount), m_store(std::make_unique<TextStore>())
{
    m_blocks.resize(other.m_blocks.size());
    // The copy holds only the texts in use.
    for (int r = 0; r < m_rowCount; ++r) {
        const Cell *from = other.rowAt(r);
        if (!from || std::all_of(from, from + m_colCount, [](const Cell &c) { return c.length == 0; }))
            continue;
        Cell *to = rowFor(r);
        for (int c = 0; c < m_colCount; ++c) {
            const std::size_t n = from[c].length & ~kWide;
            if (n == 0)
                continue;
            std::memcpy(m_store->append(n, from[c].length & kWide, to[c].offset), other.m_store->data(from[c].offset),
                        n);
            to[c].length = from[c].length;
        }
    }
}

TStringGrid &TStringGrid::operator=(const TStringGrid &other)
{
    if (this != &other)
        *this = TStringGrid(other);
    return *this;
}

TStringGrid::TStringGrid(TStringGrid &&other) noexcept
    : m_colCount(other.m_colCount), m_rowCount(other.m_rowCount), m_blocks(std::move(other.m_blocks)),
      m_store(std::exchange(other.m_store, std::make_unique<TextStore>()))
{
    other.m_colCount = other.m_rowCount = 0;
    other.m_blocks.clear();
}

TStringGrid &TStringGrid::operator=(TStringGrid &&other) noexcept
{
    if (this != &other) {
        m_colCount = std::exchange(other.m_colCount, 0);
        m_rowCount = std::exchange(other.m_rowCount, 0);
        m_blocks = std::move(other.m_blocks);
        other.m_blocks.clear();
        std::swap(m_store, other.m_store);
        other.m_store = std::make_unique<TextStore>();
    }
    return *this;
}

TStringGrid::~TStringGrid() = default;

const TStringGrid::Cell *TStringGrid::rowAt(int row) const
{
    const Block &b = m_blocks[std::size_t(row >> kBlockShift)];
    const int in = row & kBlockMask;
    return b.cells && in < b.rows ? b.cells.get() + std::size_t(in) * std::size_t(m_colCount) : nullptr;
}

TStringGrid::Cell *TStringGrid::rowFor(int row)
{
    const std::size_t index = std::size_t(row >> kBlockShift);
    Block &b = m_blocks[index];
    const int in = row & kBlockMask;
    if (!b.cells || in >= b.rows) {
        // The first block of a small grid grows with it; further blocks are
        // only ever needed by large grids and take their full size at once.
        const int rows = index > 0 ? kBlockRows : std::min(kBlockRows, std::max({in + 1, 2 * b.rows, 8}));
        auto cells = std::make_unique<Cell[]>(std::size_t(rows) * std::size_t(m_colCount));
        if (b.cells)
            std::copy_n(b.cells.get(), std::size_t(b.rows) * std::size_t(m_colCount), cells.get());
        b = {std::move(cells), rows};
    }
    return b.cells.get() + std::size_t(in) * std::size_t(m_colCount);
}

void TStringGrid::emptyRow(int row)
{
    const Block &b = m_blocks[std::size_t(row >> kBlockShift)];
    const int in = row & kBlockMask;
    if (b.cells && in < b.rows)
        std::fill_n(b.cells.get() + std::size_t(in) * std::size_t(m_colCount), m_colCount, Cell{});
}

void TStringGrid::moveRow(int from, int to)
{
    if (from == to)
        return;
    const Cell *source = rowAt(from);
    if (!source || std::all_of(source, source + m_colCount, [](const Cell &c) { return c.length == 0; })) {
        emptyRow(to);
        return;
    }
    Cell *target = rowFor(to);
    source = rowAt(from);   // making room may have moved the source's block
    std::copy_n(source, m_colCount, target);
}

void TStringGrid::setColCount(int count)
{
    count = std::max(0, count);
    if (count == m_colCount)
        return;
    const int keep = std::min(count, m_colCount);
    for (Block &b : m_blocks) {
        if (!b.cells)
            continue;
        auto cells = std::make_unique<Cell[]>(std::size_t(b.rows) * std::size_t(count));
        for (int r = 0; r < b.rows; ++r)
            std::copy_n(b.cells.get() + std::size_t(r) * std::size_t(m_colCount), keep,
                        cells.get() + std::size_t(r) * std::size_t(count));
        b.cells = std::move(cells);
    }
    m_colCount = count;
}

void TStringGrid::setRowCount(int count)
{
    count = std::max(0, count);
    // The rows given up are emptied, so that they come back empty.
    for (int r = count; r < m_rowCount && (r & kBlockMask) != 0; ++r)
        emptyRow(r);
    m_blocks.resize(std::size_t((count + kBlockRows - 1) >> kBlockShift));
    m_rowCount = count;
}

QString TStringGrid::cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        return QString();
    const Cell *cells = rowAt(row);
    if (!cells)
        return QString();
    const Cell &c = cells[col];
    const std::size_t n = c.length & ~kWide;
    if (n == 0)
        return QString();
    const char *bytes = m_store->data(c.offset);
    if (c.length & kWide)
        return QString(reinterpret_cast<const QChar *>(bytes), qsizetype(n / 2));
    return latin2::decode(bytes, int(n));
}

void TStringGrid::setCell(int col, int row, const QString &text)
{
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        return;
    const qsizetype n = text.size();
    if (n == 0) {
        if (const Cell *cells = rowAt(row))
            const_cast<Cell &>(cells[col]) = Cell{};
        return;
    }
    Cell &c = rowFor(row)[col];
    if (std::uint64_t(n) * 2 >= kWide)
        throw ERangeError(QStringLiteral("A cella szövege túl hosszú (%1 karakter).").arg(n));
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.utf16());
    // Most texts are plain ASCII or the Latin letters below 0xA0: one byte each.
    if (std::all_of(chars, chars + n, [](char16_t ch) { return ch < 0xA0; })) {
        std::uint32_t offset = 0;
        char *to = m_store->append(std::size_t(n), false, offset);
        for (qsizetype i = 0; i < n; ++i)
            to[i] = char(chars[i]);
        c = {offset, std::uint32_t(n)};
        return;
    }
    if (const auto bytes = latin2::encode(text)) {
        std::uint32_t offset = 0;
        std::memcpy(m_store->append(std::size_t(n), false, offset), bytes->constData(), std::size_t(n));
        c = {offset, std::uint32_t(n)};
        return;
    }
    std::uint32_t offset = 0;
    std::memcpy(m_store->append(std::size_t(n) * 2, true, offset), chars, std::size_t(n) * 2);
    c = {offset, std::uint32_t(n * 2) | kWide};
}

void TStringGrid::copyRow(const TStringGrid &source, int sourceRow, int row)
{
    if (sourceRow < 0 || sourceRow >= source.m_rowCount || row < 0 || row >= m_rowCount)
        return;
    const int cols = std::min(m_colCount, source.m_colCount);
    for (int c = 0; c < cols; ++c) {
        const Cell *from = source.rowAt(sourceRow);
        const Cell cell = from ? from[c] : Cell{};
        const std::size_t n = cell.length & ~kWide;
        if (n == 0) {
            if (const Cell *to = rowAt(row))
                const_cast<Cell &>(to[c]) = Cell{};
            continue;
        }
        Cell &to = rowFor(row)[c];
        std::uint32_t offset = 0;
        char *dest = m_store->append(n, cell.length & kWide, offset);   // may move the last chunk
        std::memcpy(dest, source.m_store->data(cell.offset), n);
        to = {offset, cell.length};
    }
}

void TStringGrid::insertRow(int row)
{
    insertRows({std::clamp(row, 0, m_rowCount)});
}

void TStringGrid::insertRows(const std::vector<int> &rows)
{
    if (rows.empty())
        return;
    const int old = m_rowCount;
    setRowCount(old + int(rows.size()));
    // From the bottom up, each row moves down by the number of empty rows
    // that go in front of it.
    int to = m_rowCount - 1;
    auto next = rows.rbegin();
    for (int from = old - 1; from >= 0; --from) {
        for (; next != rows.rend() && std::clamp(*next, 0, old) > from; ++next)
            emptyRow(to--);
        moveRow(from, to--);
    }
    for (; next != rows.rend(); ++next)
        emptyRow(to--);
}

void TStringGrid::clearCells()
{
    for (Block &b : m_blocks)
        b = Block{};
    m_store = std::make_unique<TextStore>();
}

qint64 TStringGrid::textLength() const
{
    qint64 total = 0;
    for (const Block &b : m_blocks) {
        if (!b.cells)
            continue;
        for (std::size_t i = 0, n = std::size_t(b.rows) * std::size_t(m_colCount); i < n; ++i) {
            const Cell &c = b.cells[i];
            total += (c.length & kWide) ? (c.length & ~kWide) / 2 : c.length;
        }
    }
    return total;
}

qint64 TStringGrid::memoryUsage() const
{
    qint64 bytes = qint64(sizeof *this) + qint64(m_blocks.capacity() * sizeof(Block)) + qint64(sizeof(TextStore))
        + qint64(m_store->capacity());
    for (const Block &b : m_blocks)
        if (b.cells)
            bytes += qint64(b.rows) * m_colCount * qint64(sizeof(Cell));
    return bytes;
}

bool TStringGrid::operator==(const TStringGrid &other) const
{
    if (m_colCount != other.m_colCount || m_rowCount != other.m_rowCount)
        return false;
    // A text has one stored form (ISO-8859-2 when it fits, else UTF-16), so
    // equal texts have equal bytes.
    for (int r = 0; r < m_rowCount; ++r) {
        const Cell *ra = rowAt(r);
        const Cell *rb = other.rowAt(r);
        for (int c = 0; c < m_colCount; ++c) {
            const Cell a = ra ? ra[c] : Cell{};
            const Cell b = rb ? rb[c] : Cell{};
            if (a.length != b.length)
                return false;
            const std::size_t n = a.length & ~kWide;
            if (n && std::memcmp(m_store->data(a.offset), other.m_store->data(b.offset), n) != 0)
                return false;
        }
    }
    return true;
}
