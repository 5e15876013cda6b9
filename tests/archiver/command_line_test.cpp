/*
 * Checks how a list of words becomes program settings. parse() hands the words to the real parser,
 * which fills the one global tesk::settings, and the tests then read that object. The cases of a
 * loop share it, so each calls resetSettings() first to keep earlier options from showing through.
 */
#include "archiver/command_line.h"
#include "settings_fixture.h"

#include <string>
#include <vector>

namespace {

using tesk_test::SettingsTest;

bool parse(const std::vector<std::string>& words)
{
    // The settings point into argv, which lives as long as the process.
    static std::vector<std::string> kept;
    // Each call replaces these strings, so text the settings point to is good only until the next
    // parse().
    kept = words;
    std::vector<const char*> argv{"tesk"};
    for (const std::string& w : kept)
        argv.push_back(w.c_str());
    return tesk::parseCommandLine(static_cast<int>(argv.size()), argv.data(), tesk::settings);
}

class CommandLine : public SettingsTest {};

TEST_F(CommandLine, RefusesWordsThatDoNotFormACommand)
{
    // The two huge -b values, taken times a million, do not fit an int64_t block size.
    const std::vector<std::vector<std::string>> bad = {
        {}, {"-x", "l"}, {"lx", "arc"}, {"a", "arc"}, {"d", "arc"}, {"c"}, {"u"}, {"x"},
        {"-m5", "c", "arc"}, {"-m0", "c", "arc"}, {"q", "arc"}, {"-", "l"}, {"-b", "l"},
        {"-bx", "l"}, {"-b1e300", "l"}, {"-b99999999999999999", "l"},
    };
    for (const auto& words : bad) {
        tesk_test::resetSettings();
        std::string line;
        for (const auto& w : words)
            line += w + " ";
        EXPECT_FALSE(parse(words)) << line;
    }
}

TEST_F(CommandLine, BlockSizesInMillionsOfBytes)
{
    struct Case { const char* option; int64_t blockSize; };
    const Case cases[] = {
        {"-b16", 16000000}, {"-b1.5", 1500000}, {"-b0.000001", 1}, {"-b0", 0}, {"-b0.5", 500000},
        {"-bs", -1}, {"-bsolid", -1},
    };
    for (const Case& c : cases) {
        tesk_test::resetSettings();
        // -m3 keeps the cap of the BWT models from replacing 0 and -1.
        ASSERT_TRUE(parse({c.option, "-m3", "l"})) << c.option;
        EXPECT_EQ(tesk::settings.blockSize, c.blockSize) << c.option;
    }
}

TEST_F(CommandLine, BwtModelsCapTheirBlocks)
{
    struct Case { std::vector<std::string> words; int64_t blockSize; };
    // Without -b the size depends on the model: 16000000 by default and for -m2, 0 for -m3 or a
    // file. One case puts -bs before -m2, so the cap can be settled only once both are read.
    const Case cases[] = {
        {{"l"}, 16000000},
        {{"-m2", "l"}, 16000000},
        {{"-m3", "l"}, 0},
        {{"-mfoo", "l"}, 0},
        {{"-b0", "l"}, 268435199},
        {{"-bs", "-m2", "l"}, 268435199},
        {{"-b300", "l"}, 268435199},
        {{"-b268.435199", "l"}, 268435199},
    };
    for (const Case& c : cases) {
        tesk_test::resetSettings();
        ASSERT_TRUE(parse(c.words));
        EXPECT_EQ(tesk::settings.blockSize, c.blockSize) << c.words[0];
    }
}

TEST_F(CommandLine, ThreadCountIsClampedTo1Through64)
{
    struct Case { const char* option; int threads; };
    // A bare -t gives 1 like -t0, and a count too large for an int still ends at 64.
    const Case cases[] = {{"-t0", 1}, {"-t-3", 1}, {"-t", 1}, {"-t8", 8}, {"-t64", 64},
                          {"-t100", 64}, {"-t99999999999", 64}};
    for (const Case& c : cases) {
        tesk_test::resetSettings();
        ASSERT_TRUE(parse({c.option, "l"}));
        EXPECT_EQ(tesk::settings.threadCount, c.threads) << c.option;
    }
}

TEST_F(CommandLine, OptionsAndWords)
{
    ASSERT_TRUE(parse({"-f", "-h", "-n", "-q", "-r", "-v", "-mmodel,5,7", "x", "arc", "out", "file"}));
    const tesk::ProgramSettings& s = tesk::settings;
    EXPECT_TRUE(s.force && s.runHcomp && s.noTags && s.noTest && s.recurse && s.verbose);
    // A model read from a file has number 0, and its name keeps the arguments after the commas.
    EXPECT_EQ(s.modelNumber, 0);
    EXPECT_STREQ(s.configName, "model,5,7");
    EXPECT_EQ(s.command(), 'x');
    // The command itself is word 0, which makes file word 3; an index past the end gives an empty
    // string.
    EXPECT_EQ(s.words.size(), 4u);
    EXPECT_EQ(s.word(3), "file");
    EXPECT_EQ(s.word(9), "");
}

} // namespace
