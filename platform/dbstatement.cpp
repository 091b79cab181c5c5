/*
 * Runs SQL statements through the Firebird client API. A Statement turns named parameters into
 * positional ones, prepares the text once per attachment, binds parameter values into the input
 * descriptor, executes, and decodes output rows into Field values. Prepared handles are tagged
 * with the connection's generation, so a statement notices a reconnect and prepares again. A run
 * joins the connection's running transaction or starts its own; success commits an own transaction
 * and failure rolls it back. open/next/close read rows through a cursor, or one row from execute2,
 * while execute and executeUncounted run a statement for its effect.
 */
#include "platform/dbstatement.h"

#include "platform/dbconnectionimpl.h"
#include "platform/dbnamedparams.h"
#include "platform/dbstatus.h"
#include "platform/latin2.h"
#include "platform/singleprecision.h"

#include <QScopedValueRollback>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace db {

using namespace status;

namespace {

// Modified Julian day of 17 November 1858, Firebird's day zero.
constexpr qint64 kFirebirdEpochJd = 2400001;

ISC_TIMESTAMP toIscTimestamp(const QDateTime &dt)
{
    ISC_TIMESTAMP ts;
    // Days are counted from Firebird's day zero; for example, 18 November 1858 becomes day 1.
    ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - kFirebirdEpochJd);
    const QTime t = dt.time();
    // ISC_TIME counts tenths of a millisecond: 12:00:00 is 43200000 ms and is stored as 432000000.
    ts.timestamp_time = ISC_TIME((qint64(t.msecsSinceStartOfDay())) * 10);
    return ts;
}

QDate fromIscDate(ISC_DATE d)
{
    return QDate::fromJulianDay(qint64(d) + kFirebirdEpochJd);
}

QTime fromIscTime(ISC_TIME t)
{
    // Integer division drops the tenths of a millisecond that QTime cannot hold.
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}


struct SqldaDeleter {
    // The descriptor comes from calloc, so it must be released with free and not delete.
    void operator()(XSQLDA *p) const { std::free(p); }
};
using SqldaPtr = std::unique_ptr<XSQLDA, SqldaDeleter>;

SqldaPtr makeSqlda(int n)
{
    // At least one XSQLVAR is allocated so the descriptor can be handed to prepare even for zero
    // columns. calloc zeroes every member the caller does not set.
    const int count = n < 1 ? 1 : n;
    auto *p = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(count)));
    p->version = SQLDA_VERSION1;
    p->sqln = short(count);
    return SqldaPtr(p);
}

struct VarBuffer {
    QByteArray data;
    short ind = 0;
};

FieldType fieldTypeOf(const XSQLVAR &v)
{
    // The low bit of sqltype is the nullable flag, so it is masked off before the type is
    // compared.
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING:
        return FieldType::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // A scaled integer such as NUMERIC(9,2) has sqlscale -2 and is read as Float.
        return v.sqlscale < 0 ? FieldType::Float : FieldType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_TIMESTAMP:
        return FieldType::Timestamp;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_BLOB:
        return FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

ParamType paramTypeOf(const XSQLVAR &v)
{
    switch (fieldTypeOf(v)) {
    case FieldType::Integer:
    case FieldType::Boolean:
        return ParamType::Integer;
    case FieldType::Float:
        return ParamType::Float;
    case FieldType::Timestamp:
    case FieldType::Date:
        // Date parameters are bound as timestamps; bindParams treats both the same way.
        return ParamType::Timestamp;
    case FieldType::Blob:
        return ParamType::Blob;
    default:
        return ParamType::Text;
    }
}

// Parameter and field names are SQL identifiers: compare them without regard
// to case, quickly, since every parameter set and field read looks one up.
bool sameName(const QString &a, const QString &b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = pa[i].unicode(), y = pb[i].unicode();
        if (x == y)
            continue;
        // Only ASCII letters are folded here, by subtracting 32 (for example, 'a' becomes 'A').
        if (x >= 'a' && x <= 'z')
            x = char16_t(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char16_t(y - 32);
        // At the first non-ASCII mismatch, the rest of both strings goes to Qt's Unicode
        // case-insensitive comparison.
        if (x != y && (x > 127 || y > 127))
            return QStringView(pa + i, n - i).compare(QStringView(pb + i, n - i), Qt::CaseInsensitive) == 0;
        if (x != y)
            return false;
    }
    return true;
}

bool isTextVar(const XSQLVAR &v)
{
    const int t = v.sqltype & ~1;
    return t == SQL_TEXT || t == SQL_VARYING;
}

} // namespace

