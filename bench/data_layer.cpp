// Data layer overhead: inserts and selects by key through db::Statement
// against the same work done with bare fbclient calls, on the embedded engine,
// side by side in one process (goal: at most 1.15x).

#include "bench/rawattach.h"
#include "bench/sidebyside.h"
#include "platform/database.h"
#include "support/testdb.h"

#include <QCoreApplication>

#include <ibase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kRows = 500;     // inserts and as many selects per round and side
// Each side inserts 500 × 200 = 100,000 rows in the measured rounds, plus 500 more in its warm-up.
constexpr int kRounds = 200;

// A status vector reports an error when its first element is 1 and its second is non-zero. The
// message is then printed and the process ends at once with code 1, so no destructor runs and no
// result is printed.
void check(const ISC_STATUS *status)
{
    if (status[0] == 1 && status[1]) {
        isc_print_status(status);
        std::exit(1);
    }
}

// Keys have a fixed width: prefix "A7" and i = 42 give "A700000042". Each prefix length fixes its
// keys' length, so keys of "A1" (10 bytes) and "A10" (11 bytes) never meet.
QByteArray keyOf(const QByteArray &prefix, int i)
{
    return prefix + QByteArray::number(i).rightJustified(8, '0');
}

// The data-layer side prepares both statements once and reuses them in every run, binding values
// by parameter name. The connection must outlive the object. Each run is one transaction: 500
// inserts, then one select per new key, then the commit.
class Ours {
public:
    explicit Ours(db::Connection &conn)
        : m_conn(conn),
          m_ins(conn, "INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) "
                      "VALUES (:KTGH, :ANYAGKOD, :MENNYISEG, :ERTEK)",
                {{"KTGH", db::ParamType::Text}, {"ANYAGKOD", db::ParamType::Text},
                 {"MENNYISEG", db::ParamType::Float}, {"ERTEK", db::ParamType::Float}}),
          m_sel(conn, "SELECT FMENNYISEG, FERTEK FROM TKESZLET WHERE FKTGH = :KTGH AND FANYAGKOD = :ANYAGKOD",
                {{"KTGH", db::ParamType::Text}, {"ANYAGKOD", db::ParamType::Text}})
    {
    }

    void run(const QByteArray &prefix)
    {
        db::Transaction tr(m_conn);
        for (int i = 0; i < kRows; ++i) {
            m_ins.param("KTGH").setAsString(QString::fromLatin1(keyOf(prefix, i)));
            m_ins.param("ANYAGKOD").setAsString(QStringLiteral("ITEM"));
            m_ins.param("MENNYISEG").setAsFloat(i);
            m_ins.param("ERTEK").setAsFloat(i * 2.5);
            m_ins.executeUncounted();   // the bare side does not ask for the count either
        }
        // The values read back are summed so the selects have a result that is used. Rows 0..499
        // give 2.5 × 124,750 = 311,875; a sum that is not positive ends the process with code 1.
        double sum = 0;
        for (int i = 0; i < kRows; ++i) {
            m_sel.param("KTGH").setAsString(QString::fromLatin1(keyOf(prefix, i)));
            m_sel.param("ANYAGKOD").setAsString(QStringLiteral("ITEM"));
            // Each key opens the statement, reads its one row and closes it before the next key's
            // values are bound.
            m_sel.open();
            sum += m_sel.field("FERTEK").asFloat();
            m_sel.close();
        }
        tr.commit();
        if (sum <= 0)
            std::exit(1);
    }

private:
    db::Connection &m_conn;
    db::Statement m_ins, m_sel;
};

