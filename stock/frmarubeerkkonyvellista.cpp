/*
 * Keeps a read-only table model filled from a database statement. Load reads all remaining rows,
 * field names and titles into locals, then swaps them into the model between one reset pair, so a
 * view sees either the whole old copy or the whole new one. data hands views the text Text makes
 * for a cell, for the display role only, while Value gives the window's own logic a raw cell by
 * field name.
 */
#include "stock/frmarubeerkkonyvellista.h"

#include "core/torzselem.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <QDateTime>

// Read whole before the model changes: a read that fails leaves the rows shown.
void TAruBeerkezesLista::Load(db::Statement &query)
{
    QStringList fields = query.fieldNames();
    QStringList titles;
    for (const QString &field : fields)
        titles << query.fieldTitle(field);
    std::vector<std::vector<QVariant>> rows;
    for (; !query.eof(); query.next()) {
        std::vector<QVariant> row;
        row.reserve(fields.size());
        for (int c = 0; c < query.fieldCount(); ++c)
            row.push_back(query.field(c).value());
        rows.push_back(std::move(row));
    }
    beginResetModel();
    m_fields = std::move(fields);
    m_titles = std::move(titles);
    m_rows = std::move(rows);
    endResetModel();
}

int TAruBeerkezesLista::rowCount(const QModelIndex &parent) const
{
    // A flat table: for any valid parent (a child level) it reports no rows and no columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TAruBeerkezesLista::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TAruBeerkezesLista::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // Roles other than display get an invalid QVariant, so the view falls back to its defaults for
    // alignment, colour and the like.
    return Text(index.row(), index.column());
}

QVariant TAruBeerkezesLista::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant TAruBeerkezesLista::Value(int row, const QString &field) const
{
    // The name is upper-cased before the lookup, so a field is found only if the statement
    // reported its name in upper case; then Value(0, "raktkod") and Value(0, "RAKTKOD") read the
    // same cell.
    const int column = int(m_fields.indexOf(field.toUpper()));
    if (row < 0 || row >= int(m_rows.size()) || column < 0)
        return {};
    return m_rows[size_t(row)][size_t(column)];
}

QString TAruBeerkezesLista::Text(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= int(m_fields.size()))
        return {};
    const QVariant &value = m_rows[size_t(row)][size_t(column)];
    // Null database values show as empty cells, not as "0" or an empty date.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return applocale::dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return applocale::locale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStrLocale(value.toDouble());
    default:
        // Every other type shows as its string form with leading and trailing blanks removed, so
        // padding in a text field does not show.
        return value.toString().trimmed();
    }
}
