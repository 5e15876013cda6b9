// The configuration compiler on arbitrary text: it must end with a result
// or one of its errors, never read past the text or crash.
#include "archiver/config_compiler.h"
#include "archiver/errors.h"

#include <cstdint>
#include <cstdio>
#include <vector>
#include <string>

// The program's own messages for each bad input would drown libFuzzer's
// report: ask libFuzzer to close the target's standard error.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    static char quiet[] = "-close_fd_mask=2";
    args.insert(args.begin() + 1, quiet);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t args[9] = {5, 7, -1, 255, 65535, 0, 1, 2, 3};
    tesk::ConfigCompiler compiler(std::string(reinterpret_cast<const char*>(data), size), args, false);
    std::string hcomp, pcomp, command;
    try {
        compiler.compileConfig(hcomp, pcomp, command);
        tesk::makePcompHeader(hcomp, pcomp);
        if (hcomp.size() < 7 || static_cast<size_t>((hcomp[0] & 255) + 256 * (hcomp[1] & 255)) + 2 != hcomp.size())
            __builtin_trap(); // a compiled header always carries its own length
    } catch (const tesk::ConfigSyntaxError&) {
    } catch (const char*) {
    }
    return 0;
}
