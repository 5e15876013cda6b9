/*
 * Checks the small input and output classes, the path and text helpers, the appender and the
 * number parser against real files and literal cases. File tests work in a temporary directory of
 * their own and compare the bytes read back from disk. The appender tests use the settings
 * fixture, and they capture stderr around each call that is expected to complain.
 */
#include "archiver/file_appender.h"
#include "archiver/file_routines.h"
#include "archiver/front_streams.h"
#include "archiver/run_config.h"
#include "settings_fixture.h"

#include "tests/support/run_program.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tesk_test::SettingsTest;

TEST(FrontStreams, FileCountCountsBytesNotTheEnd)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("three"), "abc");
    tesk::FileCount in(std::fopen(dir.file("three").c_str(), "rb"));
    while (in.get() >= 0) {
    }
    EXPECT_EQ(in.get(), -1);
    EXPECT_EQ(in.count, 3);
    in.close();
    in.file = std::fopen(dir.file("out").c_str(), "wb");
    // The count runs on from the 3 bytes read, across close() and the new file, so four puts bring
    // it to 7. Each value keeps its low 8 bits: -1 is written as 0xff and 300 as 44, which is
    // 0x2c.
    for (int c : {1, -1, 300, 65})
        in.put(c);
    EXPECT_EQ(in.count, 7);
    EXPECT_TRUE(in.close());
    EXPECT_EQ(suite::readFile(dir.file("out")), std::string("\x01\xff\x2c" "A", 4));
}

TEST(FrontStreams, StringReaderAndWriter)
{
    tesk::StringReader empty("xyz", 0);
    EXPECT_EQ(empty.get(), -1);
    // The literal is split because "a" is a hex digit and would otherwise join the escape. Byte
    // 0xff must come back as 255, since -1 means the end.
    tesk::StringReader two("\xff" "a", 2);
    EXPECT_EQ(two.get(), 255);
    EXPECT_EQ(two.get(), 'a');
    EXPECT_EQ(two.get(), -1);
    tesk::StringWriter w;
    w.put(-1);
    w.write("bc", 2);
    EXPECT_EQ(w.text, "\xff" "bc");
}

// A drive prefix is plain text: "c:x" is a file of that name.
TEST(FileRoutines, PathsSplitAtBothSeparatorsOnly)
{
    struct Case { const char* path; const char* base; const char* prefix; };
    const Case cases[] = {
        {"a/b\\c", "c", "a/b\\"}, {"c:x", "c:x", ""}, {"abc", "abc", ""},
        {"d:\\dir\\f", "f", "d:\\dir\\"}, {"dir/", "", "dir/"}, {"c:", "c:", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tesk::baseName(c.path), c.base) << c.path;
        EXPECT_EQ(tesk::directoryPrefix(c.path), c.prefix) << c.path;
    }
}

TEST(FileRoutines, SubstringClampsAndIntegersPrint)
{
    // The range is clipped, not shifted: 4 characters from -2 cover -2 to 1, of which only 0 and 1
    // exist.
    EXPECT_EQ(tesk::substring("abcdef", -2, 4), "ab");
    EXPECT_EQ(tesk::substring("abcdef", 4, 10), "ef");
    EXPECT_EQ(tesk::substring("abcdef", 2, 0), "");
    EXPECT_EQ(tesk::substring("abcdef", 9, 2), "");
    EXPECT_EQ(tesk::substring("abcdef", 3), "def");
    EXPECT_EQ(tesk::intToString(0), "0");
    EXPECT_EQ(tesk::intToString(-42), "-42");
    // The smallest value has no positive counterpart in 64 bits, so printing it by plain negation
    // would overflow.
    EXPECT_EQ(tesk::intToString(INT64_MIN), "-9223372036854775808");
}

TEST(FileRoutines, TempNamesLiveInAPrivateDirectory)
{
    const std::string name = tesk::tempFileName(3);
    const std::string dir = tesk::tempDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(name, dir + "\\tesktmp" + std::to_string(getpid()) + "_3");
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(tesk::tempFileName(4), name);
}

class Appender : public SettingsTest {};

TEST_F(Appender, OpensTheTargetOnceAndDeletesSources)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("a"), "first ");
    suite::writeFile(dir.file("b"), std::string(70000, 'b'));
    suite::writeFile(dir.file("t"), "T:");
    {
        // The inner block destroys the appender before the target is read back, so the checks
        // below don't depend on when it flushes or closes.
        tesk::FileAppender appender;
        EXPECT_EQ(appender.append(dir.file("t"), dir.file("a")), 6);
        EXPECT_EQ(appender.append(dir.file("t"), dir.file("b")), 70000);
        EXPECT_EQ(appender.openCount(), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(appender.append(dir.file("t"), dir.file("missing")), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("missing"), std::string::npos);
        EXPECT_TRUE(appender.failed());
    }
    EXPECT_EQ(suite::readFile(dir.file("t")), "T:first " + std::string(70000, 'b'));
    EXPECT_FALSE(suite::fileExists(dir.file("a")));
    EXPECT_FALSE(suite::fileExists(dir.file("b")));
}

TEST_F(Appender, ATargetThatCannotOpenIsReported)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("a"), "x");
    tesk::FileAppender appender;
    testing::internal::CaptureStderr();
    EXPECT_EQ(appender.append(dir.file("no/such/dir/t"), dir.file("a")), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(appender.failed());
    // A source that could not be copied must stay, or its data would be lost.
    EXPECT_TRUE(suite::fileExists(dir.file("a")));
}

TEST(TraceInput, ParseNumber)
{
    struct Case { const char* text; int32_t value; };
    // The sign comes before the hex mark, so "-x10" is -16. Parsing stops at the first character
    // that is no digit, and 4294967295 wraps to -1 in 32 bits.
    const Case cases[] = {{"x1f", 31}, {"0x1F", 31}, {"31", 31}, {"-7", -7}, {"12z", 12},
                          {"X41", 65}, {"", 0}, {"-x10", -16}, {"4294967295", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(tesk::parseNumber(c.text), c.value) << c.text;
}

} // namespace
