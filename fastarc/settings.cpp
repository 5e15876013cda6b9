/*
 * Turns the flag argument argv[1] into the global settings that the rest of the run reads. Its
 * characters are checked first, so the searches by letter that follow see only allowed ones.
 * Switches come from a plain search and numbers from parse_flag_value, and the combination of
 * modes is judged last, once the values are in place. Bad input goes to fatal, which ends the run,
 * so callers get no error back.
 */
#include "fastarc/settings.h"

#include "fastarc/messages.h"
#include "platform/decimal_arg.h"
#include "platform/process_priority.h"

#include <cctype>
#include <cstring>

namespace tarvik {

Settings settings;

int parse_flag_value(const char* flags, char letter)
{
    const char* at = std::strchr(flags, letter);
    if (at == nullptr)
        return -1;
    const char* digits = at + 1;
    // A letter with no digit after it yields 0 and shares the error path of an explicit zero:
    // "-vTf" and "-T0" both end the run.
    const int value = std::isdigit(static_cast<unsigned char>(*digits)) ? platform::leadingDecimal(digits) : 0;
    if (value == 0) {
        const char name[2] = {letter, '\0'};
        fatal("Invalid value for -%s flag", name);
    }
    return value;
}

namespace {

bool has(const char* flags, char letter)
{
    return std::strchr(flags, letter) != nullptr;
}

void check_characters(const char* flags)
{
    static const char kAllowed[] = "-iodDrvcmRfKCBPLT0123456789";
    for (const char* p = flags; *p != '\0'; ++p) {
        if (std::strchr(kAllowed, *p) == nullptr) {
            const char name[2] = {*p, '\0'};
            fatal("Unknown flag -%s", name);
        }
    }
    // A digit must follow another digit, a number flag or "-": in "-T16" the 1 follows T and the 6
    // follows the 1, while "-v4" ends the run.
    for (const char* p = flags; *p != '\0'; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            continue;
        const char before = p == flags ? '\0' : p[-1];
        if (before != '-' && before != 'L' && before != 'P' && before != 'T' && before != 'K' &&
            !std::isdigit(static_cast<unsigned char>(before)))
            fatal("Numeric values must be preceded by L, P, T or K");
    }
}

void apply_priority(int value)
{
    switch (value) {
    case 1:
        // When the background class is refused the idle class is used, but settings.priority still
        // records the 1 that was asked for.
        if (!platform::setPriorityClass(platform::PriorityClass::Background)) {
            print_msg(4, "%s%s: -P1 not supported by this OS - using -P2 instead\n", kClearLine, "tarvik");
            platform::setPriorityClass(platform::PriorityClass::Idle);
        }
        break;
    case 2:
        platform::setPriorityClass(platform::PriorityClass::Idle);
        break;
    case 3:
        platform::setPriorityClass(platform::PriorityClass::Normal);
        break;
    case 4:
        platform::setPriorityClass(platform::PriorityClass::AboveNormal);
        break;
    default:
        fatal("Invalid -P flag value");
    }
}

} // namespace

void parse_flags(int argc, char** argv)
{
    // Set ahead of the early return so that a run without flags gets the default too;
    // default_thread_count must be filled in before this call.
    settings.thread_count = settings.default_thread_count;
    if (argc < 2 || argv[1][0] != '-')
        return;
    settings.first = 1;
    const char* flags = argv[1];
    check_characters(flags);

    Settings& s = settings;
    s.decompress = has(flags, 'd');
    s.test_decompress = has(flags, 'D');
    s.recurse = has(flags, 'r');
    s.verbose = has(flags, 'v');
    s.to_stdout = has(flags, 'o');
    s.from_stdin = has(flags, 'i');
    s.benchmark = has(flags, 'm');
    s.recover = has(flags, 'R');
    s.overwrite = has(flags, 'f');
    s.continue_on_error = has(flags, 'C');
    s.unbuffered = has(flags, 'B');

    const int priority = parse_flag_value(flags, 'P');
    if (priority != -1) {
        apply_priority(priority);
        s.priority = priority;
    }

    const int level = parse_flag_value(flags, 'L');
    if (level != -1) {
        if (level < 1 || level > 3)
            fatal("Invalid -L flag value");
        if (s.decompress || s.recover)
            fatal("-d or -R flag cannot be used with -L flag");
        s.level = level;
    }

    const int threads = parse_flag_value(flags, 'T');
    if (threads != -1) {
        if (threads < 1 || threads > MAX_THREAD_COUNT)
            fatal("Invalid -T flag value");
        s.thread_count = threads;
    }

    const int kib = parse_flag_value(flags, 'K');
    if (kib != -1) {
        if (kib < MIN_CHUNK_KIB || kib > MAX_CHUNK_KIB)
            fatal("Invalid -K flag value");
        if (s.decompress || s.benchmark || s.recover)
            fatal("-d, -m or -R flag cannot be used with -K flag");
        // Widened before the multiplication; -K64 gives 65536 bytes.
        s.chunk_size = static_cast<uint64_t>(kib) * 1024u;
    }

    // -d decides first, then -m, then -R, and each mode has its own list of flags it refuses:
    // "-dr" and "-mv" end the run, while "-dv" passes.
    const bool senseless =
        s.decompress ? (s.recurse || s.benchmark || s.recover || s.continue_on_error)
        : s.benchmark ? (s.recurse || s.verbose || s.to_stdout || s.recover || s.continue_on_error)
        : s.recover && (s.recurse || s.continue_on_error);
    if (senseless)
        fatal("Flag combination does not make sense");
}

} // namespace tarvik
