/*
 * Checks the decisions made around compression and extraction: how files become pieces and pieces
 * become jobs, which job starts first, how archived records compare with the disk, and what the
 * block transforms put out. Planning turns names into segment records, and the same records then
 * feed the job planners, the piece reader and the comparison. tesk::settings is shared global
 * state that these calls read, so a test sets it before the call it is meant to affect. Errors
 * inside a piece or a job travel as thrown C strings.
 */
#include "archiver/compress_job.h"
#include "archiver/extract_job.h"
#include "archiver/file_scan.h"
#include "archiver/file_to_compress.h"
#include "archiver/job.h"
#include "settings_fixture.h"

#include "format/sha1.h"

#include "tests/support/run_program.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using tesk_test::SettingsTest;

class Planning : public SettingsTest {};

// Block size must be set before the call, because planning happens here. The files stay on disk as
// long as the caller's dir does, so the names in the returned records remain usable.
tesk::SegmentList piecesOf(const std::vector<std::pair<std::string, size_t>>& files, const suite::TempDir& dir)
{
    tesk::FileNameMap map;
    for (const auto& [name, size] : files) {
        suite::writeFile(dir.file(name), std::string(size, 'x'));
        map.names[dir.file(name)] = true;
    }
    tesk::SegmentList records;
    tesk::planPieces(map, records);
    return records;
}

TEST_F(Planning, PiecesBlocksAndJobs)
{
    suite::TempDir dir;
    tesk::settings.blockSize = 1000000;
    tesk::SegmentList records = piecesOf({{"f", 2500000}}, dir);
    ASSERT_EQ(records.size(), 3u);
    // Before compression csize holds the piece's offset in its file: 2500000 bytes in blocks of
    // 1000000 give offsets 0, 1000000 and 2000000, the last piece being 500000 long.
    EXPECT_EQ(records[2].csize, 2000000);
    EXPECT_EQ(records[2].size, 500000);
    for (const auto& r : records) {
        EXPECT_TRUE(r.beginsBlock());
        EXPECT_EQ(r.status, '<');
    }
    tesk::JobList jobs;
    tesk::planCompressionJobs(records, 0, jobs);
    EXPECT_EQ(jobs.size(), 1u);
    tesk::settings.threadCount = 2;
    // Emptied so that the next count comes from the second plan alone. With two threads each of
    // the three blocks becomes its own job, so there may be more jobs than threads.
    jobs.clear();
    tesk::planCompressionJobs(records, 0, jobs);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[2].number, 2);
    EXPECT_EQ(jobs[2].total, 500000);
}

TEST_F(Planning, SolidBlocksAndEmptyFiles)
{
    suite::TempDir dir;
    // With -1 all files share one solid block: only the first record begins a block, and eight
    // threads still get a single job because the block is not divided.
    tesk::settings.blockSize = -1;
    tesk::settings.threadCount = 8;
    tesk::SegmentList records = piecesOf({{"a", 10}, {"b", 0}, {"c", 5}}, dir);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].beginsBlock());
    EXPECT_FALSE(records[1].beginsBlock());
    EXPECT_EQ(records[1].size, 0);
    tesk::JobList jobs;
    tesk::planCompressionJobs(records, 0, jobs);
    EXPECT_EQ(jobs.size(), 1u);

    tesk::settings.blockSize = 16000000;
    records = piecesOf({{"empty", 0}}, dir);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].size, 0);
    EXPECT_TRUE(records[0].beginsBlock());
    tesk::settings.blockSize = 0;
    records = piecesOf({{"empty", 0}}, dir); // one piece per file, of length 0: no endless loop
    ASSERT_EQ(records.size(), 1u);
}

