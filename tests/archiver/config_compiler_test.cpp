/*
 * Checks the configuration compiler from the bottom up: opcode names, tokens and numbers, single
 * programs, then whole files with their error texts. The helpers program(), raised() and
 * syntaxError() each build a compiler over a source string and turn the result, bytes or message,
 * into a string to compare. At the end, model texts are compiled and matched byte for byte with
 * the built-in table, which ties the compiler and the table together: a change to either shows up
 * here.
 */
#include "archiver/builtin_models.h"
#include "archiver/config_compiler.h"
#include "archiver/errors.h"
#include "archiver/teskl_names.h"
#include "settings_fixture.h"

#include "tests/support/run_program.h"

#include <cstring>
#include <string>

#ifndef TESK_MODEL_DIR
#error "TESK_MODEL_DIR must name the folder of the model fixtures"
#endif

namespace {

using tesk::ConfigCompiler;

// Values for $1 to $9; an argument that was not given reads as 0.
const int32_t kNoArgs[9] = {};

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    // Values are cut to one byte, so a jump of -2 is written as 254.
    return s;
}

std::string program(const std::string& source)
{
    ConfigCompiler compiler(source, kNoArgs, false);
    std::string text;
    // compileProgram returns the keyword that ended the program, and the text it fills closes with
    // a 0 byte, which the expected bytes below include.
    EXPECT_EQ(compiler.compileProgram(text), tesk::KW_END);
    return text;
}

// The message of a raised structural error.
std::string raised(const std::string& source)
{
    ConfigCompiler compiler(source, kNoArgs, false);
    std::string text;
    // googletest allows one stderr capture at a time, so each way out of this function has to end
    // it with GetCapturedStderr(), even where the text is dropped.
    testing::internal::CaptureStderr();
    try {
        compiler.compileProgram(text);
    } catch (const char* message) {
        testing::internal::GetCapturedStderr();
        return message;
    }
    testing::internal::GetCapturedStderr();
    return "(nothing raised)";
}

// The message of a syntax error of a whole configuration file.
std::string syntaxError(const std::string& source)
{
    ConfigCompiler compiler(source, kNoArgs, false);
    std::string h, p, c;
    testing::internal::CaptureStderr();
    try {
        compiler.compileConfig(h, p, c);
    } catch (const tesk::ConfigSyntaxError&) {
        // A syntax error carries its message on stderr, not in the exception, so the captured text
        // is the result. Structural errors are thrown as plain strings and get the prefix "raised:
        // " to tell the two apart.
        return testing::internal::GetCapturedStderr();
    } catch (const char* message) {
        testing::internal::GetCapturedStderr();
        return std::string("raised: ") + message;
    }
    testing::internal::GetCapturedStderr();
    return "(no error)";
}

TEST(OpcodeNames, TableLayout)
{
    // Indexes 0 to 255 are opcode bytes, with an empty name where no instruction exists. The
    // configuration keywords follow from 256, and a null pointer at 271 ends the table.
    EXPECT_STREQ(tesk::opcodeNames[0], "error");
    EXPECT_STREQ(tesk::opcodeNames[71], "a=");
    EXPECT_STREQ(tesk::opcodeNames[183], "a&~");
    EXPECT_STREQ(tesk::opcodeNames[191], "a|=");
    EXPECT_STREQ(tesk::opcodeNames[239], "a>");
    EXPECT_STREQ(tesk::opcodeNames[255], "lj");
    EXPECT_STREQ(tesk::opcodeNames[256], "post");
    EXPECT_STREQ(tesk::opcodeNames[270], ";");
    EXPECT_EQ(tesk::opcodeNames[271], nullptr);
    for (int op : {5, 6, 13, 58, 61, 62, 120, 127, 240, 254})
        EXPECT_STREQ(tesk::opcodeNames[op], "") << op;
}

TEST(Tokenizer, CommentsNestAndCloseParensAreBlanks)
{
    // The first ) only closes the inner comment, so the outer one runs on to the second. An
    // unclosed comment swallows the rest, and reading past the end keeps returning null.
    ConfigCompiler c("(a (nested) comment) one )two ( (x) ) three (unterminated", kNoArgs, false);
    EXPECT_STREQ(c.readToken(true), "one");
    EXPECT_STREQ(c.readToken(true), "two");
    EXPECT_STREQ(c.readToken(true), "three");
    EXPECT_EQ(c.readToken(true), nullptr);
    EXPECT_EQ(c.readToken(true), nullptr);
}

