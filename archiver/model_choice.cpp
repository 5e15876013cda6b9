/*
 * Compiles a user's model file and points the settings at the result, and prints the chosen model
 * as C arrays. loadConfig splits the option into name and arguments, reads the file and leaves the
 * compiled headers in strings of this file, so a second call replaces the model of the first.
 * printModelArrays reads the settings, so the model must be chosen before it.
 */
#include "archiver/builtin_models.h"
#include "archiver/config_compiler.h"
#include "archiver/errors.h"
#include "archiver/settings.h"

#include "platform/decimal_arg.h"
#include "platform/path_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tesk {
namespace {

// The compiled model lives until the process ends: the settings point at it.
std::string compiledHcomp, compiledPcomp, compiledCommand;

bool endsWith(const std::string& text, const char* tail)
{
    const std::string t = tail;
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // tail.
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

void printArray(const char* name, const char* header)
{
    const unsigned char* h = reinterpret_cast<const unsigned char*>(header);
    // The length is stored low byte first and leaves out its own two bytes: 5, 1 means 261, so the
    // array has 263.
    const int length = h[0] + 256 * h[1];
    if (length == 0)
        return;
    std::printf("char %s[%d]={\n  ", name, length + 2);
    for (int i = 0; i <= length; ++i) {
        // Values go out as signed char, so a byte of 200 prints as -56.
        std::printf("%d,", static_cast<int>(static_cast<signed char>(h[i])));
        if (i % 16 == 15)
            std::printf("\n  ");
    }
    std::printf("%d};\n", static_cast<int>(static_cast<signed char>(h[length + 1])));
}

} // namespace

void loadConfig(const char* text)
{
    const std::string option = text;
    const size_t comma = option.find(',');
    std::string name = option.substr(0, comma);
    int32_t args[9] = {};
    int count = 0;
    // "max,3,14" gives 3 and 14 and leaves the other seven arguments 0; after nine the rest is
    // ignored.
    for (size_t at = comma; at != std::string::npos && count < 9; at = option.find(',', at + 1))
        args[count++] = platform::leadingDecimal(option.c_str() + at + 1);
    if (!endsWith(name, ".cfg"))
        name += ".cfg";
    FILE* file = std::fopen(platform::toSystemPath(name).c_str(), "r");
    if (file == nullptr) {
        printSystemError(name.c_str());
        std::exit(1);
    }
    std::string source;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        source.append(chunk, n);
    std::fclose(file);
    if (settings.verbose) {
        std::fprintf(stderr, "Using model %s", name.c_str());
        for (int i = 0; i < count; ++i)
            std::fprintf(stderr, ",%d", args[i]);
        std::fprintf(stderr, "\n");
    }
    ConfigCompiler compiler(std::move(source), args, settings.verbose);
    compiler.compileConfig(compiledHcomp, compiledPcomp, compiledCommand);
    if (settings.verbose)
        std::fprintf(stderr, "\n\n");
    settings.hcompHeader = compiledHcomp.c_str();
    if (!compiledPcomp.empty()) {
        makePcompHeader(compiledHcomp, compiledPcomp);
        settings.pcompHeader = compiledPcomp.c_str();
        settings.preprocessCommand = compiledCommand.c_str();
    } else {
        // Null tells the readers of the settings that the model has no PCOMP: runConfig then
        // refuses to run it without -h.
        settings.pcompHeader = nullptr;
        settings.preprocessCommand = nullptr;
    }
}

void printModelArrays()
{
    if (settings.hcompHeader != nullptr)
        printArray("hcomp", settings.hcompHeader);
    if (settings.pcompHeader != nullptr)
        printArray("pcomp", settings.pcompHeader);
}

} // namespace tesk
