#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

enum class FieldType { Text, Integer, Float, Timestamp, Date, Time, Blob, Boolean, Unknown };

// One column of the current row of a select.
class Field {
public:
    Field() = default;
    Field(QString name, FieldType type, int size) : m_name(std::move(name)), m_type(type), m_size(size) {}
    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    int size() const { return m_size; } // declared length of a text column, 0 otherwise

    bool isNull() const { return m_null; }
    QString asString() const;      // numbers in C-locale shortest form, null as ""
    qint32 asInteger() const;      // null as 0; a float is rounded; a non-number text throws
    double asFloat() const;        // null as 0
    QDateTime asDateTime() const;  // null as an invalid QDateTime
    QByteArray asBlob() const;     // raw bytes of a blob (or of a text)
    QVariant value() const { return m_null ? QVariant() : m_value; }

    void set(const QVariant &v) { m_value = v; m_null = false; }
    void setNull() { m_value = QVariant(); m_null = true; }

private:
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    int m_size = 0;
    QVariant m_value;
    bool m_null = true;
};

} // namespace db
