// Benchmarks of the movement engine on the embedded engine, each comparing
// two sides round by round in one process (bench/sidebyside.h).
//
// P1: a receipt posting, a first-in-first-out issue over 10 lots and a
//     transfer over 10 lots through the engine, built and run in one
//     transaction as the stock windows do (RunMovementTransaction), against
//     the same SQL statements run raw through fbclient (same texts, same
//     order, same transactions). Both sides take each stock row once, under
//     the row lock the engine needs to keep concurrent storekeepers apart.
//     Goal: at most 1.15x.
// P2: the same three movements on a database with 10^6 rows in TANYAGMOZGAS
//     against one with 10^3, both open at once, the operations alternating
//     between them. The measured items have the same open lots in both.
//     Goal: at most 1.2x.

#include "bench/benchenv.h"
#include "bench/rawattach.h"
#include "bench/sidebyside.h"
#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "core/mozgas.h"
#include "core/mozgasstatements.h"
#include "core/torzselem.h"
#include "platform/clock.h"
#include "platform/latin2.h"
#include "support/testdb.h"

#include <QCoreApplication>

#include <ibase.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// --------------------------------------------------------------------------
// Raw fbclient

void check(const ISC_STATUS *status)
{
    // Here an error throws instead of exiting. fb_interpret turns the status vector's first
    // message into text, and main prints it before returning 1. The destructors of open databases
    // and statements run on the way out.
    if (status[0] == 1 && status[1]) {
        char buffer[512];
        const ISC_STATUS *p = status;
        fb_interpret(buffer, sizeof buffer, &p);
        throw std::runtime_error(buffer);
    }
}

// The transaction is read-write and read committed with record versions, and it waits on lock
// conflicts. Every raw transaction uses these parameters.
const char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};

// One attachment and its current transaction. A tr of 0 means no transaction is open, and a
// successful commit sets it back to 0. RawStmt relies on this to decide whether to start a
// transaction of its own.
struct RawDb {
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;

    explicit RawDb(const db::ConnectionParams &p)
    {
        ISC_STATUS_ARRAY status;
        db = bench::attachRaw(p, status);
        check(status);
    }
    ~RawDb()
    {
        ISC_STATUS_ARRAY status;
        isc_detach_database(status, &db);
    }
    void start()
    {
        ISC_STATUS_ARRAY status;
        isc_start_transaction(status, &tr, 1, &db, short(sizeof kTpb), kTpb);
        check(status);
    }
    void commit()
    {
        ISC_STATUS_ARRAY status;
        isc_commit_transaction(status, &tr);
        check(status);
    }
};