TEST_F(Planning, LargestReadyJobStartsFirst)
{
    tesk::SegmentList records(4);
    // Jobs 1 and 2 tie at 9 and must take the two slots first, then job 0 with 5, then job 3 with
    // 1.
    const int totals[] = {5, 9, 9, 1};
    for (int i = 0; i < 4; ++i)
        records[i].size = totals[i];
    tesk::JobList jobs;
    for (int i = 0; i < 4; ++i)
        jobs.emplace_back(i, 0, i, i + 1, records);
    tesk::settings.threadCount = 2;
    // Each job holds its slot until the next start has been seen, so the
    // recorded order is the scheduler's, whatever the threads' timing.
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> started;
    tesk::runJobs(jobs, [&](tesk::Job& job) {
        std::unique_lock<std::mutex> lock(m);
        started.push_back(job.number);
        // The first job waits for 2 starts, the second for 3, the third for 4, so one slot comes
        // free per start. The cap of 4 lets the last job go at once, and the time limit below
        // keeps a scheduler that starts too few jobs from hanging the test.
        const size_t wanted = std::min<size_t>(started.size() + 1, 4);
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return started.size() >= wanted; });
        if (job.number == 3)
            throw "a failing job";
    });
    ASSERT_EQ(started.size(), 4u);
    // The first two jobs run side by side and may reach the lock in either order, so only these
    // two entries are sorted; the order of the rest is checked as recorded.
    std::sort(started.begin(), started.begin() + 2);
    EXPECT_EQ(started, (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(jobs[0].state, tesk::OK);
    EXPECT_EQ(jobs[3].state, tesk::ERR);
    // runJobs must have joined its threads before returning, after a failure too: destroying a
    // std::thread that is still joinable ends the program.
    for (const tesk::Job& job : jobs)
        EXPECT_FALSE(job.thread.joinable());
}

TEST_F(Planning, ExtractionJobsCoverBlocksUpToTheLastExtractedRecord)
{
    tesk::SegmentList records(5);
    // A value of -1 continues the block before it, so the blocks are records 0-1, record 2 and
    // records 3-4. Only record 3 is to be extracted: the job skips the first two blocks by their
    // compressed sizes, 100 + 101 + 102 = 303, and ends at 4, leaving out record 4.
    const int blockMB[] = {1, -1, 1, 1, -1};
    const char status[] = {'=', '=', '=', '>', '='};
    for (int i = 0; i < 5; ++i) {
        records[i].blockMB = blockMB[i];
        records[i].status = status[i];
        records[i].csize = 100 + i;
        records[i].name = "f" + std::to_string(i);
        records[i].size = 1;
    }
    tesk::JobList jobs;
    tesk::planExtractionJobs(records, jobs);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].offset, 100 + 101 + 102);
    EXPECT_EQ(jobs[0].first, 3u);
    EXPECT_EQ(jobs[0].end, 4u);
}

TEST(BwtBlock, TransformWithPlaceholderAndIndex)
{
    std::vector<uint8_t> empty;
    tesk::buildBwtBlock(empty, 0);
    // Without text only the placeholder 255 remains, followed by the four-byte index 0.
    EXPECT_EQ(empty, (std::vector<uint8_t>{255, 0, 0, 0, 0}));

    // Oracle: sort the rotations of text + a sentinel below every byte.
    const std::string text = suite::pseudoText(3000, 7);
    const size_t n = text.size();
    // There are n + 1 rotations, as the sentinel at position n counts as a symbol. It occurs once,
    // so no two rotations are equal and the sorted order is unique.
    std::vector<size_t> order(n + 1);
    for (size_t i = 0; i <= n; ++i)
        order[i] = i;
    auto at = [&](size_t i) { return i == n ? -1 : static_cast<int>(static_cast<unsigned char>(text[i])); };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k <= n; ++k) {
            const int x = at((a + k) % (n + 1)), y = at((b + k) % (n + 1));
            if (x != y)
                return x < y;
        }
        return false;
    });
    std::vector<uint8_t> expected;
    uint32_t primary = 0;
    for (size_t r = 0; r <= n; ++r) {
        // This is the position just before the rotation's start, wrapping round: start 1 gives 0,
        // start 0 gives n, the sentinel. That row gets the placeholder 255, and since 255 can also
        // be a text byte, its row number has to be stored.
        const size_t prev = (order[r] + n) % (n + 1);
        if (prev == n) {
            primary = static_cast<uint32_t>(r);
            expected.push_back(255);
        } else {
            expected.push_back(static_cast<uint8_t>(text[prev]));
        }
    }
    // The index goes out lowest byte first: 258 would become 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        expected.push_back(static_cast<uint8_t>(primary >> (8 * i)));
    std::vector<uint8_t> block(text.begin(), text.end());
    tesk::buildBwtBlock(block, static_cast<int64_t>(n));
    EXPECT_EQ(block, expected);
}

