/*
 * Builds the help text and, for a wrong or empty command line, prints it and ends the process.
 * usage asks the platform for the processor count and passes it to usageText, which only formats,
 * so the text can be had for a chosen count without printing or exiting.
 */
#include "archiver/usage.h"

#include "platform/processor_count.h"

#include <cstdio>
#include <cstdlib>

namespace tesk {

std::string usageText(int processors)
{
    // This is a printf format, not plain text. Its two conversions are filled in order of
    // appearance: %c in the x line takes the backslash, %d in the -tN line takes the processor
    // count. A literal percent sign added here must be written as %%, and a new conversion needs
    // its argument at the matching place in the call below.
    static const char* const kText =
        "tesk 1.0 archiver with self-describing TESKL compression models\n"
        "Models travel inside the archive as bytecode for a context-mixing predictor.\n"
        "Free to use, copy and change; no warranty of any kind.\n"
        "\n"
        "Usage: tesk [-options] command     Commands [optional arguments...]\n"
        "  l arc                            List archive arc.tesk contents\n"
        "  c arc [files...]                 Compress files or arc to new arc.tesk\n"
        "  a arc  files...                  Add files\n"
        "  u arc [files...]                 Update and add files\n"
        "  d arc  files...                  Delete from archive\n"
        "  x arc [dir%c | output [file]]     Extract\n"
        "Notes: a and u are incremental. Archive is updated only if files are new\n"
        "or changed. u also updates or deletes internal files to match external\n"
        "files. x (extract) to dir or to saved paths compares without clobbering.\n"
        "Extracting file or concatenated contents to output overwrites if different.\n"
        "Options:\n"
        "  -f             Force extract to overwrite existing files that differ\n"
        "  -r             Recursively compress subdirectories\n"
        "  -m1...-m4      Compress faster...smaller (default -m1)\n"
        "  -mF[,N...]     Compress using F.cfg with optional numeric arguments\n"
        "  -bN            Compress in N MB blocks (default -b16 for -m1,-m2)\n"
        "  -b0            Compress 1 block per file (default for -m3,-m4,-mF)\n"
        "  -bs            Compress all files to 1 solid block (cannot be updated)\n"
        "  -n             Don't save tags, comments, or checksums (cannot update)\n"
        "  -tN            Work on N blocks at once (default -t%d cores detected)\n"
        "  -q             Don't test F.cfg postprocessor during compression\n"
        "Configuration file debugging (requires -mF):\n"
        "  l              Translate F.cfg to byte string\n"
        "  r [in [out]]   Run F.cfg as stand-alone program (default stdin, stdout)\n"
        "  t [N...]       Trace F.cfg with decimal/hex inputs\n"
        "  -h             Run/trace HCOMP (default PCOMP)\n";
    // snprintf cuts the result at 4095 characters plus the terminator, so a help text that grows
    // beyond this would lose its last lines without an error.
    char buffer[4096];
    std::snprintf(buffer, sizeof buffer, kText, '\\', processors);
    return buffer;
}

void usage()
{
    std::fputs(usageText(platform::processorCount()).c_str(), stderr);
    // exit does not return, which is what the [[noreturn]] in the header promises to callers.
    std::exit(1);
}

} // namespace tesk
