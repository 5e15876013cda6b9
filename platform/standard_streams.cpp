/*
 * Holds descriptors 0 to 2 at the start of a run and reports lost standard output at its end, with
 * first_output_error carrying the errno of the first failed flush over to the final report.
 */
#include "platform/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
int first_output_error = 0;
}

void reserveStandardDescriptors()
{
    // In order, so the lowest free number an open returns is the one closed.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int taken = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        // The numbers differ when an earlier open failed and left a lower descriptor free; dup2
        // then puts the file on fd itself.
        if (taken >= 0 && taken != fd) {
            dup2(taken, fd);
            close(taken);
        }
    }
}

void flushStandardOutput()
{
    if (std::fflush(stdout) != 0 && first_output_error == 0)
        first_output_error = errno;
}

bool finishStandardOutput()
{
    bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    int saved = first_output_error != 0 ? first_output_error : errno;
    if (std::fclose(stdout) != 0 && errno != EBADF && written) {
        written = false;
        saved = errno;
    }
    if (!written) std::fprintf(stderr, "standard output: %s\n", std::strerror(saved));
    return written;
}

} // namespace platform