struct Statement::Impl {
    // The handle is 0 while the statement is not prepared. blobIds, inBuf and outBuf own the
    // memory that the descriptors' sqldata pointers aim at, so they must outlive each execute and
    // fetch.
    isc_stmt_handle handle = 0;
    quint64 generation = 0;
    // Holds the isc_info_sql_stmt_* code read at prepare; hasCursor decides by it.
    int type = 0;
    SqldaPtr in;
    SqldaPtr out;
    std::vector<VarBuffer> inBuf;
    std::vector<VarBuffer> outBuf;
    std::vector<ISC_QUAD> blobIds;
    struct Described {
        short type;
        short length;
    };
    std::vector<Described> described; // input types as the server described them
    isc_tr_handle ownTr = 0;
    isc_tr_handle *tr = nullptr;   // the transaction the current run uses
    bool cursorOpen = false;
    bool singleton = false;        // INSERT ... RETURNING / EXECUTE PROCEDURE: one row from execute2
    bool singletonRead = false;
};

Statement::Statement(Connection &connection, QString sql, std::vector<ParamDecl> decls)
    : m_connection(connection), m_sql(std::move(sql)), m_decls(std::move(decls)), m_impl(std::make_unique<Impl>())
{
    // Each distinct name gets one Param and each occurrence one position. For example, ":A + :B +
    // :a" gives names A, B, A, so the params are A and B and the positions are 0, 1, 0.
    const ParsedSql parsed = parseNamedParams(m_sql);
    for (const QString &name : parsed.names) {
        int index = -1;
        for (int i = 0; i < int(m_params.size()); ++i)
            if (m_params[i].name() == name)
                index = i;
        if (index < 0) {
            ParamType type = ParamType::Text;
            bool declared = false;
            for (const auto &d : m_decls)
                if (sameName(d.name, name)) {
                    type = d.type;
                    declared = true;
                }
            m_params.emplace_back(name, type);
            if (!declared)
                m_params.back().setValue(QVariant()); // type settled at prepare
            index = int(m_params.size()) - 1;
        }
        m_positions.push_back(index);
    }
}

Statement::~Statement()
{
    auto &ci = m_connection.impl();
    // Handles are freed only when they belong to the current live attachment; handles of an
    // earlier attachment went with it.
    if (m_impl->handle && ci.db && m_impl->generation == ci.generation) {
        ISC_STATUS_ARRAY status;
        if (m_impl->cursorOpen)
            isc_dsql_free_statement(status, &m_impl->handle, DSQL_close);
        isc_dsql_free_statement(status, &m_impl->handle, DSQL_drop);
    }
    if (m_impl->ownTr && ci.db && m_impl->generation == ci.generation)
        ci.rollbackTr(m_impl->ownTr);
}

void Statement::prepare()
{
    ensurePrepared();
}

