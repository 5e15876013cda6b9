#include "bitpredict/grell/sampled_rotation_order.h"

#include <algorithm>
#include <cstring>

#include "bitpredict/grell/rotation_order.h"
#include "bitpredict/grell/rotation_tournament.h"

namespace grell {
namespace {

// The ranked offsets within every span of 1024 bytes: 0..31 and the
// multiples of 32. For any two offsets some shift below 1024 takes both
// onto ranked ones (a difference cover), so two suffixes that agree that
// far are told apart by the ranks found there.
constexpr int32_t kSide = 32;
constexpr int32_t kSpan = kSide * kSide;
constexpr int32_t kRankedPerSpan = 2 * kSide - 1;
constexpr uint32_t kGroupStart = 0x80000000u;

int32_t rankedBelow(int32_t offset)
{
    return offset <= kSide ? offset : kSide + (offset - 1) / kSide;
}

// Place of ranked suffix x among all ranked suffixes, in position order.
int32_t sampleIndex(int32_t x)
{
    const int32_t offset = x % kSpan;
    return (x / kSpan) * kRankedPerSpan + (offset < kSide ? offset : kSide - 1 + offset / kSide);
}

int32_t sampleCount(int32_t period)
{
    return (period / kSpan) * kRankedPerSpan + rankedBelow(period % kSpan);
}

// Bytes to skip from suffix x so that it and a suffix `apart` bytes after
// it (mod 1024) both stand on ranked offsets: the nearest of the ranked
// pairs that far apart, one offset below 32 and one a multiple of 32, or
// two multiples of 32.
int32_t shiftToRanked(int32_t x, int32_t apart)
{
    constexpr int32_t kMask = kSpan - 1;
    const int32_t r = apart % kSide;
    if (r == 0) return (kSide - x % kSide) % kSide;
    const int32_t lowFirst = ((kSide - r) - x) & kMask;
    const int32_t multipleFirst = (-(apart - r) - x) & kMask;
    return std::min(lowFirst, multipleFirst);
}

// Buckets up to this size sort their keys beside their items.
constexpr int32_t kKeyedBucket = 1 << 16;

using KeyedItem = std::pair<uint64_t, int32_t>;

// Puts the items that `each` yields (the same ones, in the same order, on
// both calls) into `out` in the order of `less`, given `lead`, a key whose
// order never contradicts `less`: distributed by the key's top two bytes,
// then each bucket sorted on its own, in order. A bucket that is not too
// large sorts keys fetched once per item, so most comparisons read no
// block byte (ties compare with `less`), and is then handed to
// `sorted`; a larger one is handed unsorted to `large`. Both are called
// with the items, their count and the bucket's key.
template <class Each, class Lead, class Less, class Large, class Sorted>
void sortByLead(Each each, int32_t* out, Lead lead, Less less, std::vector<int32_t>& bucketStart,
                std::vector<KeyedItem>& keyed, Large large, Sorted sorted)
{
    constexpr size_t kBuckets = 65536;
    bucketStart.assign(kBuckets + 1, 0);
    each([&](int32_t v) { ++bucketStart[size_t(lead(v) >> 48) + 1]; });
    for (size_t b = 0; b < kBuckets; ++b) bucketStart[b + 1] += bucketStart[b];
    each([&](int32_t v) { out[bucketStart[size_t(lead(v) >> 48)]++] = v; });
    // Each bucket's start has moved to the next one's.
    int32_t from = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
        const int32_t to = bucketStart[b];
        const int32_t count = to - from;
        if (count > kKeyedBucket) {
            large(out + from, count, b);
        } else if (count > 0) {
            if (count > 1) {
                keyed.resize(size_t(count));
                for (int32_t k = 0; k < count; ++k) keyed[size_t(k)] = {lead(out[from + k]), out[from + k]};
                std::sort(keyed.begin(), keyed.end(), [&](const KeyedItem& a, const KeyedItem& b) {
                    return a.first != b.first ? a.first < b.first : less(a.second, b.second);
                });
                for (int32_t k = 0; k < count; ++k) out[from + k] = keyed[size_t(k)].second;
            }
            sorted(out + from, count, b);
        }
        from = to;
    }
}

} // namespace

