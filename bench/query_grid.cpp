// The movement query's result grid against isql-fb fetching the same
// statement from the same database, side by side in one run.
//
// The benchmark makes a database on the Firebird server named by
// KORVEL_TEST_SERVER (default 127.0.0.1; user and password from
// KORVEL_TEST_USER / KORVEL_TEST_PASSWORD, as the server tests take them) with
// KORVEL_BENCH_ROWS movement rows (default 20000), then runs KORVEL_BENCH_ROUNDS
// rounds (default 100). Each round times both: "&OK" of the movement query
// window (statement file, query, grid filled, view laid out) and isql-fb
// printing every row of the same statement; the two take turns at going first.
//
// Printed: the median time of each, the median of the per-round ratios with
// its interquartile range (goal: at most 1.3), the time of the clearing a
// parameter change makes against the fill (goal: at most the fill), and the
// heap the result takes against the length of its texts (goal: at most 3x).

#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/mozgasstatements.h"
#include "queries/frmanyagmozgasquery.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t lo = size_t(at);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

void exec(const QString &sql)
{
    DM->conDB.executeImmediate(sql);
}

// Master data for the joins and rows movement rows over 100 items, 2 cost
// centres, 3 partners and the movement kinds of the schema.
void makeMovements(int rows)
{
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Főraktár', 1)");
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Műhely költséghely', 0)");
    for (const char *name : {"Szállító Kft", "Gyártó Zrt", "Vevő Bt"})
        exec(QStringLiteral("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('%1', 1)").arg(QString::fromUtf8(name)));
    exec("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Kötőelemek', 0)");
    exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('Csavar', 1)");
    exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)");
    exec("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 100) DO BEGIN "
         "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FEGYSEG, "
         "FMINKESZLET) VALUES ('CS-' || :I, 'R-' || :I, 'Hatlapfejű csavar M' || :I, 1, 2, 1, 1, 'DB', 5); "
         "I = I + 1; END END");
    exec(QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
             "INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FANYAGNEV, FNETTOAR, FEGYSEG, FMENNYISEG, "
             "FKTGH_ROL, FKTGH_RE, FCEG, FBIZONYLATSZAM, FUSER, FELOZMENY, FKONYVELVE, FIDO, FFIFO) VALUES ("
             "'2024-03-05 10:00:00', 4, 'CS-' || MOD(:I, 100), 'Hatlapfejű csavar M' || MOD(:I, 100), "
             "12.5 + MOD(:I, 7), 'DB', 1 + MOD(:I, 13), '000100000001000000010000000100000001', "
             "'000200000002000000020000000200000002', 1 + MOD(:I, 3), 'BIZ-' || :I, 'tellam', 0, 1, "
             "'2024-03-05 10:00:00', 0); I = I + 1; END END")
             .arg(rows));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KORVEL_TEST_SERVER"))
        qputenv("KORVEL_TEST_SERVER", "127.0.0.1");
    QApplication app(argc, argv);
    const int rows = envInt("KORVEL_BENCH_ROWS", 20000);
    const int rounds = envInt("KORVEL_BENCH_ROUNDS", 100);

    QTemporaryDir temp;
    TempPath = temp.path() + QLatin1Char('/');
    TestDatabase database(QStringLiteral("bench-query-grid"));
    auto dm = std::make_unique<TDM>();
    DM = dm.get();
    DM->conDB.open(database.params());
    engine::BindEngineStatements(*DM);
    makeMovements(rows);

    auto window = std::make_unique<TfrmAnyagMozgasQuery>(nullptr);
    window->show();
    QApplication::processEvents();
    const QString sqlFile = temp.filePath(QStringLiteral("isql.sql"));
    {
        QFile f(sqlFile);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("SET HEADING ON;\n" + window->BuildStatement().sql().toLatin1() + ";\n");
    }
    const db::ConnectionParams &p = database.params();
    const QStringList isqlArgs{QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("ISO8859_2"),
                               QStringLiteral("-user"), p.userName, QStringLiteral("-password"), p.password,
                               QStringLiteral("-i"), sqlFile, p.database};

    const QString isqlOut = temp.filePath(QStringLiteral("isql.out"));
    const auto runIsql = [&]() {
        QProcess isql;
        isql.setStandardOutputFile(isqlOut);
        QElapsedTimer t;
        t.start();
        isql.start(QStringLiteral("isql-fb"), isqlArgs);
        isql.waitForFinished(-1);
        const double s = double(t.nsecsElapsed()) * 1e-9;
        if (isql.exitCode() != 0) {
            std::fprintf(stderr, "isql-fb: %s\n", isql.readAllStandardError().constData());
            std::exit(1);
        }
        return s;
    };
    malloc_trim(0);
    const qint64 baseline = heapInUse();   // the window without a result
    qint64 heap = 0, text = 0;
    const auto runOurs = [&]() {
        // A parameter change first, as the user makes it: the former result goes.
        QElapsedTimer c;
        c.start();
        window->SetParamChecked(TfrmAnyagMozgasQuery::pMunkalap, false);
        window->ClearGrid();
        const double clear = double(c.nsecsElapsed()) * 1e-9;
        QElapsedTimer t;
        t.start();
        window->btnOKClick();
        QApplication::processEvents();   // the view takes the new rows
        const double s = double(t.nsecsElapsed()) * 1e-9;
        heap = heapInUse() - baseline;
        text = window->Results().grid().textLength();
        if (window->Results().rowCount() != rows + 1) {
            std::fprintf(stderr, "the grid has %d rows\n", window->Results().rowCount());
            std::exit(1);
        }
        return std::pair{s, clear};
    };

    runOurs();   // warm both up: server cache, first statement preparation
    runIsql();
    std::vector<double> ours, theirs, ratios, clears;
    for (int i = 0; i < rounds; ++i) {
        double a = 0, b = 0;
        std::pair<double, double> o;
        if (i % 2 == 0) {
            o = runOurs();
            b = runIsql();
        } else {
            b = runIsql();
            o = runOurs();
        }
        a = o.first;
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
        clears.push_back(o.second / a);
    }
    // The clearing a parameter change makes, on the grid the last fill left.
    QElapsedTimer c;
    c.start();
    window->SetParamChecked(TfrmAnyagMozgasQuery::pMunkalap, false);
    window->ClearGrid();
    const double lastClear = double(c.nsecsElapsed()) * 1e-9;

    std::printf("rows %d, rounds %d, columns %d\n", rows, rounds, window->Results().colCount());
    std::printf("grid fill      median %.3f s\n", median(ours));
    std::printf("isql-fb        median %.3f s (%lld bytes printed)\n", median(theirs),
                qint64(QFileInfo(isqlOut).size()));
    std::printf("ratio          median %.3f, interquartile %.3f - %.3f, min %.3f, max %.3f (goal <= 1.3)\n",
                median(ratios), quantile(ratios, 0.25), quantile(ratios, 0.75),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    std::printf("clear / fill   median %.4f (last clear %.4f s; goal <= 1)\n", median(clears), lastClear);
    std::printf("memory         %.1f MB heap for %.1f MB of text: %.2fx (goal <= 3)\n", double(heap) / 1e6,
                double(text) / 1e6, double(heap) / double(text));
    std::fflush(stdout);
    window.reset();
    DM = nullptr;
    return 0;
}