void Statement::ensurePrepared()
{
    auto &ci = m_connection.impl();
    ci.ensureAttached();
    // A handle prepared on this same attachment is reused.
    if (m_impl->handle && m_impl->generation == ci.generation)
        return;
    // Any handle of an earlier attachment is gone with it.
    m_impl->handle = 0;
    m_impl->cursorOpen = false;
    m_impl->ownTr = 0;

    // Parses again to get the '?' text; the parameter names and positions are already fixed by the
    // constructor.
    const ParsedSql parsed = parseNamedParams(m_sql);
    const auto text = latin2::encode(parsed.sql);
    if (!text)
        throw Error(QStringLiteral("Az SQL-szöveg nem írható le ISO-8859-2 karakterekkel."));

    ISC_STATUS_ARRAY status;
    isc_stmt_handle h = 0;
    isc_dsql_allocate_statement(status, &ci.db, &h);
    ci.check(status);

    // Prepare needs a transaction. When none is running, a short one of its own is started and
    // ended right after the prepare.
    isc_tr_handle tr = ci.running();
    const bool own = !tr;
    if (own)
        ci.startTr(tr);
    // A one-slot output descriptor is enough to learn the real column count. prepare writes that
    // count into sqld, and a larger count triggers a second describe below.
    auto out = makeSqlda(1);
    isc_dsql_prepare(status, &tr, &h, 0, text->constData(), ushort(ci.params.dialect), out.get());
    if (failed(status)) {
        ISC_STATUS_ARRAY s2;
        isc_dsql_free_statement(s2, &h, DSQL_drop);
        if (own)
            ci.rollbackTr(tr);
        ci.fail(status);
    }
    if (own)
        ci.commitTr(tr, false);

    // Drops the half-prepared handle before reporting, so a failed describe leaves no server
    // statement behind.
    auto fail = [&](const ISC_STATUS *st) {
        ISC_STATUS_ARRAY s2;
        isc_dsql_free_statement(s2, &h, DSQL_drop);
        ci.fail(st);
    };

    // Statement type
    {
        const char items[] = {isc_info_sql_stmt_type};
        char buf[16];
        isc_dsql_sql_info(status, &h, sizeof items, items, sizeof buf, buf);
        if (failed(status))
            fail(status);
        m_impl->type = 0;
        // The info reply is the item byte, a 2-byte little-endian length, then the value of that
        // length.
        if (buf[0] == isc_info_sql_stmt_type) {
            const short len = short(isc_vax_integer(buf + 1, 2));
            m_impl->type = int(isc_vax_integer(buf + 3, len));
        }
    }

    // Output
    if (out->sqld > out->sqln) {
        // Reallocated with room for every column, then described again into the new descriptor.
        out = makeSqlda(out->sqld);
        isc_dsql_describe(status, &h, 1, out.get());
        if (failed(status))
            fail(status);
    }
    const int nOut = out->sqld;
    m_impl->outBuf.assign(nOut, VarBuffer());
    m_fields.clear();
    for (int i = 0; i < nOut; ++i) {
        XSQLVAR &v = out->sqlvar[i];
        const int t = v.sqltype & ~1;
        // A VARYING value is preceded by a 2-byte length, so its buffer needs two more bytes.
        // Every buffer gets at least 1 byte.
        int size = v.sqllen;
        if (t == SQL_VARYING)
            size += 2;
        m_impl->outBuf[i].data.resize(size < 1 ? 1 : size);
        v.sqldata = m_impl->outBuf[i].data.data();
        v.sqlind = &m_impl->outBuf[i].ind;
        // Every column is forced nullable so it gets an indicator, and fetchRow can test *sqlind
        // for all of them alike.
        v.sqltype = short(t | 1);
        const QString name = latin2::decode(v.aliasname, v.aliasname_length).toUpper();
        m_fields.emplace_back(name, fieldTypeOf(v), isTextVar(v) ? int(v.sqllen) : 0);
    }

    // Input
    const int nIn = int(m_positions.size());
    // Sized by placeholder occurrences, not by distinct parameters, because each '?' needs its own
    // XSQLVAR.
    auto in = makeSqlda(nIn);
    if (nIn > 0) {
        isc_dsql_describe_bind(status, &h, 1, in.get());
        if (failed(status))
            fail(status);
        // Binding walks m_positions and the server's input variables in step, so the counts must
        // agree.
        if (in->sqld != nIn) {
            ISC_STATUS_ARRAY s2;
            isc_dsql_free_statement(s2, &h, DSQL_drop);
            throw Error(QStringLiteral("A paraméterek száma nem egyezik: %1").arg(m_sql));
        }
    }
    // Set even when nIn is 0, so execute sees no inputs.
    in->sqld = short(nIn);
    // Parameters without a declared type take the server's.
    for (int i = 0; i < nIn; ++i) {
        Param &p = m_params[m_positions[i]];
        bool declared = false;
        for (const auto &d : m_decls)
            if (sameName(d.name, p.name()))
                declared = true;
        // An undeclared parameter takes the type the server described and keeps any value already
        // set. When a name occurs twice, its last occurrence decides the type.
        if (!declared) {
            const QVariant keep = p.value();
            p = Param(p.name(), paramTypeOf(in->sqlvar[i]));
            p.setValue(keep);
        }
    }
    m_impl->inBuf.assign(nIn, VarBuffer());
    m_impl->blobIds.assign(nIn, ISC_QUAD{});
    m_impl->described.clear();
    // The server's types and lengths are kept because bindParams overwrites sqltype and sqllen on
    // each run. The described length also caps text values.
    for (int i = 0; i < nIn; ++i)
        m_impl->described.push_back({short(in->sqlvar[i].sqltype & ~1), in->sqlvar[i].sqllen});

    // The prepared state is stored only after every step succeeded, so a failure leaves the handle
    // at 0 and the next call prepares again.
    m_impl->handle = h;
    m_impl->generation = ci.generation;
    m_impl->in = std::move(in);
    m_impl->out = std::move(out);
}