// A zeroed descriptor with room for n variables, released with free.
XSQLDA *allocDa(int n)
{
    auto *da = static_cast<XSQLDA *>(calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = short(n);
    return da;
}

// Every described variable gets a zeroed buffer of sqllen + 2 bytes; the two extra bytes hold the
// length that precedes a VARYING value, so a VARCHAR(70) gets 72. The nullable bit is set so the
// indicator in nulls is used both ways. The descriptor keeps raw pointers into data and nulls, so
// neither may be resized afterwards.
void bindBuffers(XSQLDA *da, std::vector<std::vector<char>> &data, std::vector<short> &nulls)
{
    data.resize(da->sqld);
    nulls.resize(da->sqld);
    for (int i = 0; i < da->sqld; ++i) {
        XSQLVAR &v = da->sqlvar[i];
        data[i].assign(size_t(v.sqllen) + 2, 0);
        v.sqldata = data[i].data();
        v.sqlind = &nulls[i];
        v.sqltype |= 1;
    }
}

// One prepared statement of the catalogue, run with positional values in
// the order of its named parameters.
class RawStmt {
public:
    RawStmt(RawDb &raw, const QString &namedSql) : m_raw(raw)
    {
        // Named parameters become positional ones. names lists them in the order they stand, and
        // every setter's index is a position in that list.
        const db::ParsedSql parsed = db::parseNamedParams(namedSql);
        m_names = parsed.names;
        const QByteArray sql = *latin2::encode(parsed.sql);
        ISC_STATUS_ARRAY status;
        isc_dsql_allocate_statement(status, &raw.db, &m_h);
        check(status);
        // There is room for one column first. The prepare reports the real count in sqld, and a
        // statement with more columns is described again into a descriptor large enough. The
        // prepare needs a transaction, so a short one is opened and committed around it.
        m_out = allocDa(1);
        raw.start();
        isc_dsql_prepare(status, &raw.tr, &m_h, 0, sql.constData(), 1, m_out);
        check(status);
        raw.commit();
        if (m_out->sqld > m_out->sqln) {
            const int n = m_out->sqld;
            free(m_out);
            m_out = allocDa(n);
            isc_dsql_describe(status, &m_h, 1, m_out);
            check(status);
        }
        bindBuffers(m_out, m_outData, m_outNull);
        // The input descriptor gets at least one slot, even for a statement without parameters.
        m_in = allocDa(std::max(1, int(m_names.size())));
        isc_dsql_describe_bind(status, &m_h, 1, m_in);
        check(status);
        bindBuffers(m_in, m_inData, m_inNull);
        char item = isc_info_sql_stmt_type, buf[16];
        isc_dsql_sql_info(status, &m_h, 1, &item, sizeof buf, buf);
        check(status);
        m_select = isc_vax_integer(buf + 3, short(isc_vax_integer(buf + 1, 2))) == isc_info_sql_stmt_select;
    }
    ~RawStmt()
    {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_h, DSQL_drop);
        free(m_in);
        free(m_out);
    }

    // The value is Latin-2 encoded. A VARYING parameter gets a two-byte length and then the bytes;
    // a CHAR parameter gets the bytes padded with spaces to its full length, so "DB" in CHAR(4)
    // becomes "DB  ".
    void text(int i, const QString &value)
    {
        XSQLVAR &v = m_in->sqlvar[i];
        const QByteArray b = *latin2::encode(value);
        m_inNull[i] = 0;
        if ((v.sqltype & ~1) == SQL_VARYING) {
            const short n = short(b.size());
            memcpy(v.sqldata, &n, 2);
            memcpy(v.sqldata + 2, b.constData(), size_t(n));
        } else {
            memset(v.sqldata, ' ', size_t(v.sqllen));
            memcpy(v.sqldata, b.constData(), size_t(b.size()));
        }
    }
    // The integer is written at the width the parameter was described with. Any other type, such
    // as DOUBLE PRECISION, gets it through real, so 3 is stored as 3.0.
    void integer(int i, qint64 value)
    {
        XSQLVAR &v = m_in->sqlvar[i];
        m_inNull[i] = 0;
        switch (v.sqltype & ~1) {
        case SQL_SHORT: { const short s = short(value); memcpy(v.sqldata, &s, 2); break; }
        case SQL_LONG: { const ISC_LONG l = ISC_LONG(value); memcpy(v.sqldata, &l, 4); break; }
        case SQL_INT64: memcpy(v.sqldata, &value, 8); break;
        default: real(i, double(value));
        }
    }
    // A FLOAT parameter takes 4 bytes; every other type gets an 8-byte double.
    void real(int i, double value)
    {
        XSQLVAR &v = m_in->sqlvar[i];
        m_inNull[i] = 0;
        if ((v.sqltype & ~1) == SQL_FLOAT) {
            const float f = float(value);
            memcpy(v.sqldata, &f, 4);
        } else {
            memcpy(v.sqldata, &value, 8);
        }
    }
    // The date and time pass through a broken-down struct tm into the server's timestamp form;
    // milliseconds are not carried over.
    void stamp(int i, const QDateTime &dt)
    {
        XSQLVAR &v = m_in->sqlvar[i];
        m_inNull[i] = 0;
        struct tm t{};
        t.tm_year = dt.date().year() - 1900;
        t.tm_mon = dt.date().month() - 1;
        t.tm_mday = dt.date().day();
        t.tm_hour = dt.time().hour();
        t.tm_min = dt.time().minute();
        t.tm_sec = dt.time().second();
        ISC_TIMESTAMP ts;
        isc_encode_timestamp(&t, &ts);
        memcpy(v.sqldata, &ts, sizeof ts);
    }

    // Runs a statement that returns at most one row. When the statement has output columns, as
    // with a RETURNING clause, the same call fetches them into the output buffers. Without a
    // current transaction it starts and commits its own.
    void exec()
    {
        const bool own = !m_raw.tr;   // outside a transaction a statement commits by itself
        if (own)
            m_raw.start();
        ISC_STATUS_ARRAY status;
        isc_dsql_execute2(status, &m_raw.tr, &m_h, 1, m_in, m_out->sqld > 0 ? m_out : nullptr);
        check(status);
        if (own)
            m_raw.commit();
    }
    // Opens, fetches every row (reading the columns) and closes; returns the rows.
    int query()
    {
        // Each column is read both as a number and as text, so the raw side pays the decoding a
        // program using the rows would. Only the numbers are kept, with text columns counting as
        // 0, and m_rows holds the latest query's rows alone.
        const bool own = !m_raw.tr;
        if (own)
            m_raw.start();
        ISC_STATUS_ARRAY status;
        isc_dsql_execute(status, &m_raw.tr, &m_h, 1, m_in);
        check(status);
        int rows = 0;
        m_rows.clear();
        while (isc_dsql_fetch(status, &m_h, 1, m_out) == 0) {
            ++rows;
            std::vector<double> row;
            for (int i = 0; i < m_out->sqld; ++i) {
                row.push_back(number(i));
                readText(i);
            }
            m_rows.push_back(row);
        }
        isc_dsql_free_statement(status, &m_h, DSQL_close);
        if (own)
            m_raw.commit();
        return rows;
    }
    // The texts of a row are decoded as a program using them would.
    QString readText(int i) const
    {
        const XSQLVAR &v = m_out->sqlvar[i];
        if (m_outNull[i])
            return QString();
        switch (v.sqltype & ~1) {
        case SQL_VARYING: {
            short n;
            memcpy(&n, v.sqldata, 2);
            return latin2::decode(QByteArray(v.sqldata + 2, n));
        }
        case SQL_TEXT:
            return latin2::decode(QByteArray(v.sqldata, v.sqllen));
        default:
            return QString();
        }
    }
    // A null or non-numeric column gives 0; integer and float columns are widened to double.
    double number(int i) const
    {
        const XSQLVAR &v = m_out->sqlvar[i];
        if (m_outNull[i])
            return 0;
        switch (v.sqltype & ~1) {
        case SQL_LONG: { ISC_LONG l; memcpy(&l, v.sqldata, 4); return l; }
        case SQL_SHORT: { short s; memcpy(&s, v.sqldata, 2); return s; }
        case SQL_INT64: { qint64 l; memcpy(&l, v.sqldata, 8); return double(l); }
        case SQL_DOUBLE: { double d; memcpy(&d, v.sqldata, 8); return d; }
        case SQL_FLOAT: { float f; memcpy(&f, v.sqldata, 4); return f; }
        default: return 0;
        }
    }
    // Finds an output column by its alias, or gives -1 when no column has it.
    int column(const char *name) const
    {
        for (int i = 0; i < m_out->sqld; ++i)
            if (QByteArray(m_out->sqlvar[i].aliasname, m_out->sqlvar[i].aliasname_length) == name)
                return i;
        return -1;
    }
    // The position of the name's first place among the parameters, or -1 when it is absent.
    int param(const char *name) const { return int(m_names.indexOf(QString::fromLatin1(name))); }
    // A text for every place the name stands in.
    void textAll(const char *name, const QString &value)
    {
        for (int i = 0; i < int(m_names.size()); ++i)
            if (m_names[i] == QLatin1String(name))
                text(i, value);
    }
    const std::vector<std::vector<double>> &rows() const { return m_rows; }

private:
    // The RawDb is borrowed and must outlive the statement; every call uses its current
    // transaction.
    RawDb &m_raw;
    isc_stmt_handle m_h = 0;
    XSQLDA *m_in = nullptr;
    XSQLDA *m_out = nullptr;
    // These own the buffers the descriptors point into, one per variable.
    std::vector<std::vector<char>> m_inData, m_outData;
    std::vector<short> m_inNull, m_outNull;
    QStringList m_names;
    bool m_select = false;
    std::vector<std::vector<double>> m_rows;
};

