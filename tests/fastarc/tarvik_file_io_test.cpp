// The file layer's unbuffered mode: whole 64 KiB transfers, the look-ahead
// and the final cut, seen from the bytes that come out.

#include "fastarc/file_io.h"
#include "fastarc/settings.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarvik;

namespace {

// The unbuffered switch is a global that outlives a test, so it is set before each test and
// cleared after it. Left on, it would change how later tests in the same process read and write.
struct Unbuffered : ::testing::Test {
    suite::TempDir dir;
    void SetUp() override
    {
        settings.unbuffered = true;
        // This sets the largest single request to 100400 bytes, the limit that the last test steps
        // over by one.
        aio_reserve(100000 + 400);
    }
    void TearDown() override { settings.unbuffered = false; }
};

} // namespace

TEST_F(Unbuffered, WritesArePaddedToWholeBlocksAndCutAtClose)
{
    const std::string data = suite::pseudoRandomBytes(70000, 4);
    ASSERT_TRUE(aopen_write(dir.file("a")));
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    EXPECT_EQ(awrite(bytes, 100), 100u);
    // The second write crosses the 64 KiB border: 70000 bytes are one whole block of 65536 and
    // 4464 bytes more. Padded, the file would be 131072 bytes long until the close cuts it.
    EXPECT_EQ(awrite(bytes + 100, 69900), 69900u);
    // The count is of the bytes handed in, without padding.
    EXPECT_EQ(total_written(), 70000u);
    ASSERT_TRUE(aclose_write());
    EXPECT_EQ(suite::readFile(dir.file("a")), data);

    ASSERT_TRUE(aopen_write(dir.file("empty")));
    ASSERT_TRUE(aclose_write());
    EXPECT_EQ(suite::readFile(dir.file("empty")), "");
}

TEST_F(Unbuffered, ReadsOfAnySizeComeFromTheLookAhead)
{
    const std::string data = suite::pseudoRandomBytes(300000, 5);
    suite::writeFile(dir.file("src"), data);
    ASSERT_TRUE(aopen_read(dir.file("src")));
    std::vector<uint8_t> buffer(100400);
    std::string got;
    // The first six requests add up to 266047 bytes, so the last one finds 33953 left and must
    // come back short. Between them are requests smaller than a block, exactly a block and larger
    // than one.
    for (size_t n : {100u, 100000u, 10u, 65536u, 1u, 100400u, 100400u}) {
        const size_t count = aread(n, buffer.data());
        got.append(reinterpret_cast<const char*>(buffer.data()), count);
        if (count < n)
            break;
    }
    EXPECT_EQ(got, data);
    aclose_read();

    suite::writeFile(dir.file("tiny"), "a hundred bytes? no, fewer");
    ASSERT_TRUE(aopen_read(dir.file("tiny")));
    // The text is 26 bytes long. A short count marks the end of the file, and a further read gives
    // 0.
    EXPECT_EQ(aread(100, buffer.data()), 26u);
    EXPECT_EQ(aread(100, buffer.data()), 0u);
    aclose_read();
}

TEST_F(Unbuffered, RequestsAboveTheReservationAreAnInternalError)
{
    suite::writeFile(dir.file("src"), std::string(200000, 'x'));
    std::vector<uint8_t> buffer(100401);
    // EXPECT_EXIT runs the block in a child process, so the exit does not end the test program.
    // The pattern is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(
        {
            aopen_read(dir.file("src"));
            aread(100401, buffer.data());
        },
        ::testing::ExitedWithCode(255), "Internal error, aread\\(100401\\) with largest_request == 100400");
    // awrite is held to the same limit and reports it with the same text as aread.
    EXPECT_EXIT(
        {
            aopen_write(dir.file("dst"));
            awrite(buffer.data(), 100401);
        },
        ::testing::ExitedWithCode(255), "Internal error, aread\\(100401\\) with largest_request == 100400");
    // fatal removed the destination it had open.
    EXPECT_FALSE(suite::fileExists(dir.file("dst")));
}
