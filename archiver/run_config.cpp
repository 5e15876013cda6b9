#include "archiver/run_config.h"

#include "archiver/builtin_models.h"
#include "archiver/errors.h"
#include "archiver/file_routines.h"
#include "archiver/front_streams.h"
#include "archiver/settings.h"

#include "format/teskl_machine.h"

#include "platform/path_text.h"
#include "platform/replacing_output.h"
#include "platform/same_file.h"

#include <cstdio>
#include <cstdlib>

namespace tesk {

int32_t parseNumber(const char* text)
{
    uint32_t base = 10, value = 0;
    int32_t sign = 1;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        if (value == 0 && c == 'x') {
            base = 16;
        } else if (value == 0 && c == '-') {
            sign = -1;
        } else if (c >= '0' && c <= '9') {
            value = value * base + static_cast<uint32_t>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            value = value * 16 + static_cast<uint32_t>(c - 'a' + 10);
        } else {
            break;
        }
    }
    // 32-bit wrap-around, as the trace's registers are 32 bits
    return static_cast<int32_t>(value * static_cast<uint32_t>(sign));
}

void runConfig()
{
    if (settings.configName == nullptr) {
        std::fprintf(stderr, "Use -m to specify a config file\n");
        std::exit(1);
    }
    if (settings.pcompHeader == nullptr && !settings.runHcomp) {
        std::fprintf(stderr, "No PCOMP section, use -h to run HCOMP\n");
        std::exit(1);
    }
    const char* header = settings.runHcomp ? settings.hcompHeader : settings.pcompHeader;
    libtesk::TesklMachine machine;
    StringReader in(header, headerLength(header) + 2);
    machine.readHeader(in);
    if (settings.runHcomp)
        machine.initForHcomp();
    else
        machine.initForPcomp();

    if (settings.command() == 't') {
        for (size_t i = 1; i < settings.words.size(); ++i) {
            const std::string& w = settings.words[i];
            machine.trace(parseNumber(w.c_str()), w[0] == 'x' || w[0] == 'X');
        }
        std::fflush(stdout);
        return;
    }

    FILE* input = stdin;
    const std::string inName = settings.word(1), outName = settings.word(2);
    if (!inName.empty()) {
        input = openFile(inName, "rb");
        if (input == nullptr) {
            printSystemError(inName.c_str());
            std::exit(1);
        }
    }
    // Opening the output would empty the input before a byte of it is read.
    if (!outName.empty() && platform::isSameFile(input, platform::toSystemPath(outName).c_str())) {
        std::fprintf(stderr, "%s: output is the input file\n", outName.c_str());
        std::exit(1);
    }
    // A file replaced only by the whole output: a run error leaves it as it was.
    platform::ReplacingOutput replacing;
    if (!outName.empty() && !replacing.open(platform::toSystemPath(outName))) {
        printSystemError(outName.c_str());
        std::exit(1);
    }
    File output(outName.empty() ? stdout : replacing.stream());
    // The stream's owner closes it (standard output as the program ends),
    // also when the program fails part way.
    struct Release {
        File& file;
        ~Release() { file.file = nullptr; }
    } release{output};
    machine.setOutput(&output);
    int c;
    while ((c = getc_unlocked(input)) != EOF)
        machine.run(c);
    const bool readFailed = std::ferror(input) != 0;
    if (!settings.runHcomp)
        machine.run(-1);
    machine.flushOutput();
    if (input != stdin)
        std::fclose(input);
    // a failed write leaves the stream's error flag; a flush may not see it
    const bool writeFailed = std::ferror(output.file) != 0;
    if (readFailed) {
        printSystemError(inName.empty() ? "standard input" : inName.c_str());
        raiseError("cannot read input");
    }
    if (outName.empty())
        return; // standard output is checked as the program ends
    if (writeFailed || !replacing.commit()) {
        printSystemError(outName.c_str());
        raiseError("cannot write output");
    }
}

} // namespace tesk
