// The configuration compiler on arbitrary text: it must end with a result
// or one of its errors, never read past the text or crash.
#include "archiver/config_compiler.h"
#include "archiver/errors.h"

#include "tests/fuzz/tesk_quiet_target.h"

#include <cstdint>
#include <cstdio>
#include <string>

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
