/*
 * Keeps search hits as a flat Qt table model filled from an open statement. The constructor gives
 * each column a slot in the store of its kind: a string grid for texts, one double vector per
 * number column and one packed-stamp vector per stamp column. start() matches the columns to
 * fields and reads the first block. A zero-interval timer then reads one block per idle turn of
 * the event loop, and fetchMore() reads the rest at once. Values are formatted only in cell(), and
 * the statement is dropped through finish() at its end or through abandon() on an error.
 */
#include "masterdata/torzstalalatok.h"

#include "core/torzselem.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <cmath>
#include <limits>

namespace {

// The lowest qint64 marks a null or invalid time stamp; cell() shows it as an empty text.
constexpr qint64 kNoStamp = std::numeric_limits<qint64>::min();
constexpr qint64 kMsecsPerDay = 86400000;

// A date and time as one number, exactly as read (no time zone applied).
qint64 packStamp(const QDateTime &dt)
{
    // Julian day 2460372 at 09:30:15, for example, packs to 2460372 * 86400000 + 34215000 =
    // 212576175015000.
    return dt.date().toJulianDay() * kMsecsPerDay + dt.time().msecsSinceStartOfDay();
}

QDateTime unpackStamp(qint64 v)
{
    // The day is rounded toward minus infinity so that the remainder stays in 0..86399999. For
    // example, v = -1 gives day -1 and 86399999 ms, the last millisecond of the day before; plain
    // division would give day 0 and a negative time.
    const qint64 day = v >= 0 ? v / kMsecsPerDay : -((-v + kMsecsPerDay - 1) / kMsecsPerDay);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(v - day * kMsecsPerDay)));
}

} // namespace

TTorzsTalalatok::TTorzsTalalatok(std::vector<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
    // Slots are counted within each kind: columns Text, Number, Text, Stamp get slots 0, 0, 1, 0.
    int numbers = 0, stamps = 0;
    for (const Column &c : m_columns) {
        switch (c.kind) {
        case Column::Text:
            m_slot.push_back(m_textColumns++);
            break;
        case Column::Number:
            m_slot.push_back(numbers++);
            break;
        case Column::Stamp:
            m_slot.push_back(stamps++);
            break;
        }
    }
    m_texts.setColCount(m_textColumns);
    m_numbers.resize(size_t(numbers));
    m_stamps.resize(size_t(stamps));
    m_more.setInterval(0);
    // Each timeout reads one kBlock. Nothing above the event loop could catch its error, so the
    // error goes to the handler, or is dropped when no handler is set. The timer keeps firing
    // until finish() stops it.
    connect(&m_more, &QTimer::timeout, this, [this] {
        try {
            readBlock(kBlock);
        } catch (const std::exception &e) {
            if (m_onError)
                m_onError(e);
        }
    });
}

TTorzsTalalatok::~TTorzsTalalatok()
{
    abandon();
}

void TTorzsTalalatok::clear()
{
    // finish() comes first, so that no later timeout appends rows to the emptied stores.
    finish();
    beginResetModel();
    m_texts = TStringGrid(m_textColumns, 0);
    // Swapping with an empty vector also frees the capacity the last search reserved.
    for (auto &v : m_numbers)
        std::vector<double>().swap(v);
    for (auto &v : m_stamps)
        std::vector<qint64>().swap(v);
    m_rows = 0;
    m_shown = false;
    endResetModel();
}

