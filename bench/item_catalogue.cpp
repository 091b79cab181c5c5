// The master item window with a large catalogue, side by side with isql-fb
// running the same statements on the same database.
//
// The benchmark uses a database of KORVEL_BENCH_ITEMS items (default 20000),
// each with two property values, on the Firebird server named by
// KORVEL_TEST_SERVER (default 127.0.0.1; user and password from
// KORVEL_TEST_USER / KORVEL_TEST_PASSWORD, as the server tests take them).
// Generating a large catalogue takes a while, so the database file is kept in
// KORVEL_BENCH_CACHE (default <tmp>/korvel-bench-cache) and used again by the
// next run with the same item count and schema. KORVEL_BENCH_ROUNDS rounds
// (default 100); in each, the two sides of a comparison take turns at going
// first:
//
//  1. opening "Törzs" (window built, shown and activated) against isql-fb
//     printing the name list the window loads (goal: at most 2x);
//  2. opening the item picker as a stock window does (window, search page,
//     every item listed) against the same isql-fb run (goal: at most 2x);
//  3. the search with every field empty, read to its last hit, against isql-fb
//     printing every row of the same statement (goal: at most 1.3x);
//  4. re-activating the item window after another window was active: the CPU
//     time of this process (goal: under 50 ms).
//
// Printed: the median time of each side and the median of the per-round
// ratios with its spread (10th to 90th percentile).

#include "bench/benchenv.h"
#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "masterdata/frmtorzstetelek.h"
#include "masterdata/itempicker.h"
#include "masterdata/torzskereses.h"
#include "masterdata/torzstalalatok.h"
#include "platform/clock.h"
#include "platform/sqlscript.h"
#include "sidebyside.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using bench::envInt;

QString schemaFile()
{
    return QStringLiteral(KORVEL_SOURCE_DIR "/sql/schema.sql");
}

// Master data, two property definitions and `items` items with a value of
// each; names in several Hungarian stems, all different.
void generate(db::Connection &c, int items)
{
    const auto exec = [&c](const QString &sql) { c.executeImmediate(sql); };
    exec(QStringLiteral("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szállító Kft', 1)"));
    exec(QStringLiteral("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Gyártó Zrt', 0)"));
    exec(QStringLiteral("INSERT INTO TCSOPORTOK (FNEV, FLEIRAS, FFUNKCIO) VALUES ('Kötőelemek', '', 0)"));
    exec(QStringLiteral("INSERT INTO TTIPUSOK (FNEV, FCSOPORT, FLEIRAS) VALUES ('Csavar', 1, '')"));
    exec(QStringLiteral("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)"));
    exec(QStringLiteral("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS, FLEIRAS) VALUES ('Szín', 1, '')"));
    exec(QStringLiteral("INSERT INTO TTULAJDONSAGOK (FNEV, FTIPUS, FLEIRAS) VALUES ('Hossz', 3, '')"));
    exec(QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K VARCHAR(70); DECLARE N VARCHAR(100); BEGIN "
             "WHILE (I < %1) DO BEGIN "
             "K = 'T' || LPAD(:I, 7, '0'); "
             "N = DECODE(MOD(:I, 8), 0, 'Hatlapfejű csavar', 1, 'Élvédő profil', 2, 'Őrölt kávé', "
             "3, 'Ütvefúró szár', 4, 'Zsalupapír', 5, 'Alátét', 6, 'Csapágy', 'Ónozott huzal') "
             "|| ' M' || MOD(:I, 97) || ' - ' || :I; "
             "INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, FDEFBESZAR, "
             "FDEFELADAR, FMINKESZLET, FBESZIDO, FEGYSEG, FITJ, FLEIRAS, FIDO, FUSER) VALUES (:K, 'R-' || :I, :N, "
             "1, 2, 1, 1, 10.5 + MOD(:I, 13), 15.25 + MOD(:I, 7), MOD(:I, 20), MOD(:I, 30), 'DB', '7318', "
             "'Leírás ' || :I, '2024-03-05 10:00:00', 'tellam'); "
             "INSERT INTO TTULAJERTEK (FRAKTKOD, FTULAJDONSAG, FSTRING, FDOUBLE) VALUES (:K, 1, "
             "DECODE(MOD(:I, 3), 0, 'piros', 1, 'kék', 'zöld'), 0); "
             "INSERT INTO TTULAJERTEK (FRAKTKOD, FTULAJDONSAG, FSTRING, FDOUBLE) VALUES (:K, 2, MOD(:I, 200), "
             "MOD(:I, 200)); "
             "I = I + 1; END END")
             .arg(items));
}