TEST(Tokenizer, LongWordsSplitAt511AndCaseFoldsOnlyWhenAsked)
{
    const std::string word(600, 'Q');
    ConfigCompiler c(word + " Mixed(Paren", kNoArgs, false);
    EXPECT_EQ(std::string(c.readToken(false)), std::string(511, 'Q'));
    // The remaining 600 - 511 = 89 letters come back as a word of their own.
    EXPECT_EQ(std::string(c.readToken(true)), std::string(89, 'q'));
    // A ( inside a word is part of it; it opens a comment only where a token could start.
    EXPECT_STREQ(c.readToken(true), "mixed(paren");
    EXPECT_EQ(c.readToken(true), nullptr);
}

TEST(Tokenizer, ArgumentsReplaceDollarTokens)
{
    const int32_t args[9] = {5, 7};
    // $2+1 is 7 + 1 = 8. $0 is no argument and stays as it is, the x after $9 is dropped, and 5 +
    // 2147483647 stops at the largest int instead of wrapping.
    ConfigCompiler c("$1 $2 $2+1 $3 $0 $9x $1+2147483647", args, false);
    for (const char* want : {"5", "7", "8", "0", "$0", "0", "2147483647"})
        EXPECT_STREQ(c.readToken(true), want);
}

TEST(Tokenizer, NumbersAndTheirErrors)
{
    ConfigCompiler c("12 -7 - 300", kNoArgs, false);
    EXPECT_EQ(c.readNumber(0, 255), 12);
    EXPECT_EQ(c.readNumber(-128, 127), -7);
    EXPECT_EQ(c.readNumber(0, 0), 0); // a lone "-"
    EXPECT_EQ(syntaxError("comp 1 2 x"), "\nConfiguration file error at x: expected a number\n");
    EXPECT_EQ(syntaxError("comp 1 2 256"), "\nConfiguration file error: expected (0...255), found 256\n");
    // A number too large for an int is held at 2147483647 before the range check, so that value
    // appears in the message.
    EXPECT_EQ(syntaxError("comp 1 2 0 0 99999999999999"),
              "\nConfiguration file error: expected (0...255), found 2147483647\n");
    EXPECT_EQ(syntaxError("comp 1 2"), "\nUnexpected end of configuration file\n");
}

