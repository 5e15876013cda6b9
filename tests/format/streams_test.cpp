#include <gtest/gtest.h>

#include <vector>

#include "format/libtesk.h"
#include "tests/format/byte_streams.h"

namespace {

using formattest::StringReader;

// Tests the byte streams and the Array class behind the tables. Two small stream classes implement
// only the single-byte call, so the block read and write under test are the defaults of the base
// classes. The Array tests resize repeatedly and dirty the contents each time, so memory reused
// without clearing would be noticed.
class CountingReader : public libtesk::Reader {
public:
    int get() override
    {
        ++calls;
        // Three bytes, then the end on every later call.
        return calls <= 3 ? 'x' : -1;
    }
    int calls = 0;
};

class RecordingWriter : public libtesk::Writer {
public:
    void put(int c) override { values.push_back(c); }
    std::vector<int> values;
};

TEST(Streams, DefaultReadStopsAtEndAndIgnoresEmptyRequests)
{
    CountingReader r;
    char buf[16];
    EXPECT_EQ(r.read(buf, 0), 0);
    EXPECT_EQ(r.read(buf, -5), 0);
    // Neither a zero nor a negative length may touch the source.
    EXPECT_EQ(r.calls, 0);
    EXPECT_EQ(r.read(buf, 10), 3);
    EXPECT_EQ(std::string(buf, 3), "xxx");
}

TEST(Streams, DefaultWritePassesBytesAsUnsigned)
{
    RecordingWriter w;
    const char data[] = {'\xFF', 0, 'A'};
    // The first byte may be -1 as a char but has to arrive as 255, since -1 means the end of a
    // stream.
    w.write(data, 3);
    w.write(data, -1);
    EXPECT_EQ(w.values, (std::vector<int>{255, 0, 65}));
    formattest::StringWriter s;
    s.put(-1);
    EXPECT_EQ(s.data, std::string(1, '\xFF'));
}

TEST(Streams, MemoryReaderGivesUnsignedBytes)
{
    const char data[] = {'\xFF', '\x80', 0};
    libtesk::MemoryReader r(data);
    EXPECT_EQ(r.get(), 255);
    EXPECT_EQ(r.get(), 128);
    EXPECT_EQ(r.get(), 0);
}

TEST(Array, SizesAlignmentAndZeroFill)
{
    // The second argument is a shift: 5 << 3 gives 40 elements.
    libtesk::Array<uint32_t> a(5, 3);
    ASSERT_EQ(a.size(), 40u);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a.begin()) % 64, 0u);
        for (uint64_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i], 0u);
            a[i] = 0xDEADBEEF;
        }
        // Sizes 7, 8 and 9 follow the 40.
        a.resize(7 + round);
    }
    a.resize(0, 7);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.begin(), nullptr);
}

// Tables of a large page or more start on one (outside the sanitizer, which
// keeps every array on its heap) and keep the zeroed slack behind them
// that generated code may read, whatever the previous contents were.
TEST(Array, LargeTablesStartOnALargePageWithTheirSlackBehind)
{
    const uintptr_t largePage = uintptr_t(2) << 20;
    libtesk::Array<uint32_t> a;
    // With four bytes each these are 2 MiB exactly, one element more, 6 MiB, and 1 MiB, which is
    // below a large page.
    for (uint64_t n : {uint64_t(1) << 19, (uint64_t(1) << 19) + 1, uint64_t(3) << 19, uint64_t(1) << 18}) {
        for (int round = 0; round < 2; ++round) {
            a.resize(n);
            const uintptr_t address = reinterpret_cast<uintptr_t>(a.begin());
            EXPECT_EQ(address % 64, 0u) << n;
            if (libtesk::kTablesOnLargePages && n * 4 >= largePage) {
                EXPECT_EQ(address % largePage, 0u) << n;
            }
            // The last two positions lie past the size, in the slack of at least 16 elements. They
            // are overwritten too, so the second round shows whether resize clears them again.
            const uint64_t ends[] = {0, 1, n / 2, n - 1, n, n + 15};
            for (uint64_t i : ends) {
                EXPECT_EQ(a[i], 0u) << n << " at " << i;
                a[i] = 0xDEADBEEF;
            }
        }
    }
    a.resize(0);
    EXPECT_EQ(a.begin(), nullptr);
}

TEST(Array, OversizedRequestsFailThroughTheErrorPath)
{
    libtesk::Array<uint8_t> a(10);
    // Doubling past 64 bits fails before anything is freed.
    EXPECT_THROW(a.resize(1, 64), libtesk::Error);
    EXPECT_EQ(a.size(), 10u);
    libtesk::Array<uint32_t> b(10);
    // 2^62 elements of four bytes are 2^64 bytes, which does not fit 64 bits. Unlike the failed
    // shift above, this leaves the array empty.
    EXPECT_THROW(b.resize(uint64_t(1) << 62), libtesk::Error);
    EXPECT_EQ(b.size(), 0u);
    // Larger than the machine's memory: refused, not overcommitted.
    try {
        // 2^50 elements of four bytes are 4 PiB.
        b.resize(1, 50);
        FAIL();
    } catch (const libtesk::Error& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
    }
    EXPECT_EQ(b.size(), 0u);
}

} // namespace
