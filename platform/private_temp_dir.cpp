/*
 * Creates the directory lazily and hands out the same path afterwards. Creation and removal share
 * the static state below under one mutex, and both keep the signal handler's registered path in
 * step with it.
 */
#include "platform/private_temp_dir.h"
#include "platform/signal_cleanup.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <unistd.h>

namespace platform {
namespace {

std::mutex dirMutex;
// Stays true after a failure or a removal, so the directory is tried for once per process.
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

} // namespace

const std::string& privateTempDir()
{
    std::lock_guard<std::mutex> lock(dirMutex);
    if (!attempted) {
        attempted = true;
        std::string base = baseDirectory();
        // Trailing separators go, but a lone "/" is kept.
        while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
            base.pop_back();
        std::string pattern = base + "/tesk-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            dirPath = pattern;
            std::atexit(removeAtExit);
            registerTempDirForSignals(dirPath.c_str());
        } else {
            // Kept because later calls make no new attempt yet still have to report the reason.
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
            // Skips the directory's own two entries; rmdir below succeeds only once the others are
            // gone.
            if (name != "." && name != "..")
                unlink((dirPath + "/" + name).c_str());
        }
        closedir(d);
    }
    rmdir(dirPath.c_str());
    dirPath.clear();
    registerTempDirForSignals("");
}

} // namespace platform
