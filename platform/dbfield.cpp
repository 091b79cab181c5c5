/*
 * Converts a column value held in a QVariant into the type the caller asks for, choosing the
 * conversion by the column's FieldType. A null field gives a neutral value: an empty string, 0, an
 * invalid date-time or empty bytes. Text that does not read as a number, or a number that does not
 * fit in 32 bits, throws db::Error with a Hungarian message. Blob bytes and blob-bound text go
 * through the Latin-2 codec.
 */
#include "platform/dbfield.h"

#include "platform/clock.h"
#include "platform/dberror.h"
#include "platform/latin2.h"

#include <cmath>
#include <limits>

namespace db {

QString Field::asString() const
{
    if (m_null)
        return QString();
    switch (m_type) {
    case FieldType::Float:
        return QString::number(m_value.toDouble(), 'g', 15);
    case FieldType::Blob:
        return latin2::decode(m_value.toByteArray());
    case FieldType::Timestamp:
        return applocale::dateTimeText(m_value.toDateTime());
    case FieldType::Date:
        return applocale::locale().toString(m_value.toDate(), QLocale::ShortFormat);
    default:
        return m_value.toString();
    }
}

qint32 Field::asInteger() const
{
    if (m_null)
        return 0;
    // The value is widened to double first so one range check serves integers, rounded floats and
    // parsed text. For example, the text "3000000000" parses as a qint64 but fails the check
    // below.
    double v = 0;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Boolean:
        v = double(m_value.toLongLong());
        break;
    case FieldType::Float:
        // std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        v = std::round(m_value.toDouble());
        break;
    default: {
        bool ok = false;
        const qint64 i = m_value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("A(z) „%1” mező értéke nem egész szám: „%2”").arg(m_name, m_value.toString()));
        v = double(i);
    }
    }
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("A(z) „%1” mező értéke nem fér el egész számként.").arg(m_name));
    return qint32(v);
}

double Field::asFloat() const
{
    if (m_null)
        return 0;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Boolean:
        return m_value.toDouble();
    default: {
        bool ok = false;
        const double d = m_value.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("A(z) „%1” mező értéke nem szám: „%2”").arg(m_name, m_value.toString()));
        return d;
    }
    }
}

QDateTime Field::asDateTime() const
{
    if (m_null)
        return QDateTime();
    if (m_type == FieldType::Date)
        return QDateTime(m_value.toDate(), QTime(0, 0));
    if (m_type == FieldType::Time)
        return QDateTime(QDate(1899, 12, 30), m_value.toTime());
    return m_value.toDateTime();
}

QByteArray Field::asBlob() const
{
    if (m_null)
        return QByteArray();
    if (m_type == FieldType::Blob)
        return m_value.toByteArray();
    // Non-blob values go through asString first, so a date comes out as its locale text encoded in
    // Latin-2.
    return latin2::encodeLossy(asString());
}
} // namespace db
