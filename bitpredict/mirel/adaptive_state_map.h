#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirel {

namespace detail {
constexpr std::array<int32_t, 1024> makeReciprocals()
{
    std::array<int32_t, 1024> r{};
    for (int32_t i = 0; i < 1024; ++i) r[std::size_t(i)] = 16384 / (2 * i + 3);
    return r;
}
} // namespace detail

// 16384 / (2i + 3): the step size for an entry seen i times.
inline constexpr std::array<int32_t, 1024> reciprocal_table = detail::makeReciprocals();

// One adaptive entry: a 22-bit probability of a 1 above a 10-bit count.
// The probability moves by 2 / (2n + 3) of its error, so young entries
// learn fast and old ones settle.
inline void trainEntry(uint32_t& e, int y, uint32_t limit)
{
    const uint32_t n = e & 1023;
    const int32_t p = int32_t(e >> 10);
    if (n < limit)
        ++e;
    else
        e = (e & 0xfffffc00u) | limit;
    // The product can pass 2^31 for a fresh entry; it is meant to wrap in
    // 32 bits, which the sum then undoes.
    const int64_t step = int64_t(((y << 22) - p) >> 3) * reciprocal_table[n];
    e += uint32_t(step) & 0xfffffc00u;
}

// Maps a context (a bit-history state, or a match context) to a
// probability, remembering the entry it used so the next bit trains it.
class AdaptiveStateMap {
public:
    explicit AdaptiveStateMap(size_t entries) : t_(entries, 1u << 31) {}

    // Back to the state as built.
    void reset()
    {
        std::fill(t_.begin(), t_.end(), 1u << 31);
        last_ = 0;
    }

    void train(int y, uint32_t limit) { trainEntry(t_[last_], y, limit); }

    // Selects the entry for `cx`; returns its 12-bit probability.
    int32_t use(size_t cx)
    {
        last_ = cx;
        return int32_t(t_[cx] >> 20);
    }

    uint32_t entry(size_t i) const { return t_[i]; }
    size_t lastIndex() const { return last_; }

private:
    std::vector<uint32_t> t_;
    size_t last_ = 0;
};

} // namespace mirel
