// A query window's result grid against isql-fb fetching the same statement
// from the same database, side by side in one run.
//
// KORVEL_BENCH_QUERY chooses the window: "mozgas" (default), the movement
// query over KORVEL_BENCH_ROWS movement rows (default 20000), or "keszlet",
// the stock query over KORVEL_BENCH_ROWS result rows (default 100000) in 200
// runs of warehouse and group, so with 200 "Sum:" rows. The database lives on
// the Firebird server named by KORVEL_TEST_SERVER (default 127.0.0.1; user and
// password from KORVEL_TEST_USER / KORVEL_TEST_PASSWORD, as the server tests
// take them). It is generated once and kept in KORVEL_BENCH_CACHE (default
// /var/tmp/korvel-bench), named by the query, the row count and the schema,
// since a million rows take minutes to make; "off" makes a fresh one.
//
// KORVEL_BENCH_ROUNDS rounds (default 100) each time both: "&OK" of the window
// (statement file, query, grid filled with its subtotals, view laid out) and
// isql-fb printing every row of the same statement; the two take turns at
// going first. Every second round a parameter change comes first, as the user
// makes it; the others press "&OK" again on the shown result.
//
// Printed: the median time of each, the median of the per-round ratios with
// its interquartile range (goal: at most 1.3), the time of the clearing a
// parameter change makes against the fill (goal: at most the fill), and the
// process's peak resident memory (VmHWM) above the window without a result,
// against the length of the result's texts, after the first fill and over
// all fills (goal: at most 3x each).

#include "bench/benchenv.h"
#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/mozgasstatements.h"
#include "platform/clock.h"
#include "platform/sqlscript.h"
#include "queries/frmanyagmozgasquery.h"
#include "queries/frmkeszletquery.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>
#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::envInt;

qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 statusBytes(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// Starts the peak (VmHWM) again from the present resident size.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// CPU seconds of this process, and of its finished children.
double ownCpu()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double childrenCpu()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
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

void exec(db::Connection &c, const QString &sql)
{
    c.executeImmediate(sql);
}

// Master data for the joins and rows movement rows over 100 items, 2 cost
// centres, 3 partners and the movement kinds of the schema.
void makeMovements(db::Connection &c, int rows)
{
    exec(c, "INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Főraktár', 1)");
    exec(c, "INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Műhely költséghely', 0)");
    for (const char *name : {"Szállító Kft", "Gyártó Zrt", "Vevő Bt"})
        exec(c, QStringLiteral("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('%1', 1)").arg(QString::fromUtf8(name)));
    exec(c, "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Kötőelemek', 0)");
    exec(c, "INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('Csavar', 1)");
    exec(c, "INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)");
    exec(c, "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 100) DO BEGIN "
            "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FEGYSEG, "
            "FMINKESZLET) VALUES ('CS-' || :I, 'R-' || :I, 'Hatlapfejű csavar M' || :I, 1, 2, 1, 1, 'DB', 5); "
            "I = I + 1; END END");
    // The recording times differ by seconds, as real ones do.
    exec(c, QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                "INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FANYAGNEV, FNETTOAR, FEGYSEG, FMENNYISEG, "
                "FKTGH_ROL, FKTGH_RE, FCEG, FBIZONYLATSZAM, FUSER, FELOZMENY, FKONYVELVE, FIDO, FFIFO) VALUES ("
                "'2024-03-05 00:00:00', 4, 'CS-' || MOD(:I, 100), 'Hatlapfejű csavar M' || MOD(:I, 100), "
                "12.5 + MOD(:I, 7), 'DB', 1 + MOD(:I, 13), '000100000001000000010000000100000001', "
                "'000200000002000000020000000200000002', 1 + MOD(:I, 3), 'BIZ-' || :I, 'tellam', 0, 1, "
                "DATEADD(:I SECOND TO TIMESTAMP '2024-03-05 08:00:00'), 0); I = I + 1; END END")
                .arg(rows));
}

// rows stock rows in 2 warehouses x 100 groups (one type each): rows / 2
// items, each held in both warehouses, so the stock query gives rows rows in
// 200 runs of warehouse and group.
void makeStock(db::Connection &c, int rows)
{
    exec(c, "INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Főraktár', 1)");
    exec(c, "INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Mellékraktár', 1)");
    exec(c, "INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szállító Kft', 1)");
    exec(c, "INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)");
    exec(c, "EXECUTE BLOCK AS DECLARE G INTEGER = 1; BEGIN WHILE (G <= 100) DO BEGIN "
            "INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Kötőelemek ' || :G, 0); "
            "INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('Csavar ' || :G, :G); G = G + 1; END END");
    exec(c, QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FEGYSEG, "
                "FMINKESZLET) VALUES ('K-' || :I, 'R-' || :I, 'Hatlapfejű csavar M' || MOD(:I, 30) || 'x' || :I, "
                "1, 1, 1 + MOD(:I, 100), 1, 'DB', 5); "
                "INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK, FUSER) VALUES "
                "('000100000001000000010000000100000001', 'K-' || :I, 1 + MOD(:I, 13), "
                "(1 + MOD(:I, 13)) * (12.5 + MOD(:I, 7)), 'tellam'); "
                "INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK, FUSER) VALUES "
                "('000200000001000000010000000100000001', 'K-' || :I, 2 + MOD(:I, 5), "
                "(2 + MOD(:I, 5)) * (10.25 + MOD(:I, 3)), 'tellam'); "
                "I = I + 1; END END")
                .arg(rows / 2));
}

