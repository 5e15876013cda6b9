/*
 * Compiles the text of a configuration into byte strings: a header with the component list and the
 * hcomp program, an optional pcomp program, and the command that goes with it. compileConfig
 * drives the work in source order, readToken supplies the words, and compileProgram turns them
 * into opcodes, with patch filling in forward jumps once their targets are known. All of them
 * advance the same read position, so the order of calls is the grammar. makePcompHeader afterwards
 * gives the pcomp program a header of its own.
 */
#include "archiver/config_compiler.h"

#include "archiver/errors.h"
#include "archiver/settings.h"
#include "archiver/teskl_names.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace tesk {
namespace {

constexpr int kStackDepth = 1000;

// Decimal digits to a value that saturates instead of overflowing.
int32_t saturatingDecimal(const char* p, bool negative)
{
    // Digits stop counting once the value passes INT32_MAX, so it stays within ten times that plus
    // 9 and fits 64 bits. The sign is applied before clamping, so -2147483648 comes out exact.
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= INT32_MAX)
            value = value * 10 + (*p - '0');
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

void push(std::vector<int>& stack, int value)
{
    if (stack.size() >= kStackDepth)
        raiseError("stack full");
    stack.push_back(value);
}

int pop(std::vector<int>& stack)
{
    if (stack.empty())
        raiseError("stack empty");
    const int value = stack.back();
    stack.pop_back();
    return value;
}

void appendByte(std::string& text, int c) { text += static_cast<char>(c & 255); }

unsigned char at(const std::string& text, int i) { return static_cast<unsigned char>(text[i]); }

// The length leaves out its own two bytes and is stored low byte first, as headerLength reads it:
// a text of 300 bytes stores 298 as 42, 1.
void setLength(std::string& text)
{
    const int length = static_cast<int>(text.size()) - 2;
    text[0] = static_cast<char>(length & 255);
    text[1] = static_cast<char>((length >> 8) & 255);
}

} // namespace

ConfigCompiler::ConfigCompiler(std::string text, const int32_t (&args)[9], bool verbose)
    : source_(std::move(text)), verbose_(verbose)
{
    std::memcpy(args_, args, sizeof args_);
    token_[0] = '\0';
}

int ConfigCompiler::get()
{
    if (position_ >= source_.size())
        return -1;
    return static_cast<unsigned char>(source_[position_++]);
}

// Returns the shared buffer token_, so the word holds only until the next call; null means the
// source has ended. Parentheses enclose comments, which may nest, but only between tokens: once a
// token has begun, a parenthesis is part of it.
const char* ConfigCompiler::readToken(bool lowerCase)
{
    int depth = 0;
    int c;
    for (;;) {
        c = get();
        if (c < 0)
            return nullptr;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth > 0)
                --depth;
        } else if (depth == 0 && c > 32) {
            break;
        }
    }
    int length = 0;
    for (;;) {
        if (lowerCase && c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        token_[length++] = static_cast<char>(c);
        if (length == 511)
            break; // the next character begins the next token
        c = get();
        if (c <= 32)
            break; // the delimiter (or the end) is consumed
    }
    token_[length] = '\0';
    if (verbose_)
        std::fprintf(stderr, "%s ", token_);
    // $1 to $9 become the matching argument as decimal text, with an optional addend: if args_[1]
    // is 10, $2+5 becomes 15. The sum is made in 64 bits and clamped, so it cannot wrap.
    if (token_[0] == '$' && token_[1] >= '1' && token_[1] <= '9') {
        int64_t value = args_[token_[1] - '1'];
        if (token_[2] == '+')
            value += saturatingDecimal(token_ + 3, false);
        if (value > INT32_MAX)
            value = INT32_MAX;
        if (value < INT32_MIN)
            value = INT32_MIN;
        std::snprintf(token_, sizeof token_, "%d", static_cast<int>(value));
        if (verbose_)
            std::fprintf(stderr, "(%s) ", token_);
    }
    return token_;
}

// Does not return, so callers may go on as if the token were valid. The format must hold exactly
// one %s.
void ConfigCompiler::syntaxError(const char* format, const char* token)
{
    std::fprintf(stderr, format, token);
    throw ConfigSyntaxError{};
}

int32_t ConfigCompiler::readNumber(int32_t low, int32_t high)
{
    const char* t = readToken(true);
    if (t == nullptr) {
        std::fprintf(stderr, "\nUnexpected end of configuration file\n");
        throw ConfigSyntaxError{};
    }
    const bool negative = t[0] == '-';
    for (const char* p = t + (negative ? 1 : 0); *p; ++p)
        if (*p < '0' || *p > '9')
            syntaxError("\nConfiguration file error at %s: expected a number\n", t);
    // A number too large for 32 bits arrives saturated and so fails the range checks used here
    // instead of wrapping into range: 99999999999 becomes 2147483647.
    const int32_t value = saturatingDecimal(t + (negative ? 1 : 0), negative);
    if (value < low || value > high) {
        std::fprintf(stderr, "\nConfiguration file error: expected (%d...%d), found %d\n",
                     low, high, value);
        throw ConfigSyntaxError{};
    }
    return value;
}

