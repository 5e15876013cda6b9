#pragma once
// The model configuration language: tokenizer, TESKL program compiler with
// structured jumps, and the compiler of a whole configuration file into a
// block header, a pcomp program and a preprocessor command.
//
// Syntax errors print their message and throw ConfigSyntaxError; structural
// errors (stack, jump and size limits) are raised as every error is.

#include <cstdint>
#include <string>

namespace tesk {

class ConfigCompiler {
public:
    // text: the whole configuration file; args: $1..$9.
    ConfigCompiler(std::string text, const int32_t (&args)[9], bool verbose);

    // The next token (at most 511 characters), or null at the end.
    const char* readToken(bool lowerCase);
    // The next token as a decimal number within low..high.
    int32_t readNumber(int32_t low, int32_t high);
    // Appends one program's code and its final 0 to text; returns the
    // keyword that ended it (KW_POST, KW_PCOMP or KW_END).
    int compileProgram(std::string& text);
    // Compiles the whole file: the block header in hcomp, the pcomp program
    // (0, 0, code, 0; empty when there is none) and the command.
    void compileConfig(std::string& hcomp, std::string& pcomp, std::string& command);

private:
    int get();
    void expectWord(const char* word);
    [[noreturn]] void syntaxError(const char* format, const char* token);
    void patch(std::string& text, int p, int target, int start, const char* tooFar);

    std::string source_;
    size_t position_ = 0;
    int32_t args_[9];
    bool verbose_;
    char token_[512];
};

// Turns compiled pcomp code into a pcomp header whose size bytes are those
// of the block header.
void makePcompHeader(const std::string& hcomp, std::string& pcomp);

// The -mF[,N...] option: finds, reads and compiles the file and sets the
// model settings. A file that does not open is reported and ends the
// process with 1.
void loadConfig(const char* text);

// The l command without an archive: the compiled model as C arrays.
void printModelArrays();

} // namespace tesk