// The database of the benchmark: taken from the cache when there, else made
// (and kept when a cache folder is given).
class BenchDatabase {
public:
    BenchDatabase(const QString &kind, int rows, const std::function<void(db::Connection &, int)> &fill)
    {
        const QString cache = qEnvironmentVariable("KORVEL_BENCH_CACHE", QStringLiteral("/var/tmp/korvel-bench"));
        if (cache == QLatin1String("off")) {
            m_fresh = std::make_unique<TestDatabase>(QStringLiteral("bench-query-grid"));
            m_params = m_fresh->params();
            db::Connection c;
            c.open(m_params);
            fill(c, rows);
            c.close();
            return;
        }
        QFile schema(TestDatabase::schemaFile());
        schema.open(QIODevice::ReadOnly);
        const QByteArray tag = QCryptographicHash::hash(schema.readAll() + "v2", QCryptographicHash::Sha1).toHex().left(8);
        QDir().mkpath(cache);
        QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        const QString path = QStringLiteral("%1/query_grid-%2-%3-%4.fdb").arg(cache, kind).arg(rows).arg(QString::fromLatin1(tag));
        m_params.userName = qEnvironmentVariable("KORVEL_TEST_USER", QStringLiteral("SYSDBA"));
        m_params.password = qEnvironmentVariable("KORVEL_TEST_PASSWORD", QStringLiteral("masterkey"));
        const QString server = qEnvironmentVariable("KORVEL_TEST_SERVER") + QLatin1Char(':');
        if (!QFile::exists(path)) {
            std::printf("making %s (once)...\n", qPrintable(path));
            std::fflush(stdout);
            const QString building = path + QStringLiteral(".part");
            QFile::remove(building);
            m_params.database = server + building;
            {
                db::Connection c;
                c.createDatabase(m_params);
                sqlscript::runFile(c, TestDatabase::schemaFile());
                fill(c, rows);
                c.close();
            }
            if (!QFile::rename(building, path)) {
                std::fprintf(stderr, "cannot keep %s\n", qPrintable(path));
                std::exit(1);
            }
        }
        m_params.database = server + path;
    }

    const db::ConnectionParams &params() const { return m_params; }

private:
    std::unique_ptr<TestDatabase> m_fresh;
    db::ConnectionParams m_params;
};

} // namespace

