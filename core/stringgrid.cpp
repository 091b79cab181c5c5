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

TStringGrid::TStringGrid(int colCount, int rowCount) : m_store(std::make_unique<TextStore>())
{
    setColCount(colCount);
    setRowCount(rowCount);
}

TStringGrid::TStringGrid(const TStringGrid &other)
    : m_colCount(other.m_colCount), m_rowCount(other.m_rowCount), m_cells(other.m_cells.size()),
      m_store(std::make_unique<TextStore>())
{
    // The copy holds only the texts in use.
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const Cell &from = other.m_cells[i];
        const std::size_t n = from.length & ~kWide;
        if (n == 0)
            continue;
        Cell &to = m_cells[i];
        std::memcpy(m_store->append(n, from.length & kWide, to.offset), other.m_store->data(from.offset), n);
        to.length = from.length;
    }
}

TStringGrid &TStringGrid::operator=(const TStringGrid &other)
{
    if (this != &other)
        *this = TStringGrid(other);
    return *this;
}

TStringGrid::TStringGrid(TStringGrid &&other) noexcept
    : m_colCount(other.m_colCount), m_rowCount(other.m_rowCount), m_cells(std::move(other.m_cells)),
      m_store(std::exchange(other.m_store, std::make_unique<TextStore>()))
{
    other.m_colCount = other.m_rowCount = 0;
    other.m_cells.clear();
}

TStringGrid &TStringGrid::operator=(TStringGrid &&other) noexcept
{
    if (this != &other) {
        m_colCount = std::exchange(other.m_colCount, 0);
        m_rowCount = std::exchange(other.m_rowCount, 0);
        m_cells = std::move(other.m_cells);
        other.m_cells.clear();
        std::swap(m_store, other.m_store);
        other.m_store = std::make_unique<TextStore>();
    }
    return *this;
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::setColCount(int count)
{
    count = std::max(0, count);
    if (count == m_colCount)
        return;
    std::vector<Cell> cells(std::size_t(m_rowCount) * std::size_t(count));
    const int keep = std::min(count, m_colCount);
    for (int r = 0; r < m_rowCount; ++r)
        std::copy_n(m_cells.begin() + std::ptrdiff_t(r) * m_colCount, keep,
                    cells.begin() + std::ptrdiff_t(r) * count);
    m_cells = std::move(cells);
    m_colCount = count;
}

void TStringGrid::setRowCount(int count)
{
    m_rowCount = std::max(0, count);
    m_cells.resize(std::size_t(m_rowCount) * std::size_t(m_colCount));
}

QString TStringGrid::cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        return QString();
    const Cell &c = at(col, row);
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
    Cell &c = at(col, row);
    const qsizetype n = text.size();
    if (n == 0) {
        c = Cell{};
        return;
    }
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
        const Cell &from = source.at(c, sourceRow);
        Cell &to = at(c, row);
        const std::size_t n = from.length & ~kWide;
        if (n == 0) {
            to = Cell{};
            continue;
        }
        std::uint32_t offset = 0;
        char *dest = m_store->append(n, from.length & kWide, offset);   // may move the last chunk
        std::memcpy(dest, source.m_store->data(from.offset), n);
        to = {offset, from.length};
    }
}

void TStringGrid::insertRow(int row)
{
    row = std::clamp(row, 0, m_rowCount);
    m_cells.insert(m_cells.begin() + std::ptrdiff_t(row) * m_colCount, std::size_t(m_colCount), Cell{});
    ++m_rowCount;
}

void TStringGrid::clearCells()
{
    std::fill(m_cells.begin(), m_cells.end(), Cell{});
    m_store = std::make_unique<TextStore>();
}

qint64 TStringGrid::textLength() const
{
    qint64 total = 0;
    for (const Cell &c : m_cells)
        total += (c.length & kWide) ? (c.length & ~kWide) / 2 : c.length;
    return total;
}

qint64 TStringGrid::memoryUsage() const
{
    return qint64(sizeof *this) + qint64(m_cells.capacity() * sizeof(Cell)) + qint64(sizeof(TextStore))
        + qint64(m_store->capacity());
}

bool TStringGrid::operator==(const TStringGrid &other) const
{
    if (m_colCount != other.m_colCount || m_rowCount != other.m_rowCount)
        return false;
    // A text has one stored form (ISO-8859-2 when it fits, else UTF-16), so
    // equal texts have equal bytes.
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const Cell &a = m_cells[i];
        const Cell &b = other.m_cells[i];
        if (a.length != b.length)
            return false;
        const std::size_t n = a.length & ~kWide;
        if (n && std::memcmp(m_store->data(a.offset), other.m_store->data(b.offset), n) != 0)
            return false;
    }
    return true;
}
