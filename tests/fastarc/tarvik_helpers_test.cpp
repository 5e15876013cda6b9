// The pure helpers: checksum, number text, path trimming, entry-name safety
// and the split of a source argument.

#include "fastarc/archive_format.h"
#include "fastarc/directory_walk.h"
#include "fastarc/text_helpers.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

using namespace tarvik;

namespace {

// The definition, reducing only at the end with 64-bit sums.
uint32_t adlerByDefinition(const std::vector<uint8_t>& bytes)
{
    // Both sums are reduced at every byte, so they stay below 65521 whatever the input size. This
    // loop has no run length of its own that could hide a mistake in how adler32 splits its work.
    uint64_t a = 1, b = 0;
    for (uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        // b must take the a that already includes this byte: a single 255 gives a = 256 and b =
        // 256, so the sum is 0x01000100.
        b = (b + a) % 65521;
    }
    return static_cast<uint32_t>(b << 16 | a);
}

} // namespace

TEST(Adler32, MatchesTheDefinitionAcrossReductionRuns)
{
    // With no bytes the sums keep their starting values a = 1 and b = 0, which pack to 1. A null
    // pointer has to be accepted when the length is 0.
    EXPECT_EQ(adler32(nullptr, 0), 1u);
    const std::string wiki = "Wikipedia";
    EXPECT_EQ(adler32(reinterpret_cast<const uint8_t*>(wiki.data()), 9), 0x11E60398u);
    // The sizes sit just below, at and just above 5550, then at and above twice that. Bytes of 255
    // make the sums grow fastest: after 5550 of them an unreduced b is 3,928,031,925, still under
    // 2^32, while 100000 of them would overflow 32 bits.
    for (uint32_t size : {1u, 5549u, 5550u, 5551u, 11100u, 11101u, 100000u}) {
        const std::vector<uint8_t> ones(size, 255);
        EXPECT_EQ(adler32(ones.data(), size), adlerByDefinition(ones)) << size;
    }
    const std::string noise = suite::pseudoRandomBytes(70001, 3);
    const std::vector<uint8_t> bytes(noise.begin(), noise.end());
    EXPECT_EQ(adler32(bytes.data(), 70001), adlerByDefinition(bytes));
}

TEST(NumberText, GroupsThousandsAndPrintsSigns)
{
    // 1000001 checks that a group in the middle keeps its leading zeros, and 123456 that a full
    // first group gets no comma before it.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"},
        {1000001, "1,000,001"}, {-1234, "-1,234"}, {INT64_MAX, "9,223,372,036,854,775,807"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(format_thousands(value), text);
    EXPECT_EQ(int_to_string(256), "256");
    EXPECT_EQ(int_to_string(-7), "-7");
    // INT32_MIN has no positive counterpart in 32 bits, so a conversion that simply negates an int
    // first would overflow here.
    EXPECT_EQ(int_to_string(INT32_MIN), "-2147483648");
}

TEST(PathTrimming, RemovesOnePrefixOrOneSeparator)
{
    EXPECT_EQ(strip_current_dir_prefix("./a/b"), "a/b");
    EXPECT_EQ(strip_current_dir_prefix(".\\a"), "a");
    EXPECT_EQ(strip_current_dir_prefix("../a"), "../a");
    EXPECT_EQ(strip_current_dir_prefix("."), ".");
    // Only one separator goes, so a doubled one leaves a path that still ends in a separator.
    EXPECT_EQ(strip_trailing_separator("dir//"), "dir/");
    EXPECT_EQ(strip_trailing_separator("dir\\"), "dir");
    EXPECT_EQ(strip_trailing_separator("dir"), "dir");
    EXPECT_EQ(strip_dot_backslash(".\\x"), "x");
    EXPECT_EQ(strip_dot_backslash("./x"), "./x");
    EXPECT_EQ(dir_or_current(""), "./");
    // The byte 0xC4 lies outside ASCII and must come back unchanged; only A to Z are folded.
    EXPECT_EQ(to_lower_string("AbC\xC4"), "abc\xC4");
}

TEST(PathTests, DirectoriesAndFiles)
{
    suite::TempDir dir;
    suite::writeFile(dir.file("f"), "x");
    mkdir(dir.file("d").c_str(), 0777);
    EXPECT_TRUE(is_directory(dir.file("d")));
    EXPECT_TRUE(is_directory(dir.file("d") + "/"));
    EXPECT_TRUE(is_directory("/"));
    EXPECT_FALSE(is_directory(dir.file("f")));
    EXPECT_FALSE(is_directory(dir.file("missing")));
    EXPECT_TRUE(file_exists(dir.file("f")));
    EXPECT_FALSE(file_exists(dir.file("missing")));

    // An existing folder named without a wildcard yields an empty pattern, unlike a bare "*",
    // which yields an empty directory.
    EXPECT_EQ(split_source_pattern(dir.file("d")).pattern, "");
    const SourcePattern p = split_source_pattern("./sub/*.txt");
    EXPECT_EQ(p.directory, "sub");
    EXPECT_EQ(p.pattern, "*.txt");
    const SourcePattern bare = split_source_pattern("*");
    EXPECT_EQ(bare.directory, "");
    EXPECT_EQ(bare.pattern, "*");
}

TEST(EntryNames, OnlyNamesThatStayInsideTheDestination)
{
    using F = NameFault;
    // A name can break several rules but gets one fault, so the table also pins which wins: as one
    // step "../x" is Separator rather than Parent, and "c:\x" is Backslash rather than Drive. A
    // drive is a single letter before the colon, hence "ab:c" passes. The name is a std::string so
    // that the NUL case can carry its explicit length of 3.
    struct Case { std::string name; NameFault asPath; NameFault asOneStep; };
    const Case cases[] = {
        {"a", F::None, F::None},
        {"a b", F::None, F::None},
        {"..a", F::None, F::None},
        {"a..", F::None, F::None},
        {"...", F::None, F::None},
        {"ab:c", F::None, F::None},
        {"\xE9t\xE9", F::None, F::None},
        // A path (-i) may hold separators of either kind; one step may not.
        {"sub/x", F::None, F::Separator},
        {"sub\\x", F::None, F::Backslash},
        {"./x", F::None, F::Separator},
        {"/etc/passwd", F::Absolute, F::Separator},
        {"\\x", F::Absolute, F::Backslash},
        {"..", F::Parent, F::Parent},
        {"../x", F::Parent, F::Separator},
        {"a/../../x", F::Parent, F::Separator},
        {"a\\..", F::Parent, F::Backslash},
        {"..\\x", F::Parent, F::Backslash},
        {"x/..", F::Parent, F::Separator},
        {"C:x", F::Drive, F::Drive},
        {"c:\\x", F::Drive, F::Backslash},
        {"c:notes.txt", F::Drive, F::Drive},
        {std::string("a\0b", 3), F::Nul, F::Nul},
        {"", F::NoFileName, F::NoFileName},
        {".", F::NoFileName, F::NoFileName},
        {"sub/", F::NoFileName, F::Separator},
        {"sub/.", F::NoFileName, F::Separator},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entry_name_fault(c.name, NameForm::Path), c.asPath) << c.name;
        EXPECT_EQ(entry_name_fault(c.name, NameForm::OneStep), c.asOneStep) << c.name;
    }
    // Both separators split the path, and empty and "." steps drop out.
    EXPECT_EQ(entry_name_steps("./a//b\\c/."), (std::vector<std::string>{"a", "b", "c"}));
}