// --------------------------------------------------------------------------
// The world

const QString P1 = QStringLiteral("0001000100010001");
const QString P2 = QStringLiteral("0001000200020002");

// Master data lists are loaded once per Bench. Engine objects get pointers to them, so the lists
// must outlive every movement and item built from them.
struct Lists {
    TPartnerList partners;
    TCsoportList csoportok;
    TTipusList tipusok;
    TAltKtghList ktghk;
    TAfaTipusokList afak;
    TTulajdonsagList tulajdonsagok;
};

class Bench {
public:
    // Seeds one row each of cost places, partners, groups, types and VAT types into the fresh
    // database; addItem and place refer to them by key 1. The groups are loaded before the types,
    // whose load takes them.
    explicit Bench(const QString &name) : tdb(name)
    {
        dm.conDB.open(tdb.params());
        // These statements come from this Bench's data module. Each engine call binds them to its
        // thread for its duration, so two Benches can work in one process.
        st = engine::StatementsOf(dm);
        exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Főraktár', 1)");
        exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szállító', 1)");
        exec("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Anyagok', 0)");
        exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('Csavar', 1)");
        exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)");
        l.partners.LoadFromDB(dm.stmt("tPartnerek"));
        l.csoportok.LoadFromDB(dm.stmt("tCsoportok"));
        l.tipusok.LoadFromDB(l.csoportok, dm.stmt("tTipusok"));
        l.ktghk.LoadFromDB(dm.stmt("tKoltseghelyek"));
        l.afak.LoadFromDB(dm.stmt("tAfaTipusok"));
        l.tulajdonsagok.LoadFromDB(dm.stmt("tTulajdonsagok"));
    }

    void exec(const QString &sql) { dm.conDB.executeImmediate(sql); }

    void addItem(const QString &code)
    {
        // An item whose two codes are both code, referring to the seeded rows by key 1.
        exec(QStringLiteral("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, "
                            "FAFATIPUS, FDEFBESZAR, FEGYSEG) VALUES ('%1', '%1', 'Tétel %1', 1, 1, 1, 1, 10, 'DB')")
                 .arg(code));
    }
    // `count` open lots of 1 at P1 for the item, and its stock row raised by them.
    void addLots(const QString &code, int count = 10)
    {
        exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %3) DO BEGIN "
                            "INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, FKTGH_ROL, "
                            "FKTGH_RE, FCEG, FELOZMENY, FKONYVELVE, FIDO, FFIFO) VALUES (CURRENT_TIMESTAMP, 2, '%1', "
                            "10 + MOD(:I, 10), 1, '', '%2', 0, 0, 1, CURRENT_TIMESTAMP, 0); I = I + 1; END "
                            "UPDATE OR INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) VALUES ('%2', '%1', "
                            "COALESCE((SELECT FMENNYISEG FROM TKESZLET WHERE FKTGH = '%2' AND FANYAGKOD = '%1'), 0) + %3, "
                            "COALESCE((SELECT FERTEK FROM TKESZLET WHERE FKTGH = '%2' AND FANYAGKOD = '%1'), 0) + %3 * 14.5) "
                            "MATCHING (FKTGH, FANYAGKOD); END")
                 .arg(code, P1)
                 .arg(count));
    }
    int addReceipt(const QString &code)
    {
        // An unposted receipt (FKONYVELVE 0) of 3 units at 12.5, whose new key comes back through
        // RETURNING. Posting it adds 3 units and 37.5 to the stock row.
        db::Statement q(dm.conDB, QStringLiteral("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, "
                                                 "FMENNYISEG, FKTGH_ROL, FKTGH_RE, FCEG, FELOZMENY, FKONYVELVE, FIDO, "
                                                 "FFIFO) VALUES (CURRENT_TIMESTAMP, 1, :A, 12.5, 3, '', '', 1, 0, 0, "
                                                 "CURRENT_TIMESTAMP, 0) RETURNING FAZONOSITO"));
        q.param("A").setAsString(code);
        q.execute();
        return q.field("FAZONOSITO").asInteger();
    }

    std::shared_ptr<TTorzsElem> item(const QString &code)
    {
        // Loads the item through the catalogue's statements, with the lists it resolves its
        // references in.
        auto it = std::make_shared<TTorzsElem>(code, &l.partners, &l.csoportok, &l.tipusok, &l.afak,
                                               &l.tulajdonsagok);
        it->LoadFromDB(dm.stmt("qTorzsRaktKod"), dm.stmt("qTulajErtekekRaktKod"));
        return it;
    }
    TRaktariHely place(const char *sor) const
    {
        const QString n = QString::fromLatin1(sor);
        // The place always uses the ktghk entry found by "1"; the given text fills the three
        // fields after it alike.
        return TRaktariHely(l.ktghk.FindItem("1"), n, n, n, "");
    }

    // Runs the movement with the catalogue's statements and checks how many movement rows it
    // wrote: 1 for a posting, 10 for a movement over 10 lots of 1.
    void run(TRaktariAnyagMozgasAkcio &m, int expectedRows)
    {
        TMozgasokArray ids;
        m.Run(dm.stmt("qRaktGyujtoRaktkod"), dm.stmt("qTorzsRaktKod"), dm.stmt("qTulajErtekekRaktKod"), "bench",
              false, 1, ids);
        if (int(ids.size()) != expectedRows)
            throw std::runtime_error("the engine wrote an unexpected number of movement rows");
    }

    // Two databases are open at once: each runs the engine on its own statements.
    // The posting as its window runs it: read, lock and post in one transaction.
    void enginePosting(int key)
    {
        // The receipt is read inside the movement transaction, targeted at place "1", marked
        // posted and run, and exactly one movement row is expected.
        engine::ScopedThreadBinding binding(st);
        engine::RunMovementTransaction(dm.conDB, [&] {
            auto m = TRaktariAnyagMozgasAkcio::CreateFromDB(rmkBeerkKonyveles, key, &l.partners, &l.csoportok,
                                                            &l.tipusok, l.ktghk, &l.afak, &l.tulajdonsagok);
            m->TakeTarget(place("1"), QStringLiteral("bench"));
            m->SetKonyvelve();
            run(*m, 1);
        });
    }
    // 10 units out of P1: to nowhere (a shortage) or to P2 (a transfer). As
    // the stock windows do: the item is loaded first, the movement is built
    // and run in one transaction.
    void engineMove(const QString &code, bool transfer)
    {
        engine::ScopedThreadBinding binding(st);
        auto it = item(code);
        const TRaktariHely p1 = place("1"), p2 = place("2");
        engine::RunMovementTransaction(dm.conDB, [&] {
            // Taking 10 units from lots of 1 uses 10 lots, so 10 rows are expected. The movement
            // is dated today at midnight.
            auto m = TRaktariAnyagMozgasAkcio::Create(transfer ? rmkKiadas : rmkHiany, it, &p1,
                                                      transfer ? &p2 : nullptr, 10, nullptr,
                                                      QDateTime(appclock::today(), QTime(0, 0)), QString());
            run(*m, 10);
        });
    }

    // This order matters. tdb is built before dm opens its parameters, and on destruction the
    // lists and statements go first, then the connection, then the database.
    TestDatabase tdb;
    TDM dm;
    engine::Statements st;
    Lists l;
};

