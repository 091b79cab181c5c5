// Data layer overhead: N inserts and N selects by key through db::Statement
// against the same work done with bare fbclient calls, on the embedded engine.
// Prints the time of each and the ratio (goal: at most 1.15).

#include "platform/database.h"
#include "support/testdb.h"

#include <QCoreApplication>

#include <ibase.h>

#include <ctime>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRows = 5000;

// Process CPU time: the embedded engine runs in this process, and CPU time is
// less disturbed by whatever else the machine is doing than wall time.
struct CpuClock {
    static double now()
    {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
};

double seconds(double since)
{
    return CpuClock::now() - since;
}

void check(const ISC_STATUS *status)
{
    if (status[0] == 1 && status[1]) {
        isc_print_status(status);
        std::exit(1);
    }
}

QByteArray keyOf(const QByteArray &prefix, int i)
{
    return QByteArray(prefix) + QByteArray::number(i).rightJustified(8, '0');
}

double runOurs(db::Connection &conn, const QByteArray &prefix)
{
    db::Statement ins(conn, "INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) "
                            "VALUES (:KTGH, :ANYAGKOD, :MENNYISEG, :ERTEK)",
                      {{"KTGH", db::ParamType::Text}, {"ANYAGKOD", db::ParamType::Text},
                       {"MENNYISEG", db::ParamType::Float}, {"ERTEK", db::ParamType::Float}});
    db::Statement sel(conn, "SELECT FMENNYISEG, FERTEK FROM TKESZLET WHERE FKTGH = :KTGH AND FANYAGKOD = :ANYAGKOD",
                      {{"KTGH", db::ParamType::Text}, {"ANYAGKOD", db::ParamType::Text}});
    const double start = CpuClock::now();
    db::Transaction tr(conn);
    for (int i = 0; i < kRows; ++i) {
        ins.param("KTGH").setAsString(QString::fromLatin1(keyOf(prefix, i)));
        ins.param("ANYAGKOD").setAsString(QStringLiteral("ITEM"));
        ins.param("MENNYISEG").setAsFloat(i);
        ins.param("ERTEK").setAsFloat(i * 2.5);
        ins.execute();
    }
    double sum = 0;
    for (int i = 0; i < kRows; ++i) {
        sel.param("KTGH").setAsString(QString::fromLatin1(keyOf(prefix, i)));
        sel.param("ANYAGKOD").setAsString(QStringLiteral("ITEM"));
        sel.open();
        sum += sel.field("FERTEK").asFloat();
        sel.close();
    }
    tr.commit();
    const double t = seconds(start);
    if (sum <= 0)
        std::exit(1);
    return t;
}

double runBare(const db::ConnectionParams &params, const QByteArray &prefix)
{
    ISC_STATUS_ARRAY st;
    isc_db_handle dbh = 0;
    const QByteArray path = params.database.toLocal8Bit();
    char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A',
                  isc_dpb_lc_ctype, 4, 'N', 'O', 'N', 'E', isc_dpb_sql_dialect, 4, 1, 0, 0, 0};
    isc_attach_database(st, short(path.size()), path.constData(), &dbh, short(sizeof dpb), dpb);
    check(st);
    const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};

    const double start = CpuClock::now();
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &dbh, short(sizeof tpb), tpb);
    check(st);

    isc_stmt_handle ins = 0, sel = 0;
    isc_dsql_allocate_statement(st, &dbh, &ins);
    isc_dsql_prepare(st, &tr, &ins, 0,
                     "INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) VALUES (?, ?, ?, ?)", 1, nullptr);
    check(st);
    isc_dsql_allocate_statement(st, &dbh, &sel);
    auto *out = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(2)));
    out->version = SQLDA_VERSION1;
    out->sqln = 2;
    isc_dsql_prepare(st, &tr, &sel, 0, "SELECT FMENNYISEG, FERTEK FROM TKESZLET WHERE FKTGH = ? AND FANYAGKOD = ?", 1,
                     out);
    check(st);
    double q = 0, v = 0;
    short qi = 0, vi = 0;
    out->sqlvar[0].sqldata = reinterpret_cast<char *>(&q);
    out->sqlvar[0].sqlind = &qi;
    out->sqlvar[1].sqldata = reinterpret_cast<char *>(&v);
    out->sqlvar[1].sqlind = &vi;

    auto *in = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(4)));
    in->version = SQLDA_VERSION1;
    in->sqln = in->sqld = 4;
    QByteArray key;
    const QByteArray item = "ITEM";
    double mennyiseg = 0, ertek = 0;
    short ind = 0;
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
    for (int i = 0; i < kRows; ++i) {
        key = keyOf(prefix, i);
        setText(in->sqlvar[0], key);
        setText(in->sqlvar[1], item);
        mennyiseg = i;
        ertek = i * 2.5;
        setDouble(in->sqlvar[2], &mennyiseg);
        setDouble(in->sqlvar[3], &ertek);
        isc_dsql_execute(st, &tr, &ins, 1, in);
        check(st);
    }
    in->sqld = 2;
    double sum = 0;
    for (int i = 0; i < kRows; ++i) {
        key = keyOf(prefix, i);
        setText(in->sqlvar[0], key);
        setText(in->sqlvar[1], item);
        isc_dsql_execute(st, &tr, &sel, 1, in);
        check(st);
        if (isc_dsql_fetch(st, &sel, 1, out) == 0)
            sum += v;
        isc_dsql_free_statement(st, &sel, DSQL_close);
    }
    isc_commit_transaction(st, &tr);
    check(st);
    const double t = seconds(start);
    isc_dsql_free_statement(st, &ins, DSQL_drop);
    isc_dsql_free_statement(st, &sel, DSQL_drop);
    isc_detach_database(st, &dbh);
    std::free(in);
    std::free(out);
    if (sum <= 0)
        std::exit(1);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestDatabase database(QStringLiteral("bench-data-layer"));
    db::Connection conn;
    database.connect(conn);
    // Warm both paths once so page cache and metadata are alike.
    runBare(database.params(), "W");
    double ours = 1e9, bare = 1e9;
    for (int round = 0; round < 7; ++round) {
        // Fresh keys each round: no deleted rows whose garbage collection
        // would run during the next measurement.
        ours = std::min(ours, runOurs(conn, "A" + QByteArray::number(round)));
        bare = std::min(bare, runBare(database.params(), "B" + QByteArray::number(round)));
    }
    std::printf("data layer: %d inserts + %d selects by key\n", kRows, kRows);
    std::printf("  ours  %.3f s CPU\n  bare  %.3f s CPU\n  ratio %.2fx (goal <= 1.15x)\n", ours, bare, ours / bare);
    return 0;
}
