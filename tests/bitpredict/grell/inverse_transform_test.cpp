/*
 * Takes blocks through a forward transform built on sortRotations and asks both inverses for the
 * original bytes. The transformed bytes go first to countStarts, whose table both inverses then
 * read; each inverse fills its own work array and hands out the restored bytes through a callback.
 * An index other than the block's own must still yield exactly n bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bitpredict/grell/inverse_transform.h"
#include "bitpredict/grell/rotation_order.h"
#include "tests/bitpredict/grell/block_fixtures.h"

using namespace grell;

namespace {

struct Transformed {
    std::vector<uint8_t> bytes; // with slack
    int32_t primary;
};

Transformed transform(const std::string& s)
{
    const int32_t n = int32_t(s.size());
    std::vector<uint8_t> b(s.begin(), s.end());
    b.resize(s.size() + kBlockSlack);
    fillSlack(b.data(), n);
    std::vector<int32_t> order(static_cast<size_t>(n));
    sortRotations(b.data(), n, order.data());
    Transformed t;
    // Position pos names the rotation that starts one byte after it, so b[pos] is that rotation's
    // last byte. "banana" sorts to positions 4, 2, 0, 5, 3, 1 and gives "nnbaaa".
    for (int32_t pos : order) t.bytes.push_back(b[size_t(pos)]);
    t.primary = int32_t(std::find(order.begin(), order.end(), 0) - order.begin());
    t.bytes.resize(s.size() + kBlockSlack);
    fillSlack(t.bytes.data(), n);
    return t;
}

} // namespace

TEST(InverseTransform, BothMethodsRestoreEveryBlock)
{
    for (const std::string& s : tricky_blocks()) {
        const int32_t n = int32_t(s.size());
        const Transformed t = transform(s);
        int32_t start[257];
        countStarts(t.bytes.data(), n, start);
        // The entry after the last byte value closes the table, so it must equal the block size.
        EXPECT_EQ(start[256], n);

        std::string fast, slow;
        std::vector<int32_t> next(static_cast<size_t>(n));
        invertFast(t.bytes.data(), n, t.primary, start, next.data(), [&](uint8_t c) { fast += char(c); });
        std::vector<int32_t> sample(static_cast<size_t>(slowSampleCount(n)));
        invertSlow(t.bytes.data(), n, t.primary, start, sample.data(), [&](uint8_t c) { slow += char(c); });
        ASSERT_EQ(fast, s) << "fast, block of " << n;
        ASSERT_EQ(slow, s) << "slow, block of " << n;
    }
}

TEST(InverseTransform, PrimaryIndexCountsSmallerRotations)
{
    // "banana": rotations of positions 1..5 smaller than position 0's.
    const Transformed t = transform("banana");
    EXPECT_EQ(t.primary, 2);
}

TEST(InverseTransform, AnyInBoundsIndexStaysInBounds)
{
    // Damaged data still has a self-consistent count table, so every
    // primary index in range walks the block without leaving it.
    const std::string s = "the quick brown fox jumps over the lazy dog, again and again";
    const Transformed t = transform(s);
    const int32_t n = int32_t(s.size());
    int32_t start[257];
    countStarts(t.bytes.data(), n, start);
    // Both work arrays are shared by all the indexes tried, so a call starts with what the one
    // before it left there.
    std::vector<int32_t> next(static_cast<size_t>(n)), sample(static_cast<size_t>(slowSampleCount(n)));
    for (int32_t p = 0; p < n; ++p) {
        size_t fast = 0, slow = 0;
        invertFast(t.bytes.data(), n, p, start, next.data(), [&](uint8_t) { ++fast; });
        invertSlow(t.bytes.data(), n, p, start, sample.data(), [&](uint8_t) { ++slow; });
        EXPECT_EQ(fast, size_t(n));
        EXPECT_EQ(slow, size_t(n));
    }
}
