#pragma once
// A file this run made where nothing stood. It is made exclusively (never
// through a link) and registered for the signals' clean-up in one step, so
// an interrupt never leaves it behind, and it is remembered by folder, name
// and identity, so that removing it takes only the very file this run made,
// should its name have changed hands since.

#include <string>
#include <sys/types.h>

namespace platform {

class CreatedFile {
public:
    CreatedFile() = default;
    // Lets go of the file without removing it; callers remove explicitly.
    ~CreatedFile() { keep(); }
    CreatedFile(const CreatedFile&) = delete;
    CreatedFile& operator=(const CreatedFile&) = delete;

    // Makes name inside the open folder dirFd (AT_FDCWD: the current one)
    // for writing; signalPath is the same file as a path for the signal
    // handler. The descriptor, or -1 with errno (EEXIST when something
    // stands there).
    int create(int dirFd, const std::string& name, const std::string& signalPath);

    // The same for a new file from a mkstemp pattern; pattern then holds
    // the file's name.
    int createFromPattern(std::string& pattern);

    // The file is complete and stays, whatever ends the process: neither a
    // signal nor remove() takes it now.
    void keep();

    // Gives the file, made under a temporary name, the name `name` in the
    // same folder, only where nothing stands, and keeps it there. False,
    // errno set (EEXIST when something stands at the name), when it cannot:
    // the file is then still held under its temporary name.
    bool publishAs(const std::string& name);

    // A signal no longer removes it, but remove() still may.
    void leaveToSignals();

    // Removes the file while its name still leads to the file made, then
    // lets go of it as keep() does.
    void remove();

private:
    int made(int fd, int dirFd, const std::string& name, const std::string& signalPath);

    int folder_ = -1;  // a copy of the folder's descriptor; -1 for the current folder
    std::string name_; // empty when no file is held
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int signalSlot_ = -1;
};

} // namespace platform