// The engine's statement sequence, written out by hand against fbclient.
class RawEngine {
public:
    // Every raw statement is prepared, over an attachment of its own, from the SQL text that the
    // data module's catalogue holds for the engine, so both sides run the same statements.
    explicit RawEngine(Bench &b)
        : raw(b.tdb.params()),
          mozgasAzon(raw, b.dm.definition("qAnyagMozgasAzon").sql),
          torzs(raw, b.dm.definition("qTorzsRaktKod").sql),
          ertekek(raw, b.dm.definition("qTulajErtekekRaktKod").sql),
          keszletZarolt(raw, b.dm.definition("qKeszletZarolt").sql),
          uKeszlet(raw, b.dm.definition("uKeszlet").sql),
          mozgasZarolt(raw, b.dm.definition("qAnyagMozgasAzonZarolt").sql),
          konyvel(raw, b.dm.definition("uAnyagMozgasKonyvelNemKonyvelt").sql),
          insert(raw, b.dm.definition("iAnyagMozgasAzon").sql),
          lots(raw, b.dm.definition("qRaktarBevetNyitott").sql),
          fifo(raw, b.dm.definition("uAnyagMozgasFifo").sql),
          iKeszlet(raw, b.dm.definition("iKeszlet").sql),
          ktghTipus(raw, b.dm.definition("qKtghTipus").sql)
    {
    }

