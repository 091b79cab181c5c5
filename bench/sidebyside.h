#pragma once

// Side-by-side measurement for the benchmarks: two ways of doing the same work
// run in one process, round after round, the order alternating so that neither
// side always gets the warmer cache or the quieter moment. Each round gives one
// ratio (first side over second), for wall time and for the process's CPU time
// (the embedded engine runs in this process).
//
// Where a side runs in its round can weigh on its time: with both sides on one
// embedded database, the side that runs second is some 15-30% slower,
// whichever side it is (two copies of the same code give ratios near 0.85 and
// 1.2 by turns). The single
// rounds' ratios then fall in two heaps and their median lands anywhere in
// the gap between them. So each even round is paired with the odd round after
// it, where the order is the other way round, and the pair's ratio is the
// geometric mean of its two: the position cancels. The median of the pairs'
// ratios and their spread (10th to 90th percentile) are reported, and beside
// them the single rounds' medians with each side first, which show how much
// the position weighed.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

struct Times {
    double wall = 0;   // milliseconds
    double cpu = 0;    // milliseconds of this process's CPU time
};

inline double cpuNow()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

template <class F>
Times timed(F &&work)
{
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = cpuNow();
    work();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count(),
            cpuNow() - cpu0};
}

struct Spread {
    double median = 0, low = 0, high = 0;   // low/high: 10th and 90th percentile
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    auto at = [&values](double q) { return values[size_t(q * double(values.size() - 1) + 0.5)]; };
    return {at(0.5), at(0.1), at(0.9)};
}

struct PairResult {
    Spread wallRatio, cpuRatio;   // over pairs of rounds, one with each side first
    Spread wallA, wallB;          // milliseconds per round
    double wallAFirst = 0, wallBFirst = 0;   // median wall ratio of the rounds a, or b, ran first
};

// The geometric means of the ratios of rounds 2k and 2k+1.
inline std::vector<double> pairedRatios(const std::vector<double> &ratios)
{
    std::vector<double> paired;
    for (size_t i = 0; i + 1 < ratios.size(); i += 2)
        paired.push_back(std::sqrt(ratios[i] * ratios[i + 1]));
    return paired;
}

inline std::vector<double> everyOther(const std::vector<double> &values, size_t from)
{
    std::vector<double> picked;
    for (size_t i = from; i < values.size(); i += 2)
        picked.push_back(values[i]);
    return picked;
}

// Runs `rounds` rounds of a and b; in even rounds a goes first, in odd ones b.
// prepare(round) runs before each round, outside the measurement. A pair whose
// CPU time is nothing on the b side counts for wall time only.
inline PairResult comparePair(int rounds, const std::function<void(int)> &prepare,
                              const std::function<void(int)> &a, const std::function<void(int)> &b)
{
    std::vector<double> wallRatios, cpuRatios, wallA, wallB;
    for (int round = 0; round < rounds; ++round) {
        if (prepare)
            prepare(round);
        Times ta, tb;
        if (round % 2 == 0) {
            ta = timed([&] { a(round); });
            tb = timed([&] { b(round); });
        } else {
            tb = timed([&] { b(round); });
            ta = timed([&] { a(round); });
        }
        wallRatios.push_back(ta.wall / tb.wall);
        cpuRatios.push_back(tb.cpu > 0 ? ta.cpu / tb.cpu : 0);
        wallA.push_back(ta.wall);
        wallB.push_back(tb.wall);
    }
    std::vector<double> cpuPaired;
    for (const double r : pairedRatios(cpuRatios))
        if (r > 0)
            cpuPaired.push_back(r);
    return {spreadOf(pairedRatios(wallRatios)),
            spreadOf(cpuPaired),
            spreadOf(wallA),
            spreadOf(wallB),
            spreadOf(everyOther(wallRatios, 0)).median,
            spreadOf(everyOther(wallRatios, 1)).median};
}

inline void print(const char *what, const PairResult &r, const char *a, const char *b, double goal)
{
    std::printf("%s\n", what);
    std::printf("  %s %.3f ms, %s %.3f ms (median wall per round)\n", a, r.wallA.median, b, r.wallB.median);
    std::printf("  ratio wall %.2f [%.2f-%.2f]  cpu %.2f [%.2f-%.2f]  (median [p10-p90] over pairs of rounds, "
                "goal <= %.2f)\n",
                r.wallRatio.median, r.wallRatio.low, r.wallRatio.high, r.cpuRatio.median, r.cpuRatio.low,
                r.cpuRatio.high, goal);
    std::printf("  single rounds: wall ratio %.2f with %s first, %.2f with %s first\n", r.wallAFirst, a,
                r.wallBFirst, b);
    std::fflush(stdout);
}

} // namespace bench