Param &Statement::param(const QString &name)
{
    // Lookup ignores case; an unknown name throws, while hasParam just answers false.
    for (auto &p : m_params)
        if (sameName(p.name(), name))
            return p;
    throw Error(QStringLiteral("Ismeretlen paraméter: %1").arg(name));
}

bool Statement::hasParam(const QString &name) const
{
    for (const auto &p : m_params)
        if (sameName(p.name(), name))
            return true;
    return false;
}

void Statement::clearParams()
{
    // Cleared parameters bind as SQL NULL on the next run.
    for (auto &p : m_params)
        p.clear();
}

namespace {

QByteArray textOf(const Param &p)
{
    const QVariant &v = p.value();
    // Byte arrays pass unchanged. A double is written with 15 significant digits, so 0.1 becomes
    // "0.1". Other values use QVariant's string form.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    QString s;
    if (v.typeId() == QMetaType::Double)
        s = QString::number(v.toDouble(), 'g', 15);
    else
        s = v.toString();
    const auto bytes = latin2::encode(s);
    if (!bytes) {
        // The message names the first character Latin-2 cannot hold.
        const QChar bad = latin2::firstUnencodable(s).value_or(QChar());
        throw Error(QStringLiteral("A(z) „%1” mező olyan karaktert tartalmaz, amely nem tárolható: „%2”.")
                        .arg(p.name(), QString(bad)));
    }
    return *bytes;
}

qint32 integerOf(const Param &p)
{
    const QVariant &v = p.value();
    bool ok = false;
    qint64 i = 0;
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The range check comes before llround, so NaN, infinities and doubles beyond 32 bits
        // throw instead of overflowing. llround rounds halves away from zero, so 2.5 gives 3.
        if (!std::isfinite(d) || d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
            throw Error(QStringLiteral("A(z) „%1” mező értéke nem fér el egész számként: %2").arg(p.name()).arg(d));
        return qint32(std::llround(d));
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString:
        // Text is trimmed, so " 42 " is accepted but "4.2" is not.
        i = v.toString().trimmed().toLongLong(&ok);
        break;
    default:
        i = v.toLongLong(&ok);
    }
    if (!ok)
        throw Error(QStringLiteral("A(z) „%1” mező értéke nem egész szám: „%2”").arg(p.name(), v.toString()));
    if (i < std::numeric_limits<qint32>::min() || i > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("A(z) „%1” mező értéke nem fér el egész számként: %2").arg(p.name()).arg(i));
    return qint32(i);
}

double floatOf(const Param &p)
{
    const QVariant &v = p.value();
    bool ok = false;
    // Text is trimmed before parsing; other variants use QVariant's own conversion, and a failure
    // throws.
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("A(z) „%1” mező értéke nem szám: „%2”").arg(p.name(), v.toString()));
    return d;
}

QDateTime dateTimeOf(const Param &p)
{
    const QVariant &v = p.value();
    QDateTime dt;
    // A QDate becomes midnight of that day. A value that yields no valid date-time throws.
    if (v.typeId() == QMetaType::QDate)
        dt = QDateTime(v.toDate(), QTime(0, 0));
    else
        dt = v.toDateTime();
    if (!dt.isValid())
        throw Error(QStringLiteral("A(z) „%1” mező értéke nem dátum: „%2”").arg(p.name(), v.toString()));
    return dt;
}

} // namespace

