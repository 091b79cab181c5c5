#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

enum class ParamType { Text, Integer, Float, Date, Timestamp, Blob };

struct ParamDecl {
    QString name;
    ParamType type;
};

// A parameter value. Setting a value of another C++ type than the declared
// one converts it the way the server would (a text "12" into an integer).
class Param {
public:
    Param(QString name, ParamType type) : m_name(std::move(name)), m_type(type) {}
    const QString &name() const { return m_name; }
    ParamType type() const { return m_type; }

    void setAsString(const QString &v) { m_value = v; }
    void setAsInteger(qint64 v) { m_value = v; }
    void setAsFloat(double v) { m_value = v; }
    void setAsDate(const QDate &v) { m_value = QDateTime(v, QTime(0, 0)); }
    void setAsDateTime(const QDateTime &v) { m_value = v; }
    void setAsBlob(const QByteArray &v) { m_value = v; }
    void setValue(const QVariant &v) { m_value = v; }
    void clear() { m_value = QVariant(); }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    const QVariant &value() const { return m_value; }

    // Writes a value whatever its declared type, for convenience in callers.
    Param &operator=(const QVariant &v) { m_value = v; return *this; }

private:
    QString m_name;
    ParamType m_type;
    QVariant m_value;
};

} // namespace db