SampledRotationOrder::SampledRotationOrder(uint8_t* block, int32_t n, int32_t* scratch, int32_t scratchSize)
    : block_(block), n_(n), period_(primitivePeriod(block, n)), first_(smallestShift(block, period_))
{
    // Turned to start at its smallest shift, the cycle is a word smaller
    // than each of its proper suffixes; for such a word the suffix order is
    // the order of the rotations starting at the same places.
    std::rotate(block_, block_ + first_, block_ + period_);
    try {
        buildRanks(scratch, scratchSize);
    } catch (...) {
        turnBack();
        throw;
    }
}

SampledRotationOrder::~SampledRotationOrder() { turnBack(); }

void SampledRotationOrder::turnBack()
{
    std::rotate(block_, block_ + (period_ - first_), block_ + period_);
}

int32_t SampledRotationOrder::shiftOf(int32_t i) const
{
    // Position i's rotation starts at byte i + 1 of the block.
    int32_t c = i + 1 == n_ ? 0 : i + 1;
    if (period_ < n_) c %= period_;
    c -= first_;
    return c < 0 ? c + period_ : c;
}

uint8_t SampledRotationOrder::byteAt(int32_t i) const
{
    int32_t c = period_ < n_ ? i % period_ : i;
    c -= first_;
    return block_[c < 0 ? c + period_ : c];
}

bool SampledRotationOrder::suffixLess(int32_t x, int32_t y) const
{
    const int32_t skip = shiftToRanked(x, (y - x) & (kSpan - 1));
    const int32_t restX = period_ - x;
    const int32_t restY = period_ - y;
    // Most rotations differ within their first eight bytes.
    if (restX >= 8 && restY >= 8) {
        uint64_t a, b;
        std::memcpy(&a, block_ + x, 8);
        std::memcpy(&b, block_ + y, 8);
        if (a != b) return __builtin_bswap64(a) < __builtin_bswap64(b);
    }
    const int32_t len = std::min({skip, restX, restY});
    if (len > 0)
        if (int c = std::memcmp(block_ + x, block_ + y, size_t(len))) return c < 0;
    // A suffix that ends first is the smaller.
    if (len < skip || restX == skip || restY == skip) return restX < restY;
    return rank_[sampleIndex(x + skip)] < rank_[sampleIndex(y + skip)];
}

bool SampledRotationOrder::before(int32_t i, int32_t j) const
{
    if (i < 0) return false;
    if (j < 0) return true;
    const int32_t x = shiftOf(i);
    const int32_t y = shiftOf(j);
    return x != y ? suffixLess(x, y) : i < j;
}

uint64_t SampledRotationOrder::leadingBytes(int32_t i) const
{
    const int32_t x = shiftOf(i);
    uint64_t v = 0;
    if (int64_t(x) + 8 <= period_) {
        std::memcpy(&v, block_ + x, 8);
        return __builtin_bswap64(v);
    }
    // The rotation wraps around the cycle (which may be shorter than 8).
    for (int k = 0, at = x; k < 8; ++k, at = at + 1 == period_ ? 0 : at + 1) v = (v << 8) | block_[at];
    return v;
}

void SampledRotationOrder::prefetch(int32_t i) const
{
    const int32_t x = shiftOf(i);
    __builtin_prefetch(block_ + x);
    __builtin_prefetch(block_ + (x == 0 ? period_ - 1 : x - 1));
    if (int64_t(x) + 8 <= period_) __builtin_prefetch(block_ + x + 7);
}

