#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace bitpredict {

// The logistic curve 4096 / (1 + e^(-d/256)) sampled every 128 steps of d.
inline constexpr uint32_t logistic_points[33] = {
    1, 2, 3, 6, 10, 16, 27, 45, 73, 120, 194, 310, 488, 747, 1101, 1546, 2047,
    2549, 2994, 3348, 3607, 3785, 3901, 3975, 4022, 4050, 4068, 4079, 4085,
    4089, 4092, 4093, 4094};

// A stretched value d to a 12-bit probability, interpolating the points.
constexpr int32_t logistic(int32_t d)
{
    if (d > 2047) return 4095;
    if (d < -2047) return 0;
    const int32_t w = d & 127;
    const int32_t i = (d >> 7) + 16;
    return int32_t((logistic_points[i] * uint32_t(128 - w) + logistic_points[i + 1] * uint32_t(w) + 64) >> 7);
}

namespace detail {
constexpr std::array<int16_t, 4096> makeLogitTable()
{
    std::array<int16_t, 4096> t{};
    int32_t fill = 0;
    for (int32_t x = -2047; x <= 2047; ++x) {
        const int32_t v = logistic(x);
        for (int32_t j = fill; j <= v; ++j) t[std::size_t(j)] = int16_t(x);
        if (v + 1 > fill) fill = v + 1;
    }
    t[4095] = 2047;
    return t;
}
} // namespace detail

// The inverse of logistic: entry p is the smallest d with logistic(d) >= p.
// Computed by the compiler, so it exists before any coding starts.
inline constexpr std::array<int16_t, 4096> logit_table = detail::makeLogitTable();

} // namespace bitpredict