void Statement::bindParams()
{
    auto &ci = m_connection.impl();
    XSQLDA *in = m_impl->in.get();
    for (int i = 0; i < int(m_positions.size()); ++i) {
        const Param &p = m_params[m_positions[i]];
        XSQLVAR &v = in->sqlvar[i];
        VarBuffer &buf = m_impl->inBuf[i];
        const auto described = m_impl->described[i];
        const bool describedText = described.type == SQL_TEXT || described.type == SQL_VARYING;
        v.sqlind = &buf.ind;
        // A null keeps the server's described type and length with indicator -1, so the server
        // receives a NULL of the parameter's own type.
        if (p.isNull()) {
            buf.ind = -1;
            v.sqltype = short(described.type | 1);
            v.sqllen = described.length;
            buf.data.resize(16 + described.length + 2);
            v.sqldata = buf.data.data();
            continue;
        }
        buf.ind = 0;
        // A value of fixed size, copied into the parameter's own buffer (nullable type).
        const auto bindFixed = [&buf, &v](const auto &value, short sqlType) {
            buf.data = QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
            v.sqltype = short(sqlType + 1);
            v.sqlscale = 0;
            v.sqlsubtype = 0;
            v.sqllen = short(sizeof value);
            v.sqldata = buf.data.data();
        };
        switch (p.type()) {
        case ParamType::Text: {
            const QByteArray bytes = textOf(p);
            // Text longer than the described length is rejected before the run. For example,
            // "Hello world!" (12 characters) for a VARCHAR(10) throws with 12 and 10 in the
            // message.
            if (describedText && bytes.size() > described.length) {
                const auto chars = p.value().typeId() == QMetaType::QByteArray ? bytes.size()
                                                                                : p.value().toString().size();
                throw Error(QStringLiteral("A(z) „%1” mező értéke túl hosszú: %2 karakter, legfeljebb %3 lehet.")
                                .arg(p.name())
                                .arg(chars)
                                .arg(described.length));
            }
            buf.data = bytes;
            if (buf.data.isEmpty())
                buf.data.reserve(1);
            // The text is sent as a CHAR of its own byte length, and the server converts it to the
            // column's type.
            v.sqltype = SQL_TEXT + 1;
            v.sqlsubtype = 0;
            v.sqlscale = 0;
            v.sqllen = short(bytes.size());
            v.sqldata = buf.data.data();
            break;
        }
        case ParamType::Integer:
            bindFixed(integerOf(p), SQL_LONG);
            break;
        case ParamType::Float:
            bindFixed(floatOf(p), SQL_DOUBLE);
            break;
        case ParamType::Date:
        case ParamType::Timestamp:
            bindFixed(toIscTimestamp(dateTimeOf(p)), SQL_TIMESTAMP);
            break;
        case ParamType::Blob: {
            const QByteArray bytes = textOf(p);
            ISC_STATUS_ARRAY status;
            isc_blob_handle bh = 0;
            ISC_QUAD &id = m_impl->blobIds[i];
            id = ISC_QUAD{};
            // The blob is created in the run's transaction (m_impl->tr), which is why beginRun
            // starts the transaction before binding.
            isc_create_blob2(status, &ci.db, m_impl->tr, &bh, &id, 0, nullptr);
            ci.check(status);
            // Written in segments of at most 32768 bytes: 70000 bytes go as 32768, 32768 and 4464.
            constexpr int kSegment = 32768;
            for (qsizetype off = 0; off < bytes.size(); off += kSegment) {
                const int len = int(qMin<qsizetype>(kSegment, bytes.size() - off));
                isc_put_segment(status, &bh, ushort(len), bytes.constData() + off);
                if (failed(status)) {
                    ISC_STATUS_ARRAY s2;
                    // The half-written blob is cancelled before the status is reported.
                    isc_cancel_blob(s2, &bh);
                    ci.fail(status);
                }
            }
            isc_close_blob(status, &bh);
            ci.check(status);
            v.sqltype = SQL_BLOB + 1;
            v.sqlsubtype = 0;
            v.sqllen = sizeof(ISC_QUAD);
            // sqldata points at blobIds[i], which lives in Impl and so survives until execute.
            v.sqldata = reinterpret_cast<ISC_SCHAR *>(&id);
            break;
        }
        }
    }
}