int32_t SampledRotationOrder::sortRange(int32_t begin, int32_t end, int32_t* work, const Emit& emit) const
{
    auto less = [this](int32_t i, int32_t j) { return before(i, j); };
    const size_t zeroBucket = size_t(leadingBytes(0) >> 48);
    int32_t beforeZero = 0;
    auto sorted = [&](const int32_t* items, int32_t count, size_t bucket) {
        if (bucket < zeroBucket) beforeZero += count;
        if (bucket == zeroBucket) beforeZero += int32_t(std::lower_bound(items, items + count, 0, less) - items);
        emit(items, count);
    };
    auto large = [&](int32_t* items, int32_t count, size_t bucket) {
        if (bucket < zeroBucket) beforeZero += count;
        beforeZero += mergeLargeBucket(items, count, bucket == zeroBucket, emit);
    };
    sortByLead(
        [begin, end](auto&& take) {
            for (int32_t i = begin; i < end; ++i) take(i);
        },
        work, [this](int32_t i) { return leadingBytes(i); }, less, bucketStart_, keyed_, large, sorted);
    return beforeZero;
}

// A bucket too large to sort beside its keys is mostly rotations that
// agree far beyond their first eight bytes, such as long runs of one
// value. Positions whose rotations start at the same offset modulo 32
// reach ranked ones together within 32 bytes, so each such class sorts
// cheaply on its own; the 32 classes are then merged, handed out a piece
// at a time. Returns how many come before position 0 if `countBeforeZero`.
int32_t SampledRotationOrder::mergeLargeBucket(int32_t* items, int32_t count, bool countBeforeZero,
                                               const Emit& emit) const
{
    auto classOf = [this](int32_t i) { return shiftOf(i) % kSide; };
    int32_t classStart[kSide + 1] = {};
    for (int32_t k = 0; k < count; ++k) ++classStart[classOf(items[k]) + 1];
    for (int c = 0; c < kSide; ++c) classStart[c + 1] += classStart[c];
    // In place: each item is swapped along until it lands in its class.
    int32_t fill[kSide];
    std::copy(classStart, classStart + kSide, fill);
    for (int c = 0; c < kSide; ++c) {
        while (fill[c] < classStart[c + 1]) {
            int32_t v = items[fill[c]];
            for (int d = classOf(v); d != c; d = classOf(v)) std::swap(v, items[fill[d]++]);
            items[fill[c]++] = v;
        }
    }
    auto less = [this](int32_t i, int32_t j) { return before(i, j); };
    for (int c = 0; c < kSide; ++c) std::sort(items + classStart[c], items + classStart[c + 1], less);

    int32_t head[kSide];
    int32_t next[kSide];
    for (int c = 0; c < kSide; ++c) {
        next[c] = classStart[c];
        head[c] = next[c] < classStart[c + 1] ? items[next[c]++] : -1;
    }
    RotationTournament<kSide> tournament(*this, head);
    int32_t piece[4096];
    int32_t used = 0;
    int32_t beforeZero = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int c = tournament.pick();
        const int32_t v = head[c];
        if (countBeforeZero) {
            if (before(v, 0))
                ++beforeZero;
            else
                countBeforeZero = false;
        }
        piece[used++] = v;
        if (used == int32_t(sizeof piece / sizeof piece[0])) {
            emit(piece, used);
            used = 0;
        }
        head[c] = next[c] < classStart[c + 1] ? items[next[c]++] : -1;
        tournament.update(c);
    }
    if (used > 0) emit(piece, used);
    return beforeZero;
}

