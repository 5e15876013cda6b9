#include "platform/signal_cleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSlots = 64;

// Paths in fixed buffers: the handler may use only async-signal-safe calls.
char tempFiles[kSlots][PATH_MAX];
std::atomic<bool> slotClaimed[kSlots];  // owned by a caller
std::atomic<bool> slotUsed[kSlots];     // holds a whole path the handler may read
char tempDir[PATH_MAX];
std::atomic<bool> handlerInstalled{false};
// Set once a signal's clean-up has begun: a file another thread registers
// from then on is removed at once, or it would outlive the process.
std::atomic<bool> ending{false};
// Threads between making a file and registering it (TempFileCreation).
std::atomic<int> creating{0};

struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

void emptyAndRemove(const char* path)
{
    const int dir = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (dir >= 0) {
        char buffer[4096];
        long n;
        while ((n = syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < n;) {
                const LinuxDirent64* e = reinterpret_cast<const LinuxDirent64*>(buffer + at);
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    unlinkat(dir, e->d_name, 0);
                at += e->d_reclen;
            }
        }
        close(dir);
    }
    rmdir(path);
}

void removeRegistered(int sig)
{
    // errno goes back as it was found: the signal raised again at the end
    // is only delivered once this returns.
    const int interruptedErrno = errno;
    ending.store(true);
    // Files being made right now are registered in a moment; the threads
    // making them hold the signals, so this is never one of them.
    while (creating.load() > 0) {
    }
    for (int i = 0; i < kSlots; ++i)
        if (slotUsed[i].load())
            unlink(tempFiles[i]);
    if (tempDir[0] != '\0')
        emptyAndRemove(tempDir);
    signal(sig, SIG_DFL);
    raise(sig);
    errno = interruptedErrno;
}

void installHandler()
{
    if (handlerInstalled.exchange(true))
        return;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        // a signal the user had ignored stays ignored
        if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = removeRegistered;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void ignoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

int registerTempFileForSignals(const char* path)
{
    const size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;
    installHandler();
    // Claim a slot, fill it, then publish it, so the handler never reads a
    // half-copied path.
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!slotClaimed[i].compare_exchange_strong(expected, true))
            continue;
        std::memcpy(tempFiles[i], path, length + 1);
        slotUsed[i].store(true);
        if (ending.load())
            unlink(tempFiles[i]); // the handler may have passed this slot already
        return i;
    }
    return -1;
}

void unregisterTempFileForSignals(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    slotUsed[slot].store(false);
    slotClaimed[slot].store(false);
}

void registerTempDirForSignals(const char* path)
{
    const size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return;
    // The first byte goes last: the handler sees either no folder or all of it.
    tempDir[0] = '\0';
    if (length == 0)
        return;
    std::memcpy(tempDir + 1, path + 1, length);
    installHandler();
    tempDir[0] = path[0];
}

SignalsHeld::SignalsHeld()
{
    static_assert(sizeof(sigset_t) <= sizeof saved_, "sigset_t fits");
    const sigset_t held = endingSignals();
    pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(saved_));
}

SignalsHeld::~SignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved_), nullptr);
}

TempFileCreation::TempFileCreation()
{
    installHandler();
    creating.fetch_add(1);
    ending_ = ending.load();
    if (ending_)
        creating.fetch_sub(1); // the clean-up may already be waiting
}

TempFileCreation::~TempFileCreation()
{
    if (!ending_)
        creating.fetch_sub(1);
}

} // namespace platform