// The cached database of this item count and schema, made when missing.
db::ConnectionParams catalogue(int items)
{
    QFile schema(schemaFile());
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no schema file\n");
        std::exit(1);
    }
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(schema.readAll(), QCryptographicHash::Sha1).toHex().left(10));
    const QString dir = qEnvironmentVariable("KORVEL_BENCH_CACHE", QDir::tempPath() + QStringLiteral("/korvel-bench-cache"));
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
    const QString path = QStringLiteral("%1/items-%2-%3.fdb").arg(dir).arg(items).arg(hash);
    db::ConnectionParams p;
    p.database = qEnvironmentVariable("KORVEL_TEST_SERVER") + QLatin1Char(':') + path;
    p.userName = qEnvironmentVariable("KORVEL_TEST_USER", QStringLiteral("SYSDBA"));
    p.password = qEnvironmentVariable("KORVEL_TEST_PASSWORD", QStringLiteral("masterkey"));
    if (QFileInfo::exists(path)) {
        std::printf("database %s (cached)\n", qPrintable(path));
        return p;
    }
    std::printf("generating %d items into %s ...\n", items, qPrintable(path));
    std::fflush(stdout);
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    db::ConnectionParams making = p;
    making.database = qEnvironmentVariable("KORVEL_TEST_SERVER") + QLatin1Char(':') + partial;
    {
        db::Connection c;
        c.createDatabase(making);
        sqlscript::runFile(c, schemaFile());
        generate(c, items);
        c.close();
    }
    // Only a complete catalogue is kept under the name the next run looks for.
    if (!QFile::rename(partial, path)) {
        std::fprintf(stderr, "cannot rename %s\n", qPrintable(partial));
        std::exit(1);
    }
    return p;
}

class Isql {
public:
    Isql(const db::ConnectionParams &p, const QString &dir, const QString &name, const QString &sql)
        : m_out(dir + QLatin1Char('/') + name + QStringLiteral(".out"))
    {
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".sql");
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            std::exit(1);
        f.write(sql.toLatin1() + ";\n");
        m_args = QStringList{QStringLiteral("-q"),        QStringLiteral("-ch"), QStringLiteral("ISO8859_2"),
                             QStringLiteral("-user"),     p.userName,            QStringLiteral("-password"),
                             p.password,                  QStringLiteral("-i"),  file,
                             p.database};
    }
    void run() const
    {
        QProcess isql;
        isql.setStandardOutputFile(m_out);
        isql.start(QStringLiteral("isql-fb"), m_args);
        isql.waitForFinished(-1);
        if (isql.exitCode() != 0) {
            std::fprintf(stderr, "isql-fb: %s\n", isql.readAllStandardError().constData());
            std::exit(1);
        }
    }
    qint64 printed() const { return QFileInfo(m_out).size(); }

private:
    QString m_out;
    QStringList m_args;
};

void flush()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void printRatio(const char *what, const bench::PairResult &r, const char *a, const char *b, double goal)
{
    std::printf("%s\n", what);
    std::printf("  %s %.1f ms, %s %.1f ms (median wall per round)\n", a, r.wallA.median, b, r.wallB.median);
    std::printf("  ratio %.2f [%.2f-%.2f]  (median [p10-p90], goal <= %.1f)\n", r.wallRatio.median,
                r.wallRatio.low, r.wallRatio.high, goal);
    std::fflush(stdout);
}

} // namespace