TEST(ConfigFile, GrammarErrors)
{
    struct Case { const char* source; const char* message; };
    // Components must be numbered in order, so after 0 and 1 only 2 is accepted, and the error
    // shows it as the range 2...2. A pcomp command without its ; reads on to the end of the file.
    // The last case shows that a program need not end in halt.
    const Case cases[] = {
        {"", "\nExpected comp, found EOF\n"},
        {"hcomp", "\nExpected comp, found hcomp\n"},
        {"comp 0 0 0 0 3 0 icm 5 1 isse 12 0 3 cm 4 4", "\nConfiguration file error: expected (2...2), found 3\n"},
        {"comp 0 0 0 0 1 0 blender 4", "\nConfiguration file error at blender\n"},
        {"comp 0 0 0 0 0 halt", "\nExpected hcomp, found halt\n"},
        {"comp 0 0 0 0 0 hcomp halt frobnicate", "\nConfiguration file error at frobnicate\n"},
        {"comp 0 0 0 0 0 hcomp halt", "\nUnexpected end of configuration file\n"},
        {"comp 0 0 0 0 0 hcomp halt (open comment", "\nUnexpected end of configuration file\n"},
        {"comp 0 0 0 0 0 hcomp halt post 1 end", "\nConfiguration file error: expected (0...0), found 1\n"},
        {"comp 0 0 0 0 0 hcomp halt post 0", "\nExpected end, found EOF\n"},
        {"comp 0 0 0 0 0 hcomp halt pcomp prog arg", "\nUnexpected end of configuration file\n"},
        {"comp 0 0 0 0 0 hcomp halt pcomp ; halt post", "raised: Expected END in configuation file"},
        {"comp 0 0 0 0 0 hcomp a= 5 post 0 end", "(no error)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(syntaxError(c.source), c.message) << c.source;
}

TEST(ProgramCompiler, InstructionsAndOperands)
{
    // Jump offsets are one signed byte, so -2 becomes 254. lj takes two bytes, low byte first: 300
    // is 1 * 256 + 44. The ; produces no code.
    EXPECT_EQ(program("a= 5 jt -2 jmp 127 lj 300 ; halt end"),
              bytes({71, 5, 39, 254, 63, 127, 255, 44, 1, 56, 0}));
    EXPECT_EQ(syntaxError("comp 0 0 0 0 0 hcomp jt 128"),
              "\nConfiguration file error: expected (-128...127), found 128\n");
    EXPECT_EQ(syntaxError("comp 0 0 0 0 0 hcomp lj 65536"),
              "\nConfiguration file error: expected (0...65535), found 65536\n");
}

TEST(ProgramCompiler, StructuredJumps)
{
    // if / else / endif: jf over the then-part and its jmp, jmp over the else-part
    EXPECT_EQ(program("if a++ else a-- endif end"), bytes({47, 3, 1, 63, 1, 2, 0}));
    EXPECT_EQ(program("ifnot a++ endif end"), bytes({39, 1, 1, 0}));
    // ifl: jt 3 over an lj whose target counts from the program's start
    EXPECT_EQ(program("ifl a++ endif end"), bytes({39, 3, 255, 6, 0, 1, 0}));
    // The then-part starts at 5 and its closing lj at 6, so the else-part is at 9 and the end at
    // 10. Those are the two lj targets.
    EXPECT_EQ(program("ifnotl a++ elsel a-- endif end"), bytes({47, 3, 255, 9, 0, 1, 255, 10, 0, 2, 0}));
    // Offsets count from the byte after the jump: 253 is -3, which leads from 3 back to 0. while
    // repeats on a true flag with jt, until on a false one with jf, and forever uses jmp.
    EXPECT_EQ(program("do a++ while end"), bytes({1, 39, 253, 0}));
    EXPECT_EQ(program("do a++ until end"), bytes({1, 47, 253, 0}));
    EXPECT_EQ(program("do a++ forever end"), bytes({1, 63, 253, 0}));
}

TEST(ProgramCompiler, ShortAndLongForms)
{
    std::string body125, body126;
    for (int i = 0; i < 125; ++i)
        body125 += "a++ ";
    body126 = body125 + "a++ ";
    // With 125 bytes of body plus the 2 of the jump, the way back is -127, the farthest the short
    // form goes.
    std::string shortLoop = program("do " + body125 + "while end");
    ASSERT_EQ(shortLoop.size(), 125u + 2 + 1);
    EXPECT_EQ(static_cast<signed char>(shortLoop[126]), -127);
    EXPECT_EQ(shortLoop[125], 39);
    std::string longLoop = program("do " + body126 + "while end");
    // One more byte switches the loop to the long form: the opposite test, jf 3, steps over an lj
    // to address 0, where the loop starts.
    EXPECT_EQ(longLoop.substr(126), bytes({47, 3, 255, 0, 0, 0}));

    std::string body127, body128;
    for (int i = 0; i < 127; ++i)
        body127 += "a++ ";
    body128 = body127 + "a++ ";
    EXPECT_EQ(program("if " + body127 + "endif end").substr(0, 2), bytes({47, 127}));
    // Unlike loops, an if is not widened by itself: 127 bytes fit, 128 raise an error, and the
    // source has to say ifl.
    EXPECT_EQ(raised("if " + body128 + "endif end"), "IF too big, try IFL, IFNOTL, ELSEL\n");
    EXPECT_EQ(raised("if " + body128 + "else endif end"), "IF too big, try IFL, IFNOTL");
    // The 5 bytes are jt 3 and its lj, then come the 256 of the body and the closing 0.
    EXPECT_EQ(program("ifl " + body128 + body128 + "endif end").size(), 5u + 256 + 1);
}

TEST(ProgramCompiler, StructuralLimits)
{
    EXPECT_EQ(raised("endif end"), "stack empty");
    EXPECT_EQ(raised("while end"), "stack empty");
    std::string deep;
    // The stack overflows while the loops are being opened, before their missing ends could
    // matter.
    for (int i = 0; i < 1001; ++i)
        deep += "do ";
    EXPECT_EQ(raised(deep + "end"), "stack full");
    std::string big;
    // 66000 one-byte instructions exceed 65535, the highest address an lj can hold.
    for (int i = 0; i < 66000; ++i)
        big += "a++ ";
    EXPECT_EQ(raised(big + "end"), "program too big");
}

TEST(ConfigFile, PcompForms)
{
    struct Case { const char* tail; bool hasPcomp; const char* command; };
    // The command keeps its case, unlike other words, and its blanks are reduced to one.
    const Case cases[] = {
        {"post 0 end", false, ""},
        {"end", false, ""},
        {"pcomp ; halt end", true, ""},
        {"pcomp My/Prog  -x Arg ; halt end", true, "My/Prog -x Arg"},
    };
    for (const Case& c : cases) {
        ConfigCompiler compiler(std::string("comp 3 4 5 6 0 hcomp halt ") + c.tail, kNoArgs, false);
        std::string h, p, cmd;
        compiler.compileConfig(h, p, cmd);
        EXPECT_EQ(h, bytes({8, 0, 3, 4, 5, 6, 0, 0, 56, 0})) << c.tail;
        EXPECT_EQ(!p.empty(), c.hasPcomp) << c.tail;
        EXPECT_EQ(cmd, c.command);
        if (c.hasPcomp) {
            // Fresh from the compiler, p is only a length and the code. makePcompHeader() then
            // puts in the four sizes from h and an empty component list, so the length grows from
            // 2 to 8.
            EXPECT_EQ(p, bytes({2, 0, 56, 0}));
            tesk::makePcompHeader(h, p);
            EXPECT_EQ(p, bytes({8, 0, 3, 4, 5, 6, 0, 0, 56, 0}));
        }
    }
}

// The built-in table compiled from configuration texts, byte for byte.
TEST(BuiltinModels, CompileFromTheirConfigurationTexts)
{
    struct Case { const char* file; int hcompEntry; int pcompEntry; };
    // The entries are numbered from 1, and a pcompEntry of 0 marks a model without a pcomp
    // program.
    const Case cases[] = {{"level1.cfg", 1, 0}, {"m1.cfg", 2, 3}, {"m2.cfg", 4, 5},
                          {"m3.cfg", 6, 0}, {"m4.cfg", 7, 0}};
    for (const Case& c : cases) {
        const std::string source = suite::readFile(std::string(TESK_MODEL_DIR) + "/" + c.file);
        ConfigCompiler compiler(source, kNoArgs, false);
        std::string h, p, cmd;
        compiler.compileConfig(h, p, cmd);
        // This is called for models without pcomp too, and has to leave an empty p empty.
        tesk::makePcompHeader(h, p);
        const char* entry = nullptr;
        const int size = tesk::selectModel(c.hcompEntry, &entry);
        // The size must be passed along, because the entries contain 0 bytes that would end a C
        // string early.
        EXPECT_EQ(h, std::string(entry, size)) << c.file;
        if (c.pcompEntry) {
            const int psize = tesk::selectModel(c.pcompEntry, &entry);
            EXPECT_EQ(p, std::string(entry, psize)) << c.file;
        } else {
            EXPECT_TRUE(p.empty()) << c.file;
        }
    }
}

TEST(BuiltinModels, TableWalk)
{
    const char* entry = nullptr;
    const int sizes[] = {28, 23, 157, 19, 113, 71, 198};
    // The entries add up to 609 bytes, and the table has two more, so the sum starts at 2.
    int total = 2;
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(tesk::selectModel(n, &entry), sizes[n - 1]);
        // The stored length leaves out its own two bytes: 21 + 2 = 23 for entry 2.
        EXPECT_EQ(tesk::headerLength(entry) + 2, sizes[n - 1]);
        total += sizes[n - 1];
    }
    EXPECT_EQ(total, tesk::kBuiltinModelsSize);
    EXPECT_EQ(tesk::selectModel(8, &entry), 0);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(tesk::selectModel(0, &entry), 0);
}

} // namespace