    // The engine reads the current kind of the place it books into (another
    // user may have retyped it since the window loaded its list).
    void readPlaceKind()
    {
        // Reads the kind of key 1, the only place key the benchmark books into.
        ktghTipus.integer(ktghTipus.param("AZONOSITO"), 1);
        ktghTipus.query();
    }

    void loadItem(const QString &code)
    {
        // Reads the item row and its property values, as item() does for the engine.
        torzs.text(torzs.param("RAKTKOD"), code);
        torzs.query();
        ertekek.text(ertekek.param("RAKTKOD"), code);
        ertekek.query();
    }
    // Takes a stock row under its row lock and returns its quantity and
    // value. A missing target row is made as the engine makes it: in a short
    // transaction of its own that commits at once, then taken again.
    std::pair<double, double> takeStock(const QString &place, const QString &code, bool target = false)
    {
        RawStmt &q = keszletZarolt;
        q.text(q.param("KTGH"), place);
        q.text(q.param("ANYAGKOD"), code);
        q.query();
        if (q.rows().empty()) {
            if (!target)
                return {0, 0};
            // The movement's handle is set aside and tr cleared so that start() opens a new
            // transaction. The insert commits on its own, the movement handle comes back, and the
            // query runs again to take the new row under its lock.
            const isc_tr_handle movement = raw.tr;
            raw.tr = 0;
            raw.start();
            iKeszlet.text(iKeszlet.param("KTGH"), place);
            iKeszlet.text(iKeszlet.param("ANYAGKOD"), code);
            iKeszlet.real(iKeszlet.param("MENNYISEG"), 0);
            iKeszlet.real(iKeszlet.param("ERTEK"), 0);
            iKeszlet.stamp(iKeszlet.param("IDO"), appclock::now());
            iKeszlet.text(iKeszlet.param("USERID"), "");
            iKeszlet.exec();
            raw.commit();
            raw.tr = movement;
            q.query();
            return {0, 0};
        }
        // Only the first row is used; the stock row is looked up by place and item.
        return {q.rows()[0][q.column("FMENNYISEG")], q.rows()[0][q.column("FERTEK")]};
    }
    // Writes absolute values, not changes, so callers keep the running totals.
    void writeStock(const QString &place, const QString &code, double qty, double value)
    {
        uKeszlet.real(uKeszlet.param("MENNYISEG"), qty);
        uKeszlet.real(uKeszlet.param("ERTEK"), value);
        uKeszlet.stamp(uKeszlet.param("IDO"), appclock::now());
        uKeszlet.text(uKeszlet.param("USERID"), "bench");
        uKeszlet.text(uKeszlet.param("KTGH"), place);
        uKeszlet.text(uKeszlet.param("ANYAGKOD"), code);
        uKeszlet.exec();
    }
    void insertRow(int kod, const QString &code, double price, double qty, const QString &rol, const QString &re,
                   int elozmeny)
    {
        // One posted movement row dated today at midnight. FIFO is 0 because nothing has been
        // taken from it yet, and elozmeny names the row it came from.
        RawStmt &q = insert;
        q.stamp(q.param("DATUM"), QDateTime(appclock::today(), QTime(0, 0)));
        q.integer(q.param("MOZGASKOD"), kod);
        q.text(q.param("ANYAGKOD"), code);
        q.text(q.param("ANYAGNEV"), "Tétel " + code);
        q.real(q.param("NETTOAR"), price);
        q.text(q.param("EGYSEG"), "DB");
        q.real(q.param("MENNYISEG"), qty);
        q.text(q.param("KTGH_ROL"), rol);
        q.text(q.param("KTGH_RE"), re);
        q.integer(q.param("CEG"), 0);
        q.text(q.param("BIZONYLATSZAM"), "");
        q.text(q.param("USERID"), "bench");
        q.integer(q.param("ELOZMENY"), elozmeny);
        q.integer(q.param("KONYVELVE"), 1);
        q.stamp(q.param("IDO"), appclock::now());
        q.real(q.param("FIFO"), 0);
        q.exec();
    }