namespace {

int runBenchmark(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    appclock::readTimeZoneOnce();   // as the program does
    if (qEnvironmentVariableIsEmpty("KORVEL_TEST_SERVER"))
        qputenv("KORVEL_TEST_SERVER", "127.0.0.1");
    QApplication app(argc, argv);
    const bool stock = qEnvironmentVariable("KORVEL_BENCH_QUERY") == QLatin1String("keszlet");
    const int rows = envInt("KORVEL_BENCH_ROWS", stock ? 100000 : 20000);
    const int rounds = envInt("KORVEL_BENCH_ROUNDS", 100);

    QTemporaryDir temp;
    TempPath = temp.path() + QLatin1Char('/');
    BenchDatabase database(stock ? QStringLiteral("keszlet") : QStringLiteral("mozgas"), rows,
                           stock ? &makeStock : &makeMovements);
    auto dm = std::make_unique<TDM>();
    DM = dm.get();
    DM->conDB.open(database.params());
    engine::BindEngineStatements(*DM);

    std::unique_ptr<TfrmLekerdezes> window;
    QString sql;
    int codeParam = 0;
    int expectedRows = rows + 1;
    if (stock) {
        auto *w = new TfrmKeszletQuery(nullptr);
        window.reset(w);
        sql = w->BuildStatement().sql();
        codeParam = TfrmKeszletQuery::pRaktarikod;
        expectedRows = rows + 1 + 200;
    } else {
        auto *w = new TfrmAnyagMozgasQuery(nullptr);
        window.reset(w);
        sql = w->BuildStatement().sql();
        codeParam = TfrmAnyagMozgasQuery::pRaktariKod;
    }
    window->show();
    QApplication::processEvents();
    const QString sqlFile = temp.filePath(QStringLiteral("isql.sql"));
    {
        QFile f(sqlFile);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("SET HEADING ON;\n" + sql.toLatin1() + ";\n");
    }
    const db::ConnectionParams &p = database.params();
    const QStringList isqlArgs{QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("ISO8859_2"),
                               QStringLiteral("-user"), p.userName, QStringLiteral("-password"), p.password,
                               QStringLiteral("-i"), sqlFile, p.database};

    const QString isqlOut = temp.filePath(QStringLiteral("isql.out"));
    std::vector<double> ourCpu, isqlCpu;
    const auto runIsql = [&]() {
        QProcess isql;
        isql.setStandardOutputFile(isqlOut);
        const double cpu0 = childrenCpu();
        QElapsedTimer t;
        t.start();
        isql.start(QStringLiteral("isql-fb"), isqlArgs);
        isql.waitForFinished(-1);
        const double s = double(t.nsecsElapsed()) * 1e-9;
        isqlCpu.push_back(childrenCpu() - cpu0);
        if (isql.exitCode() != 0) {
            std::fprintf(stderr, "isql-fb: %s\n", isql.readAllStandardError().constData());
            std::exit(1);
        }
        return s;
    };

    // The code paths warm up on a small result (one item), which is then
    // dropped; the memory counts from the window without a result.
    window->SetParamValue(codeParam, stock ? QStringLiteral("K-1") : QStringLiteral("CS-1"));
    window->SetParamChecked(codeParam, true);
    window->btnOKClick();
    QApplication::processEvents();
    window->SetParamChecked(codeParam, false);
    window->ClearGrid();
    QApplication::processEvents();
    malloc_trim(0);
    const qint64 baseline = statusBytes("VmRSS");
    const bool peakKnown = resetPeak();
    const qint64 heapBaseline = heapInUse();

    qint64 heap = 0, text = 0, firstPeak = 0;
    int fills = 0;
    const auto runOurs = [&](bool parameterChange) {
        // Every other round a parameter change comes first, as the user makes
        // it: the former result goes. Otherwise "&OK" is pressed again.
        double clear = -1;
        if (parameterChange) {
            QElapsedTimer c;
            c.start();
            window->SetParamChecked(codeParam, false);
            window->ClearGrid();
            clear = double(c.nsecsElapsed()) * 1e-9;
        }
        const double cpu0 = ownCpu();
        QElapsedTimer t;
        t.start();
        window->btnOKClick();
        QApplication::processEvents();   // the view takes the new rows
        const double s = double(t.nsecsElapsed()) * 1e-9;
        ourCpu.push_back(ownCpu() - cpu0);
        heap = heapInUse() - heapBaseline;
        text = window->Results().grid().textLength();
        if (++fills == 1)
            firstPeak = statusBytes("VmHWM") - baseline;
        if (window->Results().rowCount() != expectedRows) {
            std::fprintf(stderr, "the grid has %d rows, not %d\n", window->Results().rowCount(), expectedRows);
            std::exit(1);
        }
        return std::pair{s, clear};
    };

    runIsql();   // warms the server's cache
    std::vector<double> ours, theirs, ratios, clears;
    for (int i = 0; i < rounds; ++i) {
        double b = 0;
        std::pair<double, double> o;
        if (i % 2 == 0) {
            o = runOurs(i % 4 == 0);
            b = runIsql();
        } else {
            b = runIsql();
            o = runOurs(i % 4 == 1);
        }
        ours.push_back(o.first);
        theirs.push_back(b);
        ratios.push_back(o.first / b);
        if (o.second >= 0)
            clears.push_back(o.second / o.first);
    }
    const qint64 allPeak = statusBytes("VmHWM") - baseline;
    // The clearing a parameter change makes, on the grid the last fill left.
    QElapsedTimer c;
    c.start();
    window->SetParamChecked(codeParam, false);
    window->ClearGrid();
    const double lastClear = double(c.nsecsElapsed()) * 1e-9;

    std::printf("%s query: rows %d (grid rows %d), rounds %d, columns %d\n", stock ? "stock" : "movement", rows,
                expectedRows, rounds, window->Results().colCount());
    std::printf("grid fill      median %.3f s\n", median(ours));
    std::printf("isql-fb        median %.3f s (%lld bytes printed)\n", median(theirs),
                qint64(QFileInfo(isqlOut).size()));
    std::printf("cpu            median %.3f s ours, %.3f s isql-fb (the server's time is in neither)\n",
                median(ourCpu), median(isqlCpu));
    std::printf("ratio          median %.3f, interquartile %.3f - %.3f, min %.3f, max %.3f (goal <= 1.3)\n",
                median(ratios), quantile(ratios, 0.25), quantile(ratios, 0.75),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    if (!clears.empty())
        std::printf("clear / fill   median %.4f (last clear %.4f s; goal <= 1)\n", median(clears), lastClear);
    std::printf("text           %.1f MB in the result's cells\n", double(text) / 1e6);
    if (peakKnown)
        std::printf("peak memory    VmHWM %.1f MB above the window without a result after the first fill: %.2fx the "
                    "text; over all %d fills: %.1f MB, %.2fx (goal <= 3)\n",
                    double(firstPeak) / 1e6, double(firstPeak) / double(text), fills, double(allPeak) / 1e6,
                    double(allPeak) / double(text));
    else
        std::printf("peak memory    not measured: /proc/self/clear_refs cannot be written here\n");
    std::printf("heap left      %.1f MB after the last fill: %.2fx the text\n", double(heap) / 1e6,
                double(heap) / double(text));
    std::fflush(stdout);
    window.reset();
    DM = nullptr;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::reportingFailures([&] { return runBenchmark(argc, argv); });
}