// The same work through bare fbclient calls, on an attachment of its own. Both statements are
// prepared once, in a transaction started only for the prepare. One input descriptor serves both
// statements, and its sqld says how many of its variables the next execute uses.
class Bare {
public:
    explicit Bare(const db::ConnectionParams &params)
    {
        ISC_STATUS_ARRAY st;
        m_db = bench::attachRaw(params, st);
        check(st);
        isc_tr_handle tr = 0;
        isc_start_transaction(st, &tr, 1, &m_db, short(sizeof kTpb), kTpb);
        check(st);
        isc_dsql_allocate_statement(st, &m_db, &m_ins);
        // A length of 0 makes the library read the statement text up to its terminating null. The
        // insert needs no output descriptor.
        isc_dsql_prepare(st, &tr, &m_ins, 0,
                         "INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) VALUES (?, ?, ?, ?)", 1, nullptr);
        check(st);
        isc_dsql_allocate_statement(st, &m_db, &m_sel);
        // calloc zeroes the descriptor; the prepare then fills in the type and length of both
        // select columns.
        m_out = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(2)));
        m_out->version = SQLDA_VERSION1;
        m_out->sqln = 2;
        isc_dsql_prepare(st, &tr, &m_sel, 0,
                         "SELECT FMENNYISEG, FERTEK FROM TKESZLET WHERE FKTGH = ? AND FANYAGKOD = ?", 1, m_out);
        check(st);
        isc_commit_transaction(st, &tr);
        check(st);
        // Fetched rows land in m_q (FMENNYISEG) and m_v (FERTEK), with their null flags in m_qi
        // and m_vi; only m_v is summed.
        m_out->sqlvar[0].sqldata = reinterpret_cast<char *>(&m_q);
        m_out->sqlvar[0].sqlind = &m_qi;
        m_out->sqlvar[1].sqldata = reinterpret_cast<char *>(&m_v);
        m_out->sqlvar[1].sqlind = &m_vi;
        m_in = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(4)));
        m_in->version = SQLDA_VERSION1;
        m_in->sqln = 4;
    }
    ~Bare()
    {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &m_ins, DSQL_drop);
        isc_dsql_free_statement(st, &m_sel, DSQL_drop);
        isc_detach_database(st, &m_db);
        std::free(m_in);
        std::free(m_out);
    }

    void run(const QByteArray &prefix)
    {
        ISC_STATUS_ARRAY st;
        isc_tr_handle tr = 0;
        isc_start_transaction(st, &tr, 1, &m_db, short(sizeof kTpb), kTpb);
        check(st);
        QByteArray key;
        const QByteArray item = "ITEM";
        double mennyiseg = 0, ertek = 0;
        short ind = 0;
        // The + 1 sets the low type bit, which makes the library read the null indicator; ind
        // stays 0, so no value is null. sqldata points into the byte array, so key must stay
        // unchanged until the execute returns, and it is reassigned only before the next binding.
        auto setText = [&](XSQLVAR &var, const QByteArray &b) {
            var.sqltype = SQL_TEXT + 1;
            var.sqllen = short(b.size());
            var.sqldata = const_cast<char *>(b.constData());
            var.sqlind = &ind;
        };
        auto setDouble = [&](XSQLVAR &var, double *d) {
            var.sqltype = SQL_DOUBLE + 1;
            var.sqllen = 8;
            var.sqldata = reinterpret_cast<char *>(d);
            var.sqlind = &ind;
        };
        // All four variables serve the insert; the selects below set sqld to 2 and reuse the first
        // two for the key columns.
        m_in->sqld = 4;
        for (int i = 0; i < kRows; ++i) {
            key = keyOf(prefix, i);
            setText(m_in->sqlvar[0], key);
            setText(m_in->sqlvar[1], item);
            mennyiseg = i;
            ertek = i * 2.5;
            setDouble(m_in->sqlvar[2], &mennyiseg);
            setDouble(m_in->sqlvar[3], &ertek);
            isc_dsql_execute(st, &tr, &m_ins, 1, m_in);
            check(st);
        }
        m_in->sqld = 2;
        double sum = 0;
        for (int i = 0; i < kRows; ++i) {
            key = keyOf(prefix, i);
            setText(m_in->sqlvar[0], key);
            setText(m_in->sqlvar[1], item);
            isc_dsql_execute(st, &tr, &m_sel, 1, m_in);
            check(st);
            // A return of 0 means a row was fetched; at the end of the cursor the call returns 100
            // and nothing is added.
            if (isc_dsql_fetch(st, &m_sel, 1, m_out) == 0)
                sum += m_v;
            // DSQL_close closes the cursor but keeps the statement prepared, so the next key can
            // execute it again.
            isc_dsql_free_statement(st, &m_sel, DSQL_close);
        }
        isc_commit_transaction(st, &tr);
        check(st);
        if (sum <= 0)
            std::exit(1);
    }

private:
    // The transaction is read-write and read committed with record versions, and it waits on lock
    // conflicts. The constructor's prepare and every run use these parameters.
    static constexpr char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                    isc_tpb_wait};
    isc_db_handle m_db = 0;
    isc_stmt_handle m_ins = 0, m_sel = 0;
    XSQLDA *m_in = nullptr, *m_out = nullptr;
    double m_q = 0, m_v = 0;
    short m_qi = 0, m_vi = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Ours works on the test database's connection, while Bare attaches on its own with the same
    // parameters, so both sides work on the same tables.
    TestDatabase database(QStringLiteral("bench-data-layer"));
    db::Connection conn;
    database.connect(conn);
    Ours ours(conn);
    Bare bare(database.params());
    // Warm both paths once so page cache and metadata are alike.
    ours.run("WA");
    bare.run("WB");
    // Fresh keys each round: no deleted rows whose garbage collection would
    // land in a later measurement.
    const bench::PairResult r = bench::comparePair(
        kRounds, {}, [&](int round) { ours.run("A" + QByteArray::number(round)); },
        [&](int round) { bare.run("B" + QByteArray::number(round)); });
    char what[128];
    std::snprintf(what, sizeof what, "data layer: %d inserts + %d selects by key per round, %d rounds", kRows, kRows,
                  kRounds);
    bench::print(what, r, "ours", "bare", 1.15);
    return 0;
}
