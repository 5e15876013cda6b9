#include "blocktext/first_hit_search.h"

#include "blocktext/byte_strings.h"

#include <cstring>

namespace parvell {

uint64_t Horspool_Pair_Hits = 0;

namespace {

struct ShiftTable {
    uint32_t shift[256];
    ShiftTable(const uint8_t* pattern, uint32_t m)
    {
        for (uint32_t& s : shift)
            s = m;
        for (uint32_t j = 0; j + 1 < m; ++j)
            shift[pattern[j]] = m - 1 - j;
    }
};

inline uint32_t pair_key(uint8_t first, uint8_t last)
{
    return last + 256u * first;
}

inline bool middle_equal(const uint8_t* window, const uint8_t* pattern, uint32_t m)
{
    return m < 3 || Compare_Bytes(window + 1, pattern + 1, m - 2) == 0;
}

// Horspool's scan testing the last byte, then the first, then bytes 1..m-2;
// calls hit(offset) for each occurrence until it returns true.
template <class Hit>
void horspool_pair_scan(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m, Hit hit)
{
    const ShiftTable table(pattern, m);
    const uint8_t first = pattern[0];
    const uint8_t last = pattern[m - 1];
    for (uint32_t pos = 0; pos <= n - m;) {
        const uint8_t c = text[pos + m - 1];
        if (c == last && text[pos] == first && middle_equal(text + pos, pattern, m) && hit(pos))
            return;
        pos += table.shift[c];
    }
}

// Every window tested on its last-plus-first pair, then bytes 1..m-2.
template <class Hit>
void pair_scan(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m, Hit hit)
{
    const uint32_t key = pair_key(pattern[0], pattern[m - 1]);
    for (uint32_t pos = 0; pos <= n - m; ++pos)
        if (pair_key(text[pos], text[pos + m - 1]) == key && middle_equal(text + pos, pattern, m) && hit(pos))
            return;
}

// The scan of the searches that switch at kPairPathLimit: Horspool's for
// long texts, where its skips pay for the table, the pair test for short.
template <class Hit>
void switching_scan(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m, Hit hit)
{
    if (n > kPairPathLimit)
        horspool_pair_scan(text, pattern, n, m, hit);
    else
        pair_scan(text, pattern, n, m, hit);
}

// The address of the first hit of a scan, or null.
template <class Scan>
const uint8_t* first_address(const uint8_t* text, Scan scan)
{
    const uint8_t* found = nullptr;
    scan([&](uint32_t pos) {
        found = text + pos;
        return true;
    });
    return found;
}

// The pattern cannot occur, or occurs at once (the empty pattern).
inline bool trivial(uint32_t n, uint32_t m)
{
    return m == 0 || m > n;
}

inline const uint8_t* trivial_address(const uint8_t* text, uint32_t m)
{
    return m == 0 ? text : nullptr;
}

inline uint32_t trivial_offset(uint32_t m)
{
    return m == 0 ? 0 : kNotFound;
}

} // namespace

namespace {

// Horspool's scan on the window's last byte, then (when asked) its first,
// then a compare of the first m - 1 bytes.
template <bool kTestFirstByte>
uint32_t horspool_offset(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m)
{
    if (trivial(n, m))
        return trivial_offset(m);
    const ShiftTable table(pattern, m);
    const uint8_t last = pattern[m - 1];
    for (uint32_t pos = 0; pos <= n - m;) {
        const uint8_t c = text[pos + m - 1];
        if (c == last && (!kTestFirstByte || text[pos] == pattern[0]) &&
            Compare_Bytes(text + pos, pattern, m - 1) == 0)
            return pos;
        pos += table.shift[c];
    }
    return kNotFound;
}

} // namespace

uint32_t Horspool_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m)
{
    return horspool_offset<false>(text, pattern, n, m);
}

uint32_t Horspool_Find_First_Byte(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m)
{
    return horspool_offset<true>(text, pattern, n, m);
}

uint32_t Brute_Force_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m)
{
    if (trivial(n, m))
        return trivial_offset(m);
    for (uint32_t pos = 0; pos <= n - m; ++pos)
        if (Compare_Bytes(text + pos, pattern, m) == 0)
            return pos;
    return kNotFound;
}