void Statement::fetchRow()
{
    auto &ci = m_connection.impl();
    XSQLDA *out = m_impl->out.get();
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR &v = out->sqlvar[i];
        Field &f = m_fields[i];
        // A negative indicator means SQL NULL.
        if (*v.sqlind < 0) {
            f.setNull();
            continue;
        }
        const char *d = v.sqldata;
        switch (v.sqltype & ~1) {
        case SQL_TEXT:
            f.set(latin2::decode(d, v.sqllen));
            break;
        case SQL_VARYING: {
            short len;
            // A VARYING value starts with its 2-byte length, followed by that many bytes.
            std::memcpy(&len, d, 2);
            f.set(latin2::decode(d + 2, len));
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 value = 0;
            const int t = v.sqltype & ~1;
            if (t == SQL_SHORT) {
                short s;
                std::memcpy(&s, d, 2);
                value = s;
            } else if (t == SQL_LONG) {
                qint32 l;
                std::memcpy(&l, d, 4);
                value = l;
            } else {
                std::memcpy(&value, d, 8);
            }
            // A negative scale divides by a power of ten: 12345 with scale -2 becomes 123.45. A
            // positive scale multiplies instead.
            if (v.sqlscale < 0)
                f.set(double(value) / std::pow(10.0, -v.sqlscale));
            else
                f.set(value * qint64(std::pow(10.0, v.sqlscale)));
            break;
        }
        case SQL_FLOAT: {
            float value;
            std::memcpy(&value, d, 4);
            f.set(DecimalOfSingle(value));
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double value;
            std::memcpy(&value, d, 8);
            f.set(value);
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, d, sizeof ts);
            f.set(QDateTime(fromIscDate(ts.timestamp_date), fromIscTime(ts.timestamp_time)));
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE date;
            std::memcpy(&date, d, sizeof date);
            f.set(fromIscDate(date));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME time;
            std::memcpy(&time, d, sizeof time);
            f.set(fromIscTime(time));
            break;
        }
        case SQL_BOOLEAN:
            // Any non-zero byte reads as true and is stored as the integer 1.
            f.set(qint64(static_cast<unsigned char>(d[0]) ? 1 : 0));
            break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, d, sizeof id);
            ISC_STATUS_ARRAY status;
            isc_blob_handle bh = 0;
            // The blob is read in the run's transaction through a 32768-byte segment buffer.
            isc_open_blob2(status, &ci.db, m_impl->tr, &bh, &id, 0, nullptr);
            ci.check(status);
            QByteArray bytes;
            char segment[32768];
            for (;;) {
                unsigned short got = 0;
                const ISC_STATUS rc = isc_get_segment(status, &bh, &got, sizeof segment, segment);
                // isc_segment means the buffer took only part of a segment and more follows, so
                // the bytes are appended and reading continues.
                if (rc == 0 || rc == isc_segment) {
                    bytes.append(segment, got);
                    continue;
                }
                if (rc == isc_segstr_eof)
                    break;
                ISC_STATUS_ARRAY s2;
                isc_close_blob(s2, &bh);
                ci.fail(status);
            }
            isc_close_blob(status, &bh);
            f.set(bytes);
            break;
        }
        default:
            // Column types this code does not decode read as null.
            f.setNull();
        }
    }
}

void Statement::finishAutoTransaction(bool success)
{
    // Only a transaction this statement started is ended. The flag is cleared first, so a throwing
    // commit does not lead to a second end.
    if (!m_ownTransaction)
        return;
    m_ownTransaction = false;
    auto &ci = m_connection.impl();
    m_impl->tr = nullptr;
    if (!success) {
        ci.rollbackTr(m_impl->ownTr);
        return;
    }
    try {
        ci.commitTr(m_impl->ownTr, !hasCursor());   // a select wrote nothing
    } catch (...) {
        ci.rollbackTr(m_impl->ownTr);   // frees the handle for the next run
        throw;
    }
}

bool Statement::hasCursor() const
{
    return m_impl->type == isc_info_sql_stmt_select || m_impl->type == isc_info_sql_stmt_select_for_upd;
}

// Prepares when needed, joins the explicit transaction or starts one of its
// own, and binds the parameters (creating their blobs in that transaction).
void Statement::beginRun()
{
    ensurePrepared();
    auto &ci = m_connection.impl();
    m_rowsAffected = 0;
    // Each beginRun counts as one run, including runs that then fail.
    ++m_runCount;
    // A reference to the connection's own handle, so a joined run uses the live explicit
    // transaction.
    isc_tr_handle &running = ci.running();
    m_ownTransaction = !running;
    if (m_ownTransaction) {
        ci.startTr(m_impl->ownTr);
        m_impl->tr = &m_impl->ownTr;
    } else {
        m_impl->tr = &running;
    }
    try {
        bindParams();
    } catch (...) {
        // A binding failure, such as text that is too long, rolls back the transaction this run
        // started.
        finishAutoTransaction(false);
        throw;
    }
}