void TTorzsTalalatok::start(std::unique_ptr<db::Statement> statement)
{
    clear();
    // A second reset after clear() turns the columns on, so the header appears even when the
    // statement gives no rows.
    beginResetModel();
    m_shown = true;
    endResetModel();
    m_statement = std::move(statement);
    m_fieldIndex.clear();
    try {
        for (const Column &c : m_columns) {
            int index = -1;
            // Fields match without regard to case. The loop does not stop at a match, so of two
            // fields with the same name the later one is used.
            for (int f = 0; f < m_statement->fieldCount(); ++f)
                if (m_statement->field(f).name().compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
                    index = f;
            if (index < 0)
                m_statement->field(QString::fromLatin1(c.field));   // throws, naming the field
            m_fieldIndex.push_back(index);
        }
        readBlock(kFirstBlock);
    } catch (...) {
        // On any error the statement goes and the hits are empty again before the error reaches
        // the caller.
        abandon();
        clear();
        throw;
    }
    // A statement still held here has more rows, which the timer reads.
    if (m_statement)
        m_more.start();
}

void TTorzsTalalatok::fetchAll()
{
    // Each readBlock() either keeps the statement for more rows or drops it: through finish() at
    // the end, or through abandon() on an error, which then ends this loop by throwing.
    while (m_statement)
        readBlock(kBlock);
}

// Reads up to `rows` rows; the statement is closed at its end or on an error.
void TTorzsTalalatok::readBlock(int rows)
{
    if (!m_statement)
        return;
    db::Statement &q = *m_statement;
    // The rows are read first and shown in one step.
    const int first = m_rows;
    int read = 0;
    try {
        // The grid is grown for the whole block at once and cut back afterwards to the rows
        // actually read.
        m_texts.setRowCount(first + rows);
        for (auto &v : m_numbers)
            v.reserve(size_t(first + rows));
        for (auto &v : m_stamps)
            v.reserve(size_t(first + rows));
        for (; read < rows && !q.eof(); ++read, q.next()) {
            const int row = first + read;
            for (size_t c = 0; c < m_columns.size(); ++c) {
                const db::Field &f = q.field(m_fieldIndex[c]);
                const int slot = m_slot[c];
                switch (m_columns[c].kind) {
                case Column::Text:
                    // A null text leaves its grid cell unset.
                    if (!f.isNull())
                        m_texts.setCell(slot, row, f.asString());
                    break;
                case Column::Number:
                    // A null number is stored as NaN, which cell() shows as empty.
                    m_numbers[size_t(slot)].push_back(f.isNull() ? std::nan("") : f.asFloat());
                    break;
                case Column::Stamp: {
                    const QDateTime dt = f.isNull() ? QDateTime() : f.asDateTime();
                    m_stamps[size_t(slot)].push_back(dt.isValid() ? packStamp(dt) : kNoStamp);
                    break;
                }
                }
            }
        }
    } catch (...) {
        // What was read completely stays.
        for (auto &v : m_numbers)
            v.resize(size_t(first + read));
        // A row broken off midway is dropped from every store. With first 500 and an error in the
        // third row, read is 2 and every store is cut to 502 rows.
        for (auto &v : m_stamps)
            v.resize(size_t(first + read));
        m_texts.setRowCount(first + read);
        if (read > 0) {
            beginInsertRows(QModelIndex(), first, first + read - 1);
            m_rows = first + read;
            endInsertRows();
        }
        abandon();
        throw;
    }
    m_texts.setRowCount(first + read);
    // This is read before finish() closes the statement. finish() runs before the rows are
    // announced, so a view reacting to them already finds complete() true and canFetchMore()
    // false.
    const bool atEnd = q.eof();
    if (atEnd)
        finish();
    if (read > 0) {
        // One insertion announces the whole block; m_rows changes between begin and end, as the
        // model protocol requires.
        beginInsertRows(QModelIndex(), first, first + read - 1);
        m_rows = first + read;
        endInsertRows();
    }
}

void TTorzsTalalatok::finish()
{
    m_more.stop();
    if (!m_statement)
        return;
    // The statement is moved out before closing, so it is gone even when close() throws.
    std::unique_ptr<db::Statement> q = std::move(m_statement);
    q->close();
}

// After an error: the statement goes, and a failure of its close (the
// connection it read on may be gone) never takes the place of that error.
void TTorzsTalalatok::abandon() noexcept
{
    try {
        finish();
    } catch (...) {
    }
    m_statement.reset();
}

QString TTorzsTalalatok::cell(int row, int col) const
{
    // Any cell outside the rows read or outside the columns gives an empty text.
    if (row < 0 || row >= m_rows || col < 0 || col >= int(m_columns.size()))
        return QString();
    const int slot = m_slot[size_t(col)];
    switch (m_columns[size_t(col)].kind) {
    case Column::Number: {
        const double v = m_numbers[size_t(slot)][size_t(row)];
        return std::isnan(v) ? QString() : FloatToStrLocale(v);
    }
    case Column::Stamp: {
        const qint64 v = m_stamps[size_t(slot)][size_t(row)];
        return v == kNoStamp ? QString() : applocale::dateTimeText(unpackStamp(v));
    }
    default:
        return m_texts.cell(slot, row);
    }
}

int TTorzsTalalatok::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TTorzsTalalatok::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_shown ? 0 : int(m_columns.size());
}

QVariant TTorzsTalalatok::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return cell(index.row(), index.column());
}

QVariant TTorzsTalalatok::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < int(m_columns.size()) ? QVariant(m_columns[size_t(section)].title) : QVariant();
    // Vertical headers number the rows from 1.
    return section + 1;
}

bool TTorzsTalalatok::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_statement != nullptr;
}

// The view asks for more when it is scrolled to the end (or its last row is in
// sight): the rest is read at once.
void TTorzsTalalatok::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    // Views call fetchMore() with no way to take an error, so the error goes to the handler; the
    // rows read before it stay.
    try {
        fetchAll();
    } catch (const std::exception &e) {
        if (m_onError)
            m_onError(e);
    }
}
