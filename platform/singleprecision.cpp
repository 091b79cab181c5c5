/*
 * Turns a float into the double of its shortest round-tripping decimal; infinities and NaN pass
 * through unchanged.
 */
#include "platform/singleprecision.h"

#include <charconv>
#include <cmath>

double DecimalOfSingle(float value)
{
    if (!std::isfinite(value))
        return double(value);
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = double(value);
    std::from_chars(buffer, written.ptr, shortest);
    return shortest;
}