namespace {

int runBenchmark(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KORVEL_TEST_SERVER"))
        qputenv("KORVEL_TEST_SERVER", "127.0.0.1");
    QApplication app(argc, argv);
    applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const int items = envInt("KORVEL_BENCH_ITEMS", 20000);
    const int rounds = envInt("KORVEL_BENCH_ROUNDS", 100);
    // KORVEL_BENCH_PARTS picks the parts to run (default "1234").
    const QString parts = qEnvironmentVariable("KORVEL_BENCH_PARTS", QStringLiteral("1234"));
    const auto part = [&parts](char p) { return parts.contains(QLatin1Char(p)); };

    QTemporaryDir temp;
    TempPath = temp.path() + QLatin1Char('/');
    const db::ConnectionParams params = catalogue(items);
    auto dm = std::make_unique<TDM>();
    DM = dm.get();
    DM->conDB.open(params);

    const Isql names(params, temp.path(), QStringLiteral("names"),
                     DM->definition(QStringLiteral("qTorzsNevek")).sql);
    const Isql search(params, temp.path(), QStringLiteral("search"),
                      BuildTorzsKereses(DM->definition(QStringLiteral("qTorzsAlap")).sql, {}).sql);

    QWidget other;   // the window active before the item window comes back
    other.setWindowTitle(QStringLiteral("Kiadás munkalapra"));
    other.show();

    const auto openWindow = [&] {
        auto *w = new TfrmTorzsTetelek(nullptr);
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        return w;
    };
    // Warm both up: server cache, statement preparation.
    delete openWindow();
    names.run();
    search.run();

    // 1. Opening "Törzs".
    if (part('1')) {
        int namesShown = 0;
        const auto windowOpen = bench::comparePair(
            rounds, nullptr,
            [&](int) {
                std::unique_ptr<TfrmTorzsTetelek> w(openWindow());
                namesShown = w->findChild<QComboBox *>(QStringLiteral("cbo_Nev"))->count();
            },
            [&](int) { names.run(); });
        std::printf("items %d, rounds %d, names %d (isql-fb printed %lld bytes)\n", items, rounds, namesShown,
                    names.printed());
        printRatio("opening \"Törzs\" / isql-fb printing the name list", windowOpen, "window", "isql-fb", 2.0);
    }

    // 2. Opening the picker from a stock window.
    if (part('2')) {
        int firstHits = 0;
        const auto pickerOpen = bench::comparePair(
            rounds, [&](int) { flush(); },
            [&](int) {
                QPointer<TfrmTorzsTetelek> picker = OpenItemPicker(&other);
                firstHits = picker->Talalatok().rowCount();
                delete picker.data();
            },
            [&](int) { names.run(); });
        printRatio("opening the item picker / isql-fb printing the name list", pickerOpen, "picker", "isql-fb", 2.0);
        std::printf("  (the picker shows its first %d hits at once, the rest arrive while it is open)\n", firstHits);
    }

    // 3. The search with every field empty, read to its last hit.
    std::unique_ptr<TfrmTorzsTetelek> w(openWindow());
    w->ShowSearchPage();
    if (part('3')) {
        int hits = 0;
        std::vector<double> firstShown;
        const auto searchAll = bench::comparePair(
            rounds, nullptr,
            [&](int) {
                const bench::Times t = bench::timed([&] { w->btn_KeresesClick(); });
                firstShown.push_back(t.wall);
                w->Talalatok().fetchAll();
                hits = w->Talalatok().rowCount();
            },
            [&](int) { search.run(); });
        if (hits != items) {
            std::fprintf(stderr, "the search found %d of %d items\n", hits, items);
            return 1;
    }
    printRatio("search, every item read / isql-fb printing the same statement", searchAll, "search", "isql-fb", 1.3);
    const bench::Spread shown = bench::spreadOf(firstShown);
    std::printf("  first hits shown after %.1f ms [%.1f-%.1f] (isql-fb printed %lld bytes)\n", shown.median,
                shown.low, shown.high, search.printed());
    }

    // 4. Re-activation after another window was active.
    if (part('4')) {
        std::vector<double> cpu, wall;
        for (int i = 0; i < rounds; ++i) {
            QApplication::setActiveWindow(&other);
            QApplication::processEvents();
            const bench::Times t = bench::timed([&] {
                QApplication::setActiveWindow(w.get());
                QApplication::processEvents();
            });
            cpu.push_back(t.cpu);
            wall.push_back(t.wall);
    }
    const bench::Spread c = bench::spreadOf(cpu), wl = bench::spreadOf(wall);
    std::printf("re-activating \"Törzs\"\n  cpu %.1f ms [%.1f-%.1f], wall %.1f ms [%.1f-%.1f]  (median [p10-p90], "
                "goal: cpu < 50 ms)\n",
                c.median, c.low, c.high, wl.median, wl.low, wl.high);
    std::fflush(stdout);
    }
    w.reset();
    DM = nullptr;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::reportingFailures([&] { return runBenchmark(argc, argv); });
}