// A piece is read from the file planning saw and to its planned length: a
// file changed since (cut, grown, replaced under its name, or only
// touched) fails the piece, whether the change comes before the piece is
// opened or while it is read; a read that fails is a read error.
TEST_F(Planning, APieceOfAFileThatChangedSincePlanningFails)
{
    suite::TempDir dir;
    const std::string path = dir.file("f");
    const std::string text = suite::pseudoText(4000, 8);
    // The 4000 bytes split into pieces of 2500 and 1500, and readPiece opens the second.
    tesk::settings.blockSize = 2500; // the piece checked begins at 2500
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"unchanged", nullptr},
        {"cut", [&] { ASSERT_EQ(truncate(path.c_str(), 1000), 0); }},
        {"grown", [&] { suite::writeFile(path, text + "more"); }},
        {"replaced by a rename",
         [&] {
             // Length and content stay the same, so only what planning recorded about the file
             // itself can show the change.
             suite::writeFile(path + ".new", text);
             ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
         }},
        {"touched", [&] {
             const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
    };
    // what reading the piece raised, "" when it delivered its bytes
    auto readPiece = [&](const std::function<void()>& beforeOpen, const std::function<void()>& whileRead) {
        suite::writeFile(path, text);
        tesk::FileNameMap map;
        map.names[path] = true;
        tesk::SegmentList records;
        tesk::planPieces(map, records);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
        // string.
        EXPECT_EQ(records.size(), 2u);
        const tesk::SegmentInfo& piece = records.back();
        std::string raised;
        try {
            if (beforeOpen)
                beforeOpen();
            // piece.source carries the identity taken during planning; without it the constructor
            // could not tell a replaced file from the planned one.
            tesk::FileToCompress input(piece.name, piece.csize, piece.size, 0, piece.source);
            if (whileRead)
                whileRead();
            std::string delivered;
            for (int c; (c = input.get()) != -1;)
                delivered += static_cast<char>(c);
            EXPECT_EQ(input.size, 1500);
            // For models 1 and 2 the delivered bytes are not compared, only the size of 1500 read
            // from the file.
            if (tesk::settings.modelNumber == 3) {
                EXPECT_EQ(delivered, text.substr(2500));
            }
        } catch (const char* message) {
            raised = message;
        }
        return raised;
    };
    for (int model : {1, 2, 3}) {
        tesk::settings.modelNumber = model;
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(c.what) + ", model " + std::to_string(model));
            // An empty std::function tests false, so the unchanged case expects no error.
            const std::string expected = c.change ? "input changed" : "";
            EXPECT_EQ(readPiece(c.change, nullptr), expected);
            // -m1 and -m2 read the piece once, as it opens; the others
            // read it again while they code it
            if (model == 3) {
                EXPECT_EQ(readPiece(nullptr, c.change), expected);
            }
        }
    }
}

// A regular file whose first bytes cannot be read (EIO) is no shorter file.
TEST_F(Planning, APieceThatCannotBeReadIsAReadError)
{
    for (int model : {2, 3}) {
        SCOPED_TRACE(model);
        tesk::settings.modelNumber = model;
        platform::FileIdentity source;
        // On Linux this file opens, but reading at offset 0 fails with EIO because address 0 is
        // not mapped.
        ASSERT_TRUE(platform::identifyPath("/proc/self/mem", source));
        const char* raised = nullptr;
        try {
            tesk::FileToCompress unreadable("/proc/self/mem", 0, 10, 0, source);
        } catch (const char* message) {
            raised = message;
        }
        EXPECT_STREQ(raised, "read error");
    }
}

TEST(RunLength, PairsAreFollowedByACount)
{
    struct Case { std::vector<uint8_t> in, out; };
    std::vector<uint8_t> long300(300, 7);
    // A count byte reaches at most 255, so one group covers 2 + 255 = 257 bytes; the other 43
    // start a new pair with count 41.
    std::vector<uint8_t> long300coded = {7, 7, 255, 7, 7, 41};
    // A pair is followed by its count even when that is 0 or the input ends there. In 3 3 0 3 3
    // the first 0 put out is the count and the second is the data byte.
    const Case cases[] = {
        {{65, 65, 66}, {65, 65, 0, 66}},
        {{65, 65, 65, 65, 65}, {65, 65, 3}},
        {{1, 2, 2}, {1, 2, 2, 0}},
        {{3, 3, 0, 3, 3}, {3, 3, 0, 0, 3, 3, 0}},
        {{5, 5, 5, 5}, {5, 5, 2}},
        {{}, {}},
        {long300, long300coded},
    };
    for (const Case& c : cases) {
        tesk::RunLengthCoder coder(c.in);
        std::vector<uint8_t> got;
        for (int b; (b = coder.next()) >= 0;)
            got.push_back(static_cast<uint8_t>(b));
        EXPECT_EQ(got, c.out);
    }
}

TEST(RunLength, BwtSizeExponent)
{
    // The expected values fit the smallest e with n + 256 < 2^e, capped at 32: 1791 + 256 = 2047
    // gives 11, while 1792 + 256 = 2048 already needs 12.
    EXPECT_EQ(tesk::bwtSizeExponent(1000), 11);
    EXPECT_EQ(tesk::bwtSizeExponent(0), 9);
    EXPECT_EQ(tesk::bwtSizeExponent(1791), 11);
    EXPECT_EQ(tesk::bwtSizeExponent(1792), 12);
    EXPECT_EQ(tesk::bwtSizeExponent(268435199), 28);
    EXPECT_EQ(tesk::bwtSizeExponent(1e12), 32);
}