void Statement::open()
{
    // Reopening closes the previous run first, which also ends its own transaction.
    if (m_open)
        close();
    m_rowNo = 0;
    ensurePrepared();
    auto &ci = m_connection.impl();
    // ownWrite is raised for the length of open when the statement is not a select, and
    // QScopedValueRollback restores it on return or throw.
    const QScopedValueRollback writing(ci.ownWrite, ci.ownWrite || !hasCursor());
    beginRun();
    try {
        ISC_STATUS_ARRAY status;
        if (hasCursor()) {
            isc_dsql_execute(status, m_impl->tr, &m_impl->handle, 1, m_impl->in.get());
            ci.check(status);
            m_impl->cursorOpen = true;
            m_impl->singleton = false;
        } else {
            // Statements without a cursor return at most one row, written into the output buffers
            // by execute2; next decodes it later.
            isc_dsql_execute2(status, m_impl->tr, &m_impl->handle, 1, m_impl->in.get(),
                              m_impl->out->sqld > 0 ? m_impl->out.get() : nullptr);
            ci.check(status);
            m_impl->singleton = true;
            m_impl->singletonRead = false;
        }
        m_open = true;
        m_eof = false;
        // The first row is fetched at once, so m_rowNo is 1 after opening a non-empty result and 0
        // after an empty one.
        next();
        m_rowNo = m_eof ? 0 : 1;
    } catch (...) {
        // On failure the cursor is closed, the statement is marked closed, and an own transaction
        // is rolled back.
        if (m_impl->cursorOpen) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &m_impl->handle, DSQL_close);
            m_impl->cursorOpen = false;
        }
        m_open = false;
        m_eof = true;
        finishAutoTransaction(false);
        throw;
    }
}

void Statement::next()
{
    if (!m_open || m_eof)
        return;
    auto &ci = m_connection.impl();
    // A changed generation means the connection reattached. The old cursor and transaction are
    // gone, so the state is reset without server calls, and the Error carries connectionLost.
    if (m_impl->generation != ci.generation) {
        // The connection went while the cursor was open.
        m_impl->cursorOpen = false;
        m_open = false;
        m_eof = true;
        m_ownTransaction = false;
        m_impl->ownTr = 0;
        m_impl->tr = nullptr;
        throw Error(ci.lostText(), 0, 0, true);
    }
    if (m_impl->singleton) {
        // A singleton yields its one row on the first call and end of data on the second. Without
        // output columns it is at end of data at once.
        if (m_impl->singletonRead || m_impl->out->sqld == 0) {
            m_eof = true;
            return;
        }
        m_impl->singletonRead = true;
        fetchRow();
        return;
    }
    // The connection's stop request is checked before each fetch, so a long read can be broken off
    // between rows.
    if (ci.workStop.stopped())
        throwStopped();
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &m_impl->handle, 1, m_impl->out.get());
    // Status 100 from isc_dsql_fetch means the cursor has no more rows.
    if (rc == 100) {
        m_eof = true;
        return;
    }
    ci.check(status);
    fetchRow();
    ++m_rowNo;
}

void Statement::close()
{
    if (!m_open)
        return;
    const bool sameAttachment = m_impl->generation == m_connection.impl().generation;
    if (m_impl->cursorOpen) {
        ISC_STATUS_ARRAY status;
        // A cursor already closed by the end of its transaction is not an error here.
        if (sameAttachment)
            isc_dsql_free_statement(status, &m_impl->handle, DSQL_close);
        m_impl->cursorOpen = false;
    }
    m_open = false;
    m_eof = true;
    if (!sameAttachment) {
        // The attachment went while the statement was open: its transaction
        // went with it, and nothing is sent over the dead one (its handle
        // would only earn an error that hides the lost connection).
        m_ownTransaction = false;
        m_impl->ownTr = 0;
        m_impl->tr = nullptr;
        return;
    }
    // An own transaction of a select is committed only here, so it stays open for as long as the
    // caller reads rows.
    finishAutoTransaction(true);
}

int Statement::execute()
{
    run(true);
    // Returns the insert, update and delete count read after the run.
    return m_rowsAffected;
}

