#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bitpredict/grell/rotation_order.h"
#include "bitpredict/grell/sampled_rotation_order.h"
#include "tests/bitpredict/grell/block_fixtures.h"

using namespace grell;

namespace {

uint32_t nextRandom(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
}

std::string randomBytes(size_t size, uint32_t alphabet, uint32_t seed)
{
    std::string s;
    for (size_t i = 0; i < size; ++i) s += char(nextRandom(seed) % alphabet);
    return s;
}

// Blocks whose rotations agree far beyond the ranked sample's spacing, so
// that ranks have to be refined over several rounds, besides the small
// ones of the other sort tests.
std::vector<std::string> sampledBlocks()
{
    std::vector<std::string> blocks = tricky_blocks();
    const std::string unit = randomBytes(3000, 256, 5);
    std::string nearPeriodic;
    while (nearPeriodic.size() < 40000) nearPeriodic += unit;
    nearPeriodic[20011] ^= 1;
    blocks.push_back(nearPeriodic);
    std::string zerosAndOne(10000, '\0');
    zerosAndOne[7000] = 1;
    blocks.push_back(zerosAndOne);
    const std::string cycle = randomBytes(1500, 3, 7);
    std::string longPeriod; // exactly periodic, the cycle longer than the spacing
    while (longPeriod.size() < 12000) longPeriod += cycle;
    blocks.push_back(longPeriod);
    std::string padded; // zero runs of growing length between random bytes, as in executables
    uint32_t seed = 9;
    for (int run = 1; padded.size() < 60000; run += 97) {
        padded += randomBytes(size_t(1 + nextRandom(seed) % 200), 256, uint32_t(run));
        padded += std::string(size_t(run), '\0');
    }
    blocks.push_back(padded);
    // Runs of over 65536 positions that share their first bytes: zeros
    // with a byte set now and then, and a long stretch of one short cycle.
    std::string sparse(2 << 20, '\0');
    for (size_t at = 5; at < sparse.size(); at += 300007) sparse[at] = char(1 + at % 7);
    for (size_t at = 1 << 20; at < (3 << 19); ++at) sparse[at] = "abc"[at % 3];
    blocks.push_back(sparse);
    for (size_t n : {1023, 1024, 1025, 2049, 5000})
        blocks.push_back(randomBytes(n, 2, uint32_t(n)));
    blocks.push_back(randomBytes(20000, 256, 3));
    return blocks;
}

} // namespace

TEST(PrimitivePeriod, ShortestRepeatedCycle)
{
    const struct {
        std::string block;
        int32_t period;
    } cases[] = {
        {"a", 1}, {"aaaa", 1}, {"abab", 2}, {"abcabcabcabc", 3}, {"abaab", 5}, {"abaaba", 3},
        {std::string(1024, '\0'), 1}, {std::string(1000, 'x') + "y", 1001},
        // 210 = 2 * 3 * 5 * 7: the cycle takes some prime factors and not others.
        {[] { std::string s; while (s.size() < 210) s += "abcabd0123"; return s; }(), 10},
        {[] { std::string s; while (s.size() < 210) s += "abcabd"; return s; }(), 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(primitivePeriod(reinterpret_cast<const uint8_t*>(c.block.data()), int32_t(c.block.size())),
                  c.period)
            << c.block.substr(0, 20);
}

// Every run of the sixteen, sorted on its own, must be the whole block's
// order kept to that run's positions, and the order's other views must
// agree with it.
TEST(SampledRotationOrder, EachRunInTheWholeBlocksOrder)
{
    int round = 0;
    for (const std::string& s : sampledBlocks()) {
        const int32_t n = int32_t(s.size());
        const std::vector<uint8_t> given = withSlack(s);
        std::vector<uint8_t> b = given;
        std::vector<int32_t> whole(static_cast<size_t>(n));
        sortRotations(b.data(), n, whole.data());
        ASSERT_EQ(b, given);
        {
            // Half the blocks build their ranks in the scratch given.
            std::vector<int32_t> scratch(round++ % 2 ? size_t(n) : 0);
            const SampledRotationOrder order(b.data(), n, scratch.data(), int32_t(scratch.size()));
            const int32_t runLength = (n - 1) / 16 + 1;
            for (int32_t begin = 0; begin < n; begin += runLength) {
                const int32_t end = std::min(n, begin + runLength);
                std::vector<int32_t> expected;
                for (int32_t pos : whole)
                    if (pos >= begin && pos < end) expected.push_back(pos);
                std::vector<int32_t> work(expected.size()), run;
                const int32_t beforeZero = order.sortRange(begin, end, work.data(), [&run](const int32_t* p, int32_t count) {
                    run.insert(run.end(), p, p + count);
                });
                ASSERT_EQ(run, expected) << "block of " << n << " bytes, run from " << begin;
                int32_t smaller = 0;
                for (int32_t pos : whole) {
                    if (pos == 0) break;
                    smaller += pos >= begin && pos < end && order.before(pos, 0);
                }
                ASSERT_EQ(beforeZero, smaller) << "block of " << n << " bytes, run from " << begin;
            }
            for (int32_t k = 0; k + 1 < n; ++k) {
                ASSERT_TRUE(order.before(whole[size_t(k)], whole[size_t(k) + 1])) << n << " at " << k;
                ASSERT_FALSE(order.before(whole[size_t(k) + 1], whole[size_t(k)])) << n << " at " << k;
                ASSERT_LE(order.leadingBytes(whole[size_t(k)]), order.leadingBytes(whole[size_t(k) + 1]));
            }
            EXPECT_TRUE(order.before(0, -1));
            EXPECT_FALSE(order.before(-1, 0));
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_EQ(order.byteAt(i), given[size_t(i)]) << n << " at " << i;
                uint64_t lead = 0;
                for (int32_t k = 1; k <= 8; ++k) lead = (lead << 8) | given[size_t((i + k) % n)];
                ASSERT_EQ(order.leadingBytes(i), lead) << n << " at " << i;
            }
        }
        ASSERT_EQ(b, given) << "the block must be turned back, block of " << n << " bytes";
    }
}