void ConfigCompiler::expectWord(const char* word)
{
    const char* t = readToken(true);
    if (t == nullptr) {
        std::fprintf(stderr, "\nExpected %s, found EOF\n", word);
        throw ConfigSyntaxError{};
    }
    if (std::strcmp(t, word) != 0) {
        std::fprintf(stderr, "\nExpected %s, found %s\n", word, t);
        throw ConfigSyntaxError{};
    }
}

// p is the index of the operand, and the opcode just before it decides the form. LJ takes a
// two-byte address counted from start; a short jump takes the distance from the byte after its
// operand. With p = 11 and target = 20, a short jump gets 8.
void ConfigCompiler::patch(std::string& text, int p, int target, int start, const char* tooFar)
{
    if (at(text, p - 1) == OP_LJ) {
        const int offset = target - start;
        text[p] = static_cast<char>(offset & 255);
        text[p + 1] = static_cast<char>((offset >> 8) & 255);
        if (verbose_)
            std::fprintf(stderr, "((%d) lj %d) ", p - 1 - start, offset);
        return;
    }
    const int offset = target - (p + 1);
    if (offset > 127)
        raiseError(tooFar);
    text[p] = static_cast<char>(offset);
    if (verbose_)
        std::fprintf(stderr, "((%d) %s %d (to %d)) ", p - 1 - start, opcodeNames[at(text, p - 1)],
                     offset, target - start);
}

// Appends one program to text and returns the keyword that ended it. ifStack holds the operands
// still waiting for a forward target, doStack the positions that loops jump back to.
int ConfigCompiler::compileProgram(std::string& text)
{
    const int start = static_cast<int>(text.size());
    std::vector<int> ifStack, doStack;
    ifStack.reserve(kStackDepth);
    doStack.reserve(kStackDepth);
    if (verbose_)
        std::fprintf(stderr, "\n");
    for (;;) {
        const int here = static_cast<int>(text.size());
        if (verbose_) {
            std::fprintf(stderr, "(%4d) ", here - start);
            for (size_t i = 0; i < ifStack.size() + doStack.size(); ++i)
                std::fprintf(stderr, "  ");
        }
        const char* t = readToken(true);
        if (t == nullptr) {
            std::fprintf(stderr, "\nUnexpected end of configuration file\n");
            throw ConfigSyntaxError{};
        }
        // Below 256 the index of the name is the opcode to emit; entries from 256 up are keywords
        // that steer the compiler.
        int op = 0;
        while (opcodeNames[op] != nullptr && std::strcmp(opcodeNames[op], t) != 0)
            ++op;
        if (opcodeNames[op] == nullptr)
            syntaxError("\nConfiguration file error at %s\n", t);

        if (op == KW_POST || op == KW_PCOMP || op == KW_END) {
            appendByte(text, 0);
            if (verbose_)
                std::fprintf(stderr, "(0)\n");
            return op;
        }
        if (op < 256) {
            appendByte(text, op);
            if (hasOperand(op)) {
                if (op == OP_JT || op == OP_JF || op == OP_JMP) {
                    appendByte(text, readNumber(-128, 127));
                } else if (op == OP_LJ) {
                    const int target = readNumber(0, 65535);
                    appendByte(text, target);
                    appendByte(text, target >> 8);
                } else {
                    appendByte(text, readNumber(0, 255));
                }
            }
        } else {
            switch (op) {
            case KW_SEMICOLON:
                break;
            case KW_IF:
            case KW_IFNOT:
                appendByte(text, op == KW_IF ? OP_JF : OP_JT);
                appendByte(text, 0);
                push(ifStack, static_cast<int>(text.size()) - 1);
                break;
            case KW_IFL:
            case KW_IFNOTL:
                // The short jump hops over the 3 bytes of the LJ when the IF part is to run;
                // otherwise the LJ is reached, whose address is patched later.
                appendByte(text, op == KW_IFL ? OP_JT : OP_JF);
                appendByte(text, 3);
                appendByte(text, OP_LJ);
                appendByte(text, 0);
                appendByte(text, 0);
                push(ifStack, static_cast<int>(text.size()) - 2);
                break;
            case KW_ELSE:
            case KW_ELSEL: {
                const int p = pop(ifStack);
                if (op == KW_ELSE) {
                    appendByte(text, OP_JMP);
                    appendByte(text, 0);
                    push(ifStack, static_cast<int>(text.size()) - 1);
                } else {
                    appendByte(text, OP_LJ);
                    appendByte(text, 0);
                    appendByte(text, 0);
                    push(ifStack, static_cast<int>(text.size()) - 2);
                }
                // The patch waits until the jump over the ELSE part has been written, so that a
                // failed condition lands behind that jump, on the first ELSE instruction.
                patch(text, p, static_cast<int>(text.size()), start, "IF too big, try IFL, IFNOTL");
                break;
            }
            case KW_ENDIF:
                patch(text, pop(ifStack), static_cast<int>(text.size()), start,
                      "IF too big, try IFL, IFNOTL, ELSEL\n");
                break;
            case KW_DO:
                push(doStack, static_cast<int>(text.size()));
                break;
            case KW_WHILE:
            case KW_UNTIL:
            case KW_FOREVER: {
                const int q = pop(doStack);
                // The distance runs from the end of a two-byte jump back to DO: a loop begun at 50
                // and closed at 80 gives 50 - 82 = -32. Longer loops use LJ, where a reversed test
                // hops over its 3 bytes to leave the loop.
                const int jump = q - (static_cast<int>(text.size()) + 2);
                if (jump >= -127) {
                    appendByte(text, op == KW_WHILE ? OP_JT : op == KW_UNTIL ? OP_JF : OP_JMP);
                    appendByte(text, jump);
                } else {
                    if (op == KW_WHILE) {
                        appendByte(text, OP_JF);
                        appendByte(text, 3);
                    } else if (op == KW_UNTIL) {
                        appendByte(text, OP_JT);
                        appendByte(text, 3);
                    }
                    appendByte(text, OP_LJ);
                    appendByte(text, q - start);
                    appendByte(text, (q - start) >> 8);
                }
                break;
            }
            default:
                break;
            }
        }
        if (verbose_) {
            const int n = static_cast<int>(text.size()) - here;
            if (n == 1)
                std::fprintf(stderr, "(%d)\n", at(text, here));
            else if (n == 2)
                std::fprintf(stderr, "(%d %d)\n", at(text, here), at(text, here + 1));
            else if (n >= 3)
                std::fprintf(stderr, "(%d %d %d)\n", at(text, here), at(text, here + 1),
                             at(text, here + 2));
            else
                std::fprintf(stderr, "\n");
        }
        // Keeps addresses and the length within two bytes. The closing 0 is added without this
        // check, but a text of 65536 bytes still stores a length of only 65534.
        if (text.size() > 65535)
            raiseError("program too big");
    }
}