void Statement::executeUncounted()
{
    // Skips the info request that counts affected rows.
    run(false);
}

void Statement::run(bool countRows)
{
    if (m_open)
        close();
    auto &ci = m_connection.impl();
    // ownWrite stays raised for the whole run, even for a select, and is restored on return or
    // throw.
    const QScopedValueRollback writing(ci.ownWrite, true);
    beginRun();
    try {
        ISC_STATUS_ARRAY status;
        if (hasCursor()) {
            // A select run for its effect (a row lock): fetch its rows and close it.
            isc_dsql_execute(status, m_impl->tr, &m_impl->handle, 1, m_impl->in.get());
            ci.check(status);
            for (;;) {
                const ISC_STATUS rc = isc_dsql_fetch(status, &m_impl->handle, 1, m_impl->out.get());
                if (rc == 100)
                    break;
                if (failed(status)) {
                    ISC_STATUS_ARRAY s2;
                    isc_dsql_free_statement(s2, &m_impl->handle, DSQL_close);
                    ci.fail(status);
                }
                fetchRow();
                // For a select, the count is the number of fetched rows. For example, a SELECT ...
                // FOR UPDATE that locks 3 rows returns 3.
                ++m_rowsAffected;
            }
            isc_dsql_free_statement(status, &m_impl->handle, DSQL_close);
        } else {
            const bool returning = m_impl->out->sqld > 0;
            isc_dsql_execute2(status, m_impl->tr, &m_impl->handle, 1, m_impl->in.get(),
                              returning ? m_impl->out.get() : nullptr);
            ci.check(status);
            // A RETURNING row is decoded into the fields so the caller can read it after execute.
            if (returning)
                fetchRow();
            if (countRows)
                readRowsAffected();
        }
    } catch (...) {
        finishAutoTransaction(false);
        throw;
    }
    finishAutoTransaction(true);
}

// The insert, update and delete counts of the statement's last run (the
// caller's error handling ends its own transaction).
void Statement::readRowsAffected()
{
    ISC_STATUS_ARRAY status;
    const char items[] = {isc_info_sql_records};
    char buf[64];
    isc_dsql_sql_info(status, &m_impl->handle, sizeof items, items, sizeof buf, buf);
    m_connection.impl().check(status);
    if (buf[0] != isc_info_sql_records)
        return;
    // The reply is the item byte and a 2-byte total length, then sub-items, each a code, a 2-byte
    // length and the value. The first 3 bytes are skipped.
    const char *p = buf + 3;
    while (*p != isc_info_end && p < buf + sizeof buf) {
        const char item = *p++;
        const short len = short(isc_vax_integer(p, 2));
        p += 2;
        const ISC_LONG count = isc_vax_integer(p, len);
        p += len;
        // Select counts are left out. An UPDATE of 5 rows adds 5 here.
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
            item == isc_info_req_delete_count)
            m_rowsAffected += int(count);
    }
}

const Field &Statement::field(int index) const
{
    // An index outside the fields throws instead of returning a reference.
    if (index < 0 || index >= int(m_fields.size()))
        throw Error(QStringLiteral("Ismeretlen mező: %1").arg(index));
    return m_fields[index];
}

const Field *Statement::findField(const QString &name) const
{
    for (const auto &f : m_fields)
        if (sameName(f.name(), name))
            return &f;
    // Unlike field(name), returns null for an unknown name instead of throwing.
    return nullptr;
}

const Field &Statement::field(const QString &name) const
{
    if (const Field *f = findField(name))
        return *f;
    throw Error(QStringLiteral("Ismeretlen mező: %1").arg(name));
}

QStringList Statement::fieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f.name();
    return names;
}

void Statement::setFieldTitle(const QString &field, const QString &title)
{
    // Names compare without regard to case, so setting a title for "name" replaces one stored for
    // "NAME".
    for (auto &[f, t] : m_titles)
        if (sameName(f, field)) {
            t = title;
            return;
        }
    // New keys are stored in upper case, like the field names taken from the server.
    m_titles.emplace_back(field.toUpper(), title);
}

QString Statement::fieldTitle(const QString &field) const
{
    for (const auto &[f, t] : m_titles)
        if (sameName(f, field))
            return t;
    // A field without a title shows its name exactly as the caller passed it.
    return field;
}

} // namespace db
