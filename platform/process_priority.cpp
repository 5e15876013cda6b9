/*
 * Maps each priority class to a nice value, plus an I/O class for Background, and decides which
 * refusals the caller hears of.
 */
#include "platform/process_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// From linux/ioprio.h, which glibc does not wrap.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;

bool setNice(int value)
{
    return setpriority(PRIO_PROCESS, 0, value) == 0;
}

bool setIdleDiskPriority()
{
    // The class sits above the 13 bits of priority data: 3 << 13 is 24576. A target of 0 means the
    // caller itself.
    return syscall(SYS_ioprio_set, kIoprioWhoProcess, 0,
                   kIoprioClassIdle << kIoprioClassShift) == 0;
}

} // namespace

bool setPriorityClass(PriorityClass priority)
{
    switch (priority) {
    case PriorityClass::Background:
        // A refused nice value skips the disk step; if only the disk step is refused, nice 19
        // stays in force.
        return setNice(19) && setIdleDiskPriority();
    case PriorityClass::Idle:
        setNice(19);
        return true;
    case PriorityClass::Normal:
        setNice(0);
        return true;
    case PriorityClass::AboveNormal:
        // A negative value normally needs a privilege, and a refusal is ignored.
        setNice(-5);
        return true;
    }
    return false;
}

} // namespace platform