void ConfigCompiler::compileConfig(std::string& hcomp, std::string& pcomp, std::string& command)
{
    hcomp.clear();
    pcomp.clear();
    command.clear();
    expectWord("comp");
    // Two bytes are held for the length, which setLength can fill in only when the program is
    // complete.
    appendByte(hcomp, 0);
    appendByte(hcomp, 0);
    for (int i = 0; i < 5; ++i)
        appendByte(hcomp, readNumber(0, 255));
    const int n = at(hcomp, 6);
    for (int i = 0; i < n; ++i) {
        // Components must be numbered 0, 1, 2 and so on, without gaps.
        readNumber(i, i);
        const char* t = readToken(true);
        if (t == nullptr) {
            std::fprintf(stderr, "\nUnexpected end of configuration file\n");
            throw ConfigSyntaxError{};
        }
        // The search starts at 1 because a 0 byte ends the component list.
        int type = 1;
        while (componentNames[type] != nullptr && std::strcmp(componentNames[type], t) != 0)
            ++type;
        if (componentNames[type] == nullptr)
            syntaxError("\nConfiguration file error at %s\n", t);
        appendByte(hcomp, type);
        for (int k = 1; k < componentRecordSize[type]; ++k)
            appendByte(hcomp, readNumber(0, 255));
    }
    appendByte(hcomp, 0);
    expectWord("hcomp");
    const int ending = compileProgram(hcomp);
    setLength(hcomp);
    // An END right after the hcomp program matches neither branch and leaves pcomp and command
    // empty.
    if (ending == KW_POST) {
        readNumber(0, 0);
        expectWord("end");
    } else if (ending == KW_PCOMP) {
        for (;;) {
            // The command keeps its upper and lower case. Its closing semicolon needs white space
            // before it, or it is read as part of the last word.
            const char* t = readToken(false);
            if (t == nullptr) {
                std::fprintf(stderr, "\nUnexpected end of configuration file\n");
                throw ConfigSyntaxError{};
            }
            if (std::strcmp(t, ";") == 0)
                break;
            if (!command.empty())
                command += ' ';
            command += t;
        }
        appendByte(pcomp, 0);
        appendByte(pcomp, 0);
        if (compileProgram(pcomp) != KW_END)
            raiseError("Expected END in configuation file");
        setLength(pcomp);
    }
}

void makePcompHeader(const std::string& hcomp, std::string& pcomp)
{
    if (hcomp.size() <= 7 || pcomp.size() <= 1)
        return;
    // The first 8 bytes come from hcomp, with the component count and the byte after it then set
    // to 0, so the program begins at offset 8, where compressJob looks for it. A 10-byte program
    // makes 18 bytes with a stored length of 16, and compressJob subtracts 6 to get 10 again.
    pcomp = hcomp.substr(0, 8) + pcomp.substr(2);
    setLength(pcomp);
    pcomp[6] = 0;
    pcomp[7] = 0;
}

} // namespace tesk