    void posting(int key, const QString &code)
    {
        // Follows the engine's order in one transaction: read the receipt, load the item and take
        // the P1 stock row, making it if missing. Then read the place kind, lock the receipt and
        // mark it posted. Last, raise the stock by 3 units and 37.5 and write a code-2 movement
        // pointing back at the receipt.
        raw.start();
        mozgasAzon.integer(mozgasAzon.param("AZONOSITO"), key);
        mozgasAzon.query();
        loadItem(code);
        const auto stock = takeStock(P1, code, true);
        readPlaceKind();
        mozgasZarolt.integer(mozgasZarolt.param("AZONOSITO"), key);
        mozgasZarolt.query();
        konyvel.integer(konyvel.param("KONYVELVE"), 1);
        konyvel.integer(konyvel.param("AZONOSITO"), key);
        konyvel.exec();
        writeStock(P1, code, stock.first + 3, stock.second + 37.5);
        insertRow(2, code, 12.5, 3, "", P1, key);
        raw.commit();
    }
    void move(const QString &code, bool transfer)
    {
        // The item is loaded before the transaction, as engineMove does. A missing source row at
        // P1 is not made; for a transfer, a missing target row at P2 is.
        loadItem(code);
        raw.start();
        auto source = takeStock(P1, code);
        std::pair<double, double> target;
        if (transfer)
            target = takeStock(P2, code, true);
        readPlaceKind();
        // Selects the open posted lots of the item at P1; textAll fills every place each name
        // stands in.
        lots.textAll("RAKTHELY", P1);
        lots.textAll("RAKTKOD", code);
        lots.integer(lots.param("KONYVELVE"), 1);
        lots.query();
        const int key = lots.column("FAZONOSITO"), price = lots.column("FNETTOAR"), qty = lots.column("FMENNYISEG");
        // Lots are taken in the order the query returns them until 10 units are used. For each
        // lot, the source loses its quantity and value, the lot's FIFO records the amount taken,
        // and a transfer raises P2 by the same. A code-4 row (transfer) or code-9 row (issue) then
        // points at the lot. With ten lots of 1, remaining falls 10, 9, …, 0, and the 0.005 margin
        // absorbs rounding.
        double remaining = 10;
        int taken = 0;
        for (const auto &lot : lots.rows()) {
            source.first -= lot[qty];
            source.second -= lot[qty] * lot[price];
            writeStock(P1, code, source.first, source.second);
            fifo.real(fifo.param("FIFO"), lot[qty]);
            fifo.integer(fifo.param("AZONOSITO"), qint64(lot[key]));
            fifo.exec();
            if (transfer) {
                target.first += lot[qty];
                target.second += lot[qty] * lot[price];
                writeStock(P2, code, target.first, target.second);
            }
            insertRow(transfer ? 4 : 9, code, lot[price], lot[qty], P1, transfer ? P2 : QString(), int(lot[key]));
            ++taken;
            remaining -= lot[qty];
            if (remaining <= 0.005)
                break;
        }
        // The count is checked after the commit, so a short run has already written its rows.
        raw.commit();
        if (taken != 10)
            throw std::runtime_error("the raw movement did not take 10 lots");
    }

