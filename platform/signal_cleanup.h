#pragma once
// What must not be left behind when SIGINT, SIGTERM or SIGHUP ends a
// program: temporary files it is writing and a private temporary folder.
// One handler serves them all; it removes what is registered and then lets
// the signal end the process as it would have. Also: SIGXFSZ ignored, so a
// file-size limit is a failed write the program reports, and a scope in
// which those signals wait until a step that must not be cut is done.

namespace platform {

// Makes a write beyond the file-size limit fail with EFBIG instead of
// killing the process. Every program calls it first thing in main.
void ignoreFileSizeSignal();

// Registers a file to unlink if a signal ends the process; -1 when the
// table is full (the file is then simply not removed by a signal). Paths
// longer than the system's path limit are not registered.
int registerTempFileForSignals(const char* path);
void unregisterTempFileForSignals(int slot);

// The one folder emptied and removed by the handler (the private
// temporary folder); an empty path clears it.
void registerTempDirForSignals(const char* path);

// While one lives, SIGINT, SIGTERM and SIGHUP are held pending in the
// calling thread; they are delivered when it ends. Other threads must not
// be running work that the signal should stop.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    unsigned long long saved_[16];  // room for a sigset_t
};

// Making a file and registering it, in any thread, as one step for the
// handler: while one lives, signals are held in the calling thread and a
// clean-up that begins in another thread waits for it to end before it
// removes what is registered, so the new file is never left behind. Keep
// the scope to the open and the registration (no allocation, no lock).
class TempFileCreation {
public:
    TempFileCreation();
    ~TempFileCreation();
    TempFileCreation(const TempFileCreation&) = delete;
    TempFileCreation& operator=(const TempFileCreation&) = delete;

    // A signal's clean-up has begun: make nothing, the process is ending.
    bool processEnding() const { return ending_; }

private:
    SignalsHeld held_;
    bool ending_;
};

} // namespace platform
