#include "platform/private_temp_dir.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

std::mutex dirMutex;
bool attempted = false;
int savedErrno = 0;
std::string dirPath;

std::string baseDirectory()
{
    for (const char* name : {"TMPDIR", "TEMP"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "/tmp";
}

void removeAtExit() { removePrivateTempDir(); }

// For the signal handler, which may use only async-signal-safe calls: the
// path in a fixed buffer, the entries read with getdents64.
char signalPath[4096];

struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

void removeFromSignal(int sig)
{
    if (signalPath[0] != '\0') {
        const int dir = open(signalPath, O_RDONLY | O_DIRECTORY);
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
        rmdir(signalPath);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void cleanUpOnSignals(const std::string& path)
{
    if (path.size() >= sizeof signalPath)
        return;
    std::memcpy(signalPath, path.c_str(), path.size() + 1);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = removeFromSignal;
        sigemptyset(&action.sa_mask);
        struct sigaction previous {};
        // a signal the user had ignored stays ignored
        if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
    }
}

} // namespace

const std::string& privateTempDir()
{
    std::lock_guard<std::mutex> lock(dirMutex);
    if (!attempted) {
        attempted = true;
        std::string base = baseDirectory();
        while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
            base.pop_back();
        std::string pattern = base + "/tesk-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            dirPath = pattern;
            std::atexit(removeAtExit);
            cleanUpOnSignals(dirPath);
        } else {
            savedErrno = errno;
        }
    }
    if (dirPath.empty())
        errno = savedErrno;
    return dirPath;
}

void removePrivateTempDir()
{
    std::lock_guard<std::mutex> lock(dirMutex);
    if (dirPath.empty())
        return;
    if (DIR* d = opendir(dirPath.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                unlink((dirPath + "/" + name).c_str());
        }
        closedir(d);
    }
    rmdir(dirPath.c_str());
    dirPath.clear();
    signalPath[0] = '\0';
}

} // namespace platform