    RawDb raw;
    RawStmt mozgasAzon, torzs, ertekek, keszletZarolt, uKeszlet, mozgasZarolt, konyvel, insert, lots, fifo,
        iKeszlet, ktghTipus;
};

// Rounds per comparison (KORVEL_BENCH_ROUNDS; a profile may run fewer).
const int kRounds = bench::envInt("KORVEL_BENCH_ROUNDS", 200);

// P1: the engine against the raw statements, on fresh items each round.
void p1()
{
    // One database holds both sides. Each round's setup makes fresh items E<i> and R<i> with a
    // receipt each, so neither side touches the other's rows. ek and rk carry the receipt keys
    // from setup to the timed bodies.
    Bench b(QStringLiteral("bench-engine"));
    RawEngine raw(b);
    int ek = 0, rk = 0;
    const auto posting = bench::comparePair(
        kRounds,
        [&](int i) {
            const QString e = QStringLiteral("E%1").arg(i), r = QStringLiteral("R%1").arg(i);
            b.addItem(e);
            b.addItem(r);
            ek = b.addReceipt(e);
            rk = b.addReceipt(r);
        },
        [&](int) { b.enginePosting(ek); }, [&](int i) { raw.posting(rk, QStringLiteral("R%1").arg(i)); });
    bench::print("P1 receipt posting", posting, "engine", "raw", 1.15);

    for (const bool transfer : {false, true}) {
        // The prefix keeps item codes apart between the two loops: round 7 uses IE7 and IR7, then
        // TE7 and TR7.
        const QString prefix = transfer ? QStringLiteral("T") : QStringLiteral("I");
        const auto moved = bench::comparePair(
            kRounds,
            [&](int i) {
                for (const QString &side : {QStringLiteral("E"), QStringLiteral("R")}) {
                    const QString code = prefix + side + QString::number(i);
                    b.addItem(code);
                    b.addLots(code);
                }
            },
            [&](int i) { b.engineMove(prefix + "E" + QString::number(i), transfer); },
            [&](int i) { raw.move(prefix + "R" + QString::number(i), transfer); });
        bench::print(transfer ? "P1 transfer over 10 lots" : "P1 FIFO issue over 10 lots", moved, "engine", "raw",
                     1.15);
    }
}

