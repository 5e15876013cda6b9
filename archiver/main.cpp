#include "archiver/errors.h"
#include "archiver/tesk_main.h"

#include "format/streams.h"

#include "platform/private_temp_dir.h"
#include "platform/signal_cleanup.h"
#include "platform/standard_streams.h"

#include <cstdio>
#include <exception>

void libtesk::reportError(const char* message)
{
    tesk::raiseError(message);
}

int main(int argc, char** argv)
{
    // Before any file is opened: the archive, a job's file or an extracted
    // one must never take a closed standard descriptor and get the
    // messages written into it.
    platform::reserveStandardDescriptors();
    platform::ignoreFileSizeSignal();
    int code = 1;
    try {
        code = tesk::teskMain(argc, argv);
    } catch (const tesk::ConfigSyntaxError&) {
        code = 1; // the message is already out
    } catch (const char* message) {
        // raised outside the places that catch and go on: already reported
        (void)message;
        code = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tesk error: %s\n", e.what());
        code = 1;
    } catch (...) {
        std::fprintf(stderr, "tesk error: unknown failure\n");
        code = 1;
    }
    platform::removePrivateTempDir();
    // The listing, the arrays and r's output are the result: losing them
    // is a failure, also when only the final flush or close finds it.
    if (!platform::finishStandardOutput())
        code = 1;
    return code;
}