TEST(StoredNames, UnsafeNamesAreRecognised)
{
    // Both slash kinds separate parts, and a name is refused for a leading separator or a part
    // that is exactly "..". Thus "c:..\\..\\x" fails through its second part, while "c:.." is a
    // single harmless-looking part and passes.
    for (const char* bad : {"/etc/passwd", "\\x", "\\\\server\\share\\f", "..", "a\\..\\..\\b", "../x", "a/../b",
                            "a\\..", "c:..\\..\\x"})
        EXPECT_TRUE(tesk::isUnsafeName(bad)) << bad;
    // a drive prefix is plain text, inside the destination
    for (const char* good : {"a", "a\\b", "..a", "a..", ".\\a", "a\\...\\b", "dir\\f.txt", "c:x", "C:\\x", "c:.."})
        EXPECT_FALSE(tesk::isUnsafeName(good)) << good;
}

class Compare : public SettingsTest {};

TEST_F(Compare, StatusesFromTheDisk)
{
    suite::TempDir dir;
    const std::string content = "hello world";
    suite::writeFile(dir.file("same"), content);
    suite::writeFile(dir.file("longer"), content + "!");
    libtesk::Sha1 sha1;
    for (char c : content)
        sha1.put(c);
    const char* digest = sha1.digest();
    auto record = [&](const std::string& name, bool withDigest) {
        tesk::SegmentInfo r;
        r.name = dir.file(name);
        r.size = static_cast<int64_t>(content.size());
        // The first byte says whether a digest follows; without one a file of equal size can only
        // be reported as '?'.
        r.checksum[0] = withDigest ? 1 : 0;
        std::memcpy(r.checksum + 1, digest, 20);
        return r;
    };
    tesk::SegmentList records = {record("same", true), record("longer", true), record("gone", true),
                                  record("same", false), record("same/under", true)};
    for (size_t i = 0; i < records.size(); ++i)
        tesk::compareWithFile(records, i, i + 1, 0);
    EXPECT_EQ(records[0].status, '=');
    EXPECT_EQ(records[1].status, '#');
    EXPECT_EQ(records[2].status, '>');
    EXPECT_EQ(records[3].status, '?');
    EXPECT_EQ(records[4].status, '>'); // ENOTDIR: gone as well
    EXPECT_FALSE(tesk::settings.inputUnread);
}

// Only a file that is not there is ">"; one that is there but cannot be
// opened or read keeps " ", is named with the system's text, and marks the
// run as failed.
TEST_F(Compare, AFileThatIsThereButCannotBeReadIsNotGone)
{
    suite::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    // Opening a dangling link gives the same error as a missing file, yet the link itself exists,
    // so the record must not become '>'.
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    struct Case {
        std::string name;
        const char* error;
    };
    const Case cases[] = {
        {dir.file("folder"), "Is a directory"},
        {dir.file("dangling"), "No such file or directory"},
        {"/proc/self/mem", "Input/output error"}, // opens, but its first bytes cannot be read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the flag left by the case before would satisfy the check
        // below.
        tesk::settings.inputUnread = false;
        tesk::SegmentList records(2);
        records[0].name = c.name;
        records[0].size = 10;
        records[0].checksum[0] = 1;
        records[1].checksum[0] = 1; // a continuation record of the same file
        testing::internal::CaptureStderr();
        // Both records go in as one range, and the exact match on standard error requires the file
        // to be named only once.
        tesk::compareWithFile(records, 0, records.size(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.name + ": " + c.error + "\n");
        EXPECT_EQ(records[0].status, ' ');
        EXPECT_EQ(records[1].status, ' ');
        EXPECT_TRUE(tesk::settings.inputUnread);
    }
}

TEST_F(Compare, SolidCheckRefusesKeepingSegmentsAfterRemovedOnes)
{
    tesk::SegmentList records(3);
    records[0].blockMB = 1;
    records[0].name = "a";
    records[1].name = "b";
    records[2].name = "c";
    // In a solid block b can be decoded only after a, so a cannot go while b stays. The message
    // counts segments from 1.
    records[0].status = '>';
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tesk::solidCheck(records));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: cannot delete a in segment 1 and keep b in segment 2 in solid archive\n");
    records[0].status = ' ';
    records[1].status = '>';
    // '#' counts as removed here just like '>', so nothing kept follows the first removed segment.
    records[2].status = '#';
    EXPECT_TRUE(tesk::solidCheck(records)); // cutting the end of a block is allowed
}

} // namespace