// Fills TANYAGMOZGAS up to `target` rows: 99 of 100 rows belong to 200 other
// items at 50 positions (used-up lots); 1 of 100 is a used-up lot of the
// measured items at P1, so their history there grows with the table.
void fillTo(Bench &b, int target)
{
    // Counting first lets the fill top up whatever the database already holds.
    db::Statement count(b.dm.conDB, "SELECT COUNT(*) AS N FROM TANYAGMOZGAS");
    count.open();
    int have = count.field("N").asInteger();
    count.close();
    while (have < target) {
        // Each block holds at most 100,000 rows, so 10^6 rows take ten blocks and 10^3 take one.
        // Within a block, I = 0, 200, 400, … go to M and I = 100, 300, … go to T, both at P1; the
        // rest go to other items. FFIFO 1 marks every one as used up. From 1000 rows, M and T get
        // 5 each.
        const int chunk = std::min(100000, target - have);
        b.exec(QStringLiteral(
                   "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE A VARCHAR(70); DECLARE K VARCHAR(100); BEGIN "
                   "WHILE (I < %1) DO BEGIN "
                   "IF (MOD(I, 100) = 0) THEN BEGIN A = IIF(MOD(I, 200) = 0, 'M', 'T'); K = '%2'; END "
                   "ELSE BEGIN A = 'O' || MOD(I, 200); K = '00010001000100' || MOD(I, 50); END "
                   "INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, FKTGH_ROL, FKTGH_RE, "
                   "FCEG, FELOZMENY, FKONYVELVE, FIDO, FFIFO) VALUES (CURRENT_TIMESTAMP, 2, :A, 10, 1, '', :K, 0, 0, "
                   "1, CURRENT_TIMESTAMP, 1); I = I + 1; END END")
                   .arg(chunk)
                   .arg(P1));
        have += chunk;
    }
    // The index statistics are recomputed after the bulk load, so the optimizer plans with the
    // grown table.
    b.exec("SET STATISTICS INDEX ANYAGKOD");
    b.exec("SET STATISTICS INDEX KTGH_RE");
}

// A database of `rows` movement rows whose measured items "M" (issued) and
// "T" (transferred) have 300 open lots each at P1, and "P" a stream of receipts.
std::unique_ptr<Bench> grownDatabase(const QString &name, int rows)
{
    // Items are made before the fill, so its rows refer to existing codes. The 300 open lots each
    // of M and T come after the fill, as the newest rows.
    auto b = std::make_unique<Bench>(name);
    for (const char *code : {"M", "T", "P"})
        b->addItem(QString::fromLatin1(code));
    for (int i = 0; i < 200; ++i)
        b->addItem(QStringLiteral("O%1").arg(i));
    fillTo(*b, rows);
    b->addLots("M", 300);
    b->addLots("T", 300);
    return b;
}

// P2: every operation on the large database against the same on the small one.
void p2()
{
    // Both databases are built before any timing. The warm-up adds 10 lots and issues 10 on each
    // database, which leaves 300 open lots of M.
    auto small = grownDatabase(QStringLiteral("bench-engine-small"), 1000);
    auto large = grownDatabase(QStringLiteral("bench-engine-large"), 1000000);
    for (Bench *b : {small.get(), large.get()}) {   // warm-up
        for (int i = 0; i < 10; ++i) {
            b->addLots("M");
            b->engineMove("M", false);
        }
    }
    int smallKey = 0, largeKey = 0;
    // The large database is the first side and the small one the second. Each round's setup gives
    // both databases a fresh receipt of P.
    const auto posting = bench::comparePair(
        kRounds,
        [&](int) {
            smallKey = small->addReceipt("P");
            largeKey = large->addReceipt("P");
        },
        [&](int) { large->enginePosting(largeKey); }, [&](int) { small->enginePosting(smallKey); });
    bench::print("P2 receipt posting, 10^6 against 10^3 movement rows", posting, "10^6", "10^3", 1.2);

    for (const bool transfer : {false, true}) {
        const QString code = transfer ? QStringLiteral("T") : QStringLiteral("M");
        const auto moved = bench::comparePair(
            kRounds,
            [&](int) {
                // Each round adds 10 lots before the move takes 10, so both databases keep 300
                // open lots of the item throughout.
                small->addLots(code);
                large->addLots(code);
            },
            [&](int) { large->engineMove(code, transfer); }, [&](int) { small->engineMove(code, transfer); });
        bench::print(transfer ? "P2 transfer over 10 of 300 open lots, 10^6 against 10^3 movement rows"
                              : "P2 FIFO issue over 10 of 300 open lots, 10^6 against 10^3 movement rows",
                     moved, "10^6", "10^3", 1.2);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        // With no argument, both P1 and P2 run, while "p1" or "p2" runs one of them. Any other
        // argument runs neither and returns 0.
        if (args.size() < 2 || args[1] == QLatin1String("p1"))
            p1();
        if (args.size() < 2 || args[1] == QLatin1String("p2"))
            p2();
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