uint32_t Karp_Rabin_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m)
{
    if (trivial(n, m))
        return trivial_offset(m);
    // 2^(m-1) modulo 2^32 by doubling: a shift by m - 1 >= 32 would be
    // undefined, and the hash is taken modulo 2^32 anyway.
    uint32_t power = 1;
    for (uint32_t k = 1; k < m && power != 0; ++k)
        power <<= 1;
    uint32_t want = 0;
    uint32_t h = 0;
    for (uint32_t i = 0; i < m; ++i) {
        want = (want << 1) + pattern[i];
        h = (h << 1) + text[i];
    }
    for (uint32_t pos = 0;; ++pos) {
        if (h == want && Compare_Bytes(text + pos, pattern, m) == 0)
            return pos;
        if (pos == n - m)
            return kNotFound;
        h = ((h - text[pos] * power) << 1) + text[pos + m];
    }
}

const uint8_t* Pair_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m)
{
    if (trivial(n, m))
        return trivial_address(text, m);
    const uint32_t key = pair_key(pattern[0], pattern[m - 1]);
    for (uint32_t pos = 0; pos <= n - m; ++pos)
        if (pair_key(text[pos], text[pos + m - 1]) == key && Compare_Bytes(text + pos, pattern, m) == 0)
            return text + pos;
    return nullptr;
}

const uint8_t* Pair_Compare_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m)
{
    if (trivial(n, m))
        return trivial_address(text, m);
    const uint32_t key = pair_key(pattern[0], pattern[m - 1]);
    const uint8_t* end = text + (n - m);
    for (const uint8_t* w = text; w <= end; ++w) {
        if (pair_key(w[0], w[m - 1]) != key)
            continue;
        uint32_t k = 0;
        while (k < m && w[k] == pattern[k])
            ++k;
        if (k == m)
            return w;
    }
    return nullptr;
}

const uint8_t* Horspool_Pair_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m)
{
    if (trivial(n, m))
        return trivial_address(text, m);
    return first_address(text, [&](auto hit) { switching_scan(text, pattern, n, m, hit); });
}

const uint8_t* Horspool_Pair_Count(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m)
{
    if (trivial(n, m)) {
        if (m == 0)
            Horspool_Pair_Hits += static_cast<uint64_t>(n) + 1;
        return nullptr;
    }
    const auto count = [](uint32_t) {
        ++Horspool_Pair_Hits;
        return false;
    };
    switching_scan(text, pattern, n, m, count);
    return nullptr;
}

const uint8_t* Quadruplet_Find(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m)
{
    if (trivial(n, m))
        return trivial_address(text, m);
    // Short patterns have no 32-bit word to compare.
    if (m <= 3)
        return first_address(text, [&](auto hit) { pair_scan(text, pattern, n, m, hit); });
    if (n > kPairPathLimit)
        return first_address(text, [&](auto hit) { horspool_pair_scan(text, pattern, n, m, hit); });
    uint32_t want;
    memcpy(&want, pattern, 4);
    const uint8_t first = pattern[0];
    // After a word that matched but a longer pattern that did not, the next
    // offset cannot start a match when the pattern's second byte differs
    // from its first.
    const uint32_t after_false_hit = pattern[1] != first ? 2 : 1;
    const uint32_t last_window = n - m;
    for (uint32_t pos = 0; pos <= last_window;) {
        uint32_t word;
        memcpy(&word, text + pos, 4);
        if (word == want) {
            if (Compare_Bytes(text + pos + 1, pattern + 1, m - 1) == 0)
                return text + pos;
            pos += after_false_hit;
            continue;
        }
        uint32_t step = 4;
        for (uint32_t k = 1; k < 4 && pos + k <= last_window; ++k)
            if (text[pos + k] == first) {
                step = k;
                break;
            }
        pos += step;
    }
    return nullptr;
}

const uint8_t* Naive_Strstr(const uint8_t* text, const uint8_t* pattern)
{
    for (;; ++text) {
        uint32_t k = 0;
        while (pattern[k] != 0 && text[k] == pattern[k])
            ++k;
        if (pattern[k] == 0)
            return text;
        if (*text == 0)
            return nullptr;
    }
}

const uint8_t* Old_Strstr(const uint8_t* text, const uint8_t* pattern)
{
    const uint8_t first = pattern[0];
    if (first == 0)
        return text;
    const uint8_t second = pattern[1];
    for (; *text != 0; ++text) {
        if (*text != first)
            continue;
        if (second == 0)
            return text;
        if (text[1] != second)
            continue;
        // The rest two bytes per step; a zero in the pattern ends the match.
        const uint8_t* t = text + 2;
        const uint8_t* p = pattern + 2;
        for (;;) {
            if (p[0] == 0)
                return text;
            if (t[0] != p[0])
                break;
            if (p[1] == 0)
                return text;
            if (t[1] != p[1])
                break;
            t += 2;
            p += 2;
        }
    }
    return nullptr;
}

} // namespace parvell
