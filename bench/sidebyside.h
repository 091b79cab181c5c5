#pragma once

// Side-by-side measurement for the benchmarks: two ways of doing the same work
// run in one process, round after round, the order alternating so that neither
// side always gets the warmer cache or the quieter moment. Each round gives one
// ratio (first side over second); the median of those ratios and their spread
// (the 10th to 90th percentile) are reported, for wall time and for the
// process's CPU time (the embedded engine runs in this process).

#include <algorithm>
#include <chrono>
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
    Spread wallRatio, cpuRatio;
    Spread wallA, wallB;   // milliseconds per round
};

// Runs `rounds` rounds of a and b; in even rounds a goes first, in odd ones b.
// prepare(round) runs before each round, outside the measurement.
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
        if (tb.cpu > 0)
            cpuRatios.push_back(ta.cpu / tb.cpu);
        wallA.push_back(ta.wall);
        wallB.push_back(tb.wall);
    }
    return {spreadOf(wallRatios), spreadOf(cpuRatios), spreadOf(wallA), spreadOf(wallB)};
}

inline void print(const char *what, const PairResult &r, const char *a, const char *b, double goal)
{
    std::printf("%s\n", what);
    std::printf("  %s %.3f ms, %s %.3f ms (median wall per round)\n", a, r.wallA.median, b, r.wallB.median);
    std::printf("  ratio wall %.2f [%.2f-%.2f]  cpu %.2f [%.2f-%.2f]  (median [p10-p90], goal <= %.2f)\n",
                r.wallRatio.median, r.wallRatio.low, r.wallRatio.high, r.cpuRatio.median, r.cpuRatio.low,
                r.cpuRatio.high, goal);
    std::fflush(stdout);
}

} // namespace bench