// Ranks of the ranked suffixes by prefix doubling: first by their first
// 1024 bytes, then groups that still agree are split by the ranks found
// `depth` bytes further on, depth doubling each round. A rank is the place
// of its group's first member in `sorted`; every rank is consistent with
// the true order, so reading ranks already refined in the same round is
// sound.
void SampledRotationOrder::buildRanks(int32_t* scratch, int32_t scratchSize)
{
    const int32_t count = sampleCount(period_);
    rank_.reset(new int32_t[size_t(count)]);
    std::unique_ptr<int32_t[]> own;
    int32_t* sorted = scratch;
    if (!sorted || scratchSize < count) {
        own.reset(new int32_t[size_t(count)]);
        sorted = own.get();
    }
    // -1, 0 or 1 by the first 1024 bytes; a suffix that ends within them
    // is smaller than one it is a prefix of.
    auto prefixOrder = [this](int32_t x, int32_t y) {
        const int32_t restX = period_ - x;
        const int32_t restY = period_ - y;
        const int32_t len = std::min({kSpan, restX, restY});
        if (int c = std::memcmp(block_ + x, block_ + y, size_t(len))) return c < 0 ? -1 : 1;
        if (len == kSpan) return 0;
        return restX < restY ? -1 : restX > restY ? 1 : 0;
    };
    // The first eight bytes, zeros past the end: never against that order.
    auto lead = [this](int32_t x) {
        uint64_t v = 0;
        if (int64_t(x) + 8 <= period_) {
            std::memcpy(&v, block_ + x, 8);
            return __builtin_bswap64(v);
        }
        for (int32_t k = 0; k < 8; ++k) v = (v << 8) | (x + k < period_ ? block_[x + k] : 0);
        return v;
    };
    auto eachRanked = [this](auto&& take) {
        for (int64_t base = 0; base < period_; base += kSpan)
            for (int32_t offset = 0; offset < kSpan && base + offset < period_; offset += offset < kSide ? 1 : kSide)
                take(int32_t(base + offset));
    };
    auto prefixLess = [&](int32_t x, int32_t y) { return prefixOrder(x, y) < 0; };
    sortByLead(
        eachRanked, sorted, lead, prefixLess, bucketStart_, keyed_,
        [&](int32_t* items, int32_t n, size_t) { std::sort(items, items + n, prefixLess); },
        [](const int32_t*, int32_t, size_t) {});
    bool open = false;
    int32_t start = 0;
    for (int32_t t = 0; t < count; ++t) {
        if (t > 0) {
            if (prefixOrder(sorted[t - 1], sorted[t]) != 0)
                start = t;
            else
                open = true;
        }
        rank_[size_t(sampleIndex(sorted[t]))] = start;
    }
    for (int64_t depth = kSpan; open; depth *= 2) open = refineRanks(sorted, count, depth);
}

// One doubling round; true while some group still has several members.
bool SampledRotationOrder::refineRanks(int32_t* sorted, int32_t count, int64_t depth)
{
    // Members of a group agree in their first `depth` bytes, so a suffix
    // shorter than that is alone in its group; one of exactly that length
    // is the smallest of its group.
    auto key = [&](int32_t x) {
        const int64_t at = x + depth;
        return at < period_ ? rank_[size_t(sampleIndex(int32_t(at)))] : -1;
    };
    bool open = false;
    for (int32_t a = 0; a < count;) {
        int32_t b = a + 1;
        while (b < count && rank_[size_t(sampleIndex(sorted[b]))] == a) ++b;
        if (b - a > 1) {
            std::sort(sorted + a, sorted + b, [&](int32_t x, int32_t y) { return key(x) < key(y); });
            // All keys are read before any rank of the group changes: mark
            // where the keys change, then give each new group its rank.
            for (int32_t t = a + 1; t < b; ++t)
                if (key(sorted[t]) != key(int32_t(uint32_t(sorted[t - 1]) & ~kGroupStart)))
                    sorted[t] = int32_t(uint32_t(sorted[t]) | kGroupStart);
            int32_t start = a;
            for (int32_t t = a; t < b; ++t) {
                if (uint32_t(sorted[t]) & kGroupStart) {
                    sorted[t] = int32_t(uint32_t(sorted[t]) & ~kGroupStart);
                    if (t - start > 1) open = true;
                    start = t;
                }
                rank_[size_t(sampleIndex(sorted[t]))] = start;
            }
            if (b - start > 1) open = true;
        }
        a = b;
    }
    return open;
}

} // namespace grell
