// Many storekeepers at once on one Firebird server: a stress program, not a
// test. It only measures and prints; the exit code is 0 unless it could not
// run. Each round creates a fresh database through the server (the one on
// 127.0.0.1 unless KORVEL_TEST_SERVER names another; KORVEL_TEST_USER /
// KORVEL_TEST_PASSWORD the login), then runs one mix:
//
//  stock        8 storekeepers on stocked positions (bench/stockclient.h);
//  first-use    8 storekeepers on an empty stock, so that stock rows are
//               made for the first time while they work;
//  master-data  the stock mix, and beside it one user editing places,
//               partners, a group and a collector's make-up in the editor
//               windows (bench/masterdataclient.h).
//
// Usage: bench_stress [stock] [first-use] [master-data] [--clients N]
// [--seconds N] [--rounds N]; without a mix all three run; the defaults are
// 8 clients, 20 s and 3 rounds (KORVEL_STRESS_CLIENTS, KORVEL_STRESS_SECONDS,
// KORVEL_STRESS_ROUNDS set other defaults).
//
// Printed per round: the movements and their refusals by text, the slowest
// movement, the movements over 1 s and the longest time in which no movement
// ended; for the master-data mix the saves by kind with their slowest and
// those over 1 s, the renames saved and refused; whether any message carried
// the server's own text; and whether the stock figures still add up (stock
// row = posted in - out, in quantity and value; stock row = open remainders
// of its lots).

#include "bench/benchenv.h"
#include "bench/masterdataclient.h"
#include "bench/stockclient.h"
#include "bench/stressfigures.h"
#include "core/datamodule.h"
#include "support/stock/engine_support.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <exception>
#include <thread>

namespace {

using namespace bench;

enum class Mix { Stock, FirstUse, MasterData };

const char *mixName(Mix mix)
{
    switch (mix) {
    case Mix::Stock:
        return "stock";
    case Mix::FirstUse:
        return "first-use";
    default:
        return "master-data";
    }
}

struct Options {
    std::vector<Mix> mixes;
    int clients = envInt("KORVEL_STRESS_CLIENTS", 8);
    int seconds = envInt("KORVEL_STRESS_SECONDS", 20);
    int rounds = envInt("KORVEL_STRESS_ROUNDS", 3);
};

// The options; nullopt after telling what is wrong.
std::optional<Options> parseOptions(const QStringList &args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        int *number = a == QLatin1String("--clients")   ? &o.clients
                      : a == QLatin1String("--seconds") ? &o.seconds
                      : a == QLatin1String("--rounds")  ? &o.rounds
                                                        : nullptr;
        if (number) {
            bool ok = false;
            *number = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (ok && *number > 0)
                continue;
        } else if (a == QLatin1String("stock")) {
            o.mixes.push_back(Mix::Stock);
            continue;
        } else if (a == QLatin1String("first-use")) {
            o.mixes.push_back(Mix::FirstUse);
            continue;
        } else if (a == QLatin1String("master-data")) {
            o.mixes.push_back(Mix::MasterData);
            continue;
        }
        QTextStream(stderr) << QStringLiteral("Ismeretlen vagy hibás paraméter: %1\nHasználat: bench_stress [stock] "
                                              "[first-use] [master-data] [--clients N] [--seconds N] "
                                              "[--rounds N] (N pozitív egész szám)")
                                   .arg(a)
                            << Qt::endl;
        return std::nullopt;
    }
    if (o.mixes.empty())
        o.mixes = {Mix::Stock, Mix::FirstUse, Mix::MasterData};
    return o;
}

// The items the clients move beside the world's A, B and the collector GY;
// in the stock and master-data mixes, A and B lie in every position from the start.
void buildWorld(StockWorld &world, Mix mix)
{
    for (const char *code : kStressItems)
        world.addItem(QLatin1String(code), 1, 10);
    if (mix == Mix::FirstUse)
        return;
    for (int p = 0; p < StressPositions(StockMix::Stocked); ++p)
        for (const char *code : {"A", "B"})
            world.addLot(QLatin1String(code), StressPosition(world.lists.ktghk, StockMix::Stocked, p).GetCode(), 40,
                         10);
    if (mix == Mix::MasterData)
        AddMasterDataWorld(world);
}

void runRound(Mix mix, int round, const Options &o)
{
    StockWorld world(QStringLiteral("stress-%1-%2").arg(QLatin1String(mixName(mix))).arg(round));
    buildWorld(world, mix);

    // The master-data user works on the program's own data module.
    std::unique_ptr<TDM> masterDataDm;
    std::unique_ptr<MasterDataClient> masterData;
    QElapsedTimer clock;
    StressFigures figures(clock);
    if (mix == Mix::MasterData) {
        masterDataDm = world.openSecond();
        DM = masterDataDm.get();
        CurrentUser = QStringLiteral("tellam");
        masterData = std::make_unique<MasterDataClient>(figures);
    }

    std::vector<std::unique_ptr<StockClient>> clients;
    for (int i = 0; i < o.clients; ++i)
        clients.push_back(std::make_unique<StockClient>(
            world, mix == Mix::FirstUse ? StockMix::FirstUse : StockMix::Stocked, i, figures));
    std::vector<std::exception_ptr> failures(clients.size());
    const qint64 untilMs = qint64(o.seconds) * 1000;
    clock.start();
    std::vector<std::thread> threads;
    for (size_t i = 0; i < clients.size(); ++i)
        threads.emplace_back([&, i] {
            try {
                clients[i]->run(untilMs, clock);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        });
    std::exception_ptr masterDataFailure;
    if (masterData) {
        try {
            masterData->run(untilMs, clock);
        } catch (...) {
            masterDataFailure = std::current_exception();
        }
    }
    for (auto &t : threads)
        t.join();
    const double wall = clock.elapsed() / 1000.0;
    masterData.reset();
    DM = nullptr;
    masterDataDm.reset();
    for (const auto &f : failures)
        if (f)
            std::rethrow_exception(f);
    if (masterDataFailure)
        std::rethrow_exception(masterDataFailure);

    std::printf("%s round %d: %d clients x %d s on %s (wall %.1f s)\n", mixName(mix), round, o.clients, o.seconds,
                qPrintable(world.tdb.params().database), wall);
    figures.print(StockInvariantProblems(world.dm->conDB));
}

int runStress(const QStringList &args)
{
    const std::optional<Options> options = parseOptions(args);
    if (!options)
        return 1;
    QTemporaryDir temp;   // the item window's working folder
    TempPath = temp.path() + QLatin1Char('/');
    for (const Mix mix : options->mixes)
        for (int round = 1; round <= options->rounds; ++round)
            runRound(mix, round, *options);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KORVEL_TEST_SERVER"))
        qputenv("KORVEL_TEST_SERVER", "127.0.0.1");
    return bench::reportingFailures([&] { return runStress(app.arguments()); });
}
