/*
 * Starts a program with fork and execve, feeds its standard input and collects its two output
 * streams through pipes, then reports how it ended. The parent runs one poll loop over all the
 * pipes until both outputs reach end of file, the deadline passes or the caller's predicate asks
 * to stop; after that it reaps the child and turns bad endings into test failures. Everything the
 * child needs is built before the fork, because little is allowed between fork and exec. The
 * remaining helpers give tests temporary folders, whole-file reads and writes, and repeatable
 * fixture bytes.
 */
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef SUITE_BIN_DIR
#error "SUITE_BIN_DIR must name the build's bin folder"
#endif

extern char** environ;

namespace suite {

std::string programPath(const std::string& name)
{
    return std::string(SUITE_BIN_DIR) + "/" + name;
}

namespace {

[[noreturn]] void childFail(const char* what)
{
    // Only async-signal-safe calls here: we are between fork and exec.
    const char prefix[] = "run_program: ";
    ssize_t ignored = write(2, prefix, sizeof prefix - 1);
    ignored = write(2, what, strlen(what));
    ignored = write(2, "\n", 1);
    (void)ignored;
    // _exit skips the exit handlers and stdio buffers copied from the test process, which exit
    // would run or flush a second time. The caller sees exit code 127.
    _exit(127);
}

void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

RunResult runProgram(const std::string& name, const RunOptions& options)
{
    RunResult result;
    // Lives until the function returns, so a folder made here outlasts the wait for the child.
    std::unique_ptr<TempDir> ownDir;
    std::string workDir = options.workDir;
    if (workDir.empty()) {
        ownDir = std::make_unique<TempDir>();
        workDir = ownDir->path();
    }

    // A name with a slash is used as it stands, such as "/bin/sh"; a bare one is looked up in
    // SUITE_BIN_DIR.
    const std::string path = name.find('/') == std::string::npos ? programPath(name) : name;
    std::vector<std::string> argStrings;
    argStrings.push_back(path);
    for (const std::string& a : options.args)
        argStrings.push_back(a);
    // These pointers refer into argStrings, which must not change from here on: growing it could
    // move the characters.
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Environment: ours, minus the removed names, with the overrides.
    std::vector<std::string> envStrings;
    // Overridden names are dropped too, so no key appears twice. A name in both unsetEnv and env
    // ends up set, since the overrides are appended after this filter.
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        std::string key = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string& u : options.unsetEnv)
            drop = drop || key == u;
        for (const auto& kv : options.env)
            drop = drop || key == kv.first;
        if (!drop)
            envStrings.push_back(entry);
    }
    for (const auto& kv : options.env)
        envStrings.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe: " << strerror(errno);
        return result;
    }

    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << strerror(errno);
        return result;
    }
    if (pid == 0) {
        // The child leads its own process group, so one kill also reaches the processes it starts,
        // unless they change group.
        setpgid(0, 0);
        if (options.stdinFromDevNull) {
            int null = open("/dev/null", O_RDONLY);
            if (null < 0 || dup2(null, 0) < 0)
                childFail("cannot open /dev/null");
        } else if (dup2(inPipe[0], 0) < 0) {
            childFail("dup2 stdin");
        }
        if (dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0)
            childFail("dup2 stdout/stderr");
        // The copies on 0, 1 and 2 stay open. If the child kept inPipe[1], it would hold its own
        // input open and never read end of file.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            close(fd);
        // This precedes execve, so a relative program path containing a slash is resolved from
        // workDir.
        if (chdir(workDir.c_str()) != 0)
            childFail("chdir");
        if (options.fileSizeLimit >= 0) {
            // Ignored dispositions survive exec; the default one lets a test
            // see that the program ignores the signal itself.
            signal(SIGXFSZ, options.defaultFileSizeSignal ? SIG_DFL : SIG_IGN);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                childFail("setrlimit");
        }
        // An ignored SIGPIPE inherited from the test process would survive exec.
        signal(SIGPIPE, SIG_DFL);
        execve(path.c_str(), argv.data(), envp.data());
        childFail("exec failed");
    }

    // The parent must drop its copies of the write ends, or reading the outputs would never reach
    // end of file.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    int inFd = inPipe[1];
    // Without blocking calls, the parent can't get stuck writing input while the child is stuck on
    // a full output pipe.
    setNonBlocking(inFd);
    setNonBlocking(outPipe[0]);
    setNonBlocking(errPipe[0]);
    size_t inOffset = 0;
    if (options.stdinFromDevNull || options.stdinData.empty()) {
        close(inFd);
        inFd = -1;
    }

    // A write to a child that stopped reading must not kill the test.
    struct sigaction ignorePipe{}, oldPipe{};
    ignorePipe.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignorePipe, &oldPipe);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    bool outOpen = true, errOpen = true;
    char buffer[65536];
    // The loop waits for end of file, not for the child's exit: a descendant that still holds an
    // output pipe keeps it running.
    while (outOpen || errOpen) {
        pollfd fds[3];
        int n = 0;
        int outIndex = -1, errIndex = -1, inIndex = -1;
        // Slots are packed, so each index is recorded: once standard output has closed, standard
        // error is slot 0 and input slot 1. An index of -1 means not polled this round.
        if (outOpen) { fds[n] = {outPipe[0], POLLIN, 0}; outIndex = n++; }
        if (errOpen) { fds[n] = {errPipe[0], POLLIN, 0}; errIndex = n++; }
        if (inFd >= 0) { fds[n] = {inFd, POLLOUT, 0}; inIndex = n++; }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            result.timedOut = true;
            break;
        }
        const int waitMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
        const int ready = poll(fds, n, std::min(waitMs, 1000));
        // After EINTR the round goes on harmlessly, because revents was set to 0 above.
        if (ready < 0 && errno != EINTR)
            break;
        auto drain = [&](int index, int fd, std::string& into, bool& open) {
            if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR)))
                return;
            // Reads until the pipe is empty (EAGAIN) or ended. POLLHUP is drained as well, since
            // data may remain after the writer has gone.
            for (;;) {
                ssize_t got = read(fd, buffer, sizeof buffer);
                if (got > 0) {
                    into.append(buffer, static_cast<size_t>(got));
                    continue;
                }
                if (got == 0 || (errno != EAGAIN && errno != EINTR))
                    open = false;
                break;
            }
        };
        drain(outIndex, outPipe[0], result.out, outOpen);
        drain(errIndex, errPipe[0], result.err, errOpen);
        if (inIndex >= 0 && (fds[inIndex].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put = write(inFd, options.stdinData.data() + inOffset, options.stdinData.size() - inOffset);
            if (put > 0)
                inOffset += static_cast<size_t>(put);
            // A partial write just advances inOffset. Closing after the last byte gives the child
            // its end of file; a child that closed its input early (EPIPE) ends the feeding
            // without a failure.
            if ((put < 0 && errno != EAGAIN && errno != EINTR) || inOffset == options.stdinData.size()) {
                close(inFd);
                inFd = -1;
            }
        }
        // The predicate gets the whole output so far on each round, possibly ending in mid-line or
        // unchanged since the last call.
        if (options.stopWhen && options.stopWhen(result.out)) {
            result.stoppedByTest = true;
            break;
        }
    }
    if (inFd >= 0)
        close(inFd);
    // The negative pid addresses the whole group. Without this, the waitpid below could block on a
    // program that never ends.
    if (result.timedOut || result.stoppedByTest)
        kill(-pid, SIGKILL);
    close(outPipe[0]);
    close(errPipe[0]);
    sigaction(SIGPIPE, &oldPipe, nullptr);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }

    // The timeout is tested first, so the SIGKILL sent above isn't reported as a second failure.
    if (result.timedOut)
        ADD_FAILURE() << name << " did not finish within " << options.timeoutMs << " ms";
    else if (result.signal != 0 && !result.stoppedByTest)
        ADD_FAILURE() << name << " died by signal " << result.signal << " (" << strsignal(result.signal)
                      << ")\nstderr:\n" << result.err;
    // A ThreadSanitizer build reports a race on standard error; the exit
    // code it chooses may be the very one a test expects.
    if (result.err.find("ThreadSanitizer") != std::string::npos)
        ADD_FAILURE() << name << " reported a ThreadSanitizer finding\nstderr:\n" << result.err;
    return result;
}

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    // mkdtemp overwrites the six X characters in place, hence the writable copy below. An empty
    // TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/suite-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed: " + std::string(strerror(errno)));
    path_ = buffer.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests may leave read-only folders behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Permissions are added before the iterator descends into the folder. Links are skipped
        // because the change would follow them to a target outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        throw std::runtime_error("cannot write " + path);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f)
        throw std::runtime_error("short write to " + path);
}

std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    // An empty file sets failbit on s, but str() still returns an empty string.
    s << f.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path)
{
    // True for folders as well; false for a link whose target is missing.
    return access(path.c_str(), F_OK) == 0;
}

namespace {
// Zero would stay zero forever, so callers replace a zero seed. State 1 becomes 8193, is unchanged
// by the right shift, and ends as 270369.
uint32_t nextRandom(uint32_t& state)
{
    // xorshift32: small, fast and the same everywhere.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
} // namespace

std::string pseudoText(size_t size, uint32_t seed)
{
    static const char* const words[] = {
        "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was",
        "with", "be", "by", "on", "not", "he", "this", "are", "or", "his", "from",
        "at", "which", "but", "have", "an", "had", "they", "you", "were", "their",
        "one", "all", "we", "can", "her", "has", "there", "been", "if", "more",
        "when", "will", "would", "who", "so", "no", "compression", "archive",
        "block", "search", "pattern", "knight", "queen", "board", "model"};
    const size_t wordCount = sizeof words / sizeof words[0];
    uint32_t state = seed ? seed : 0x9E3779B9u;
    std::string text;
    // The last word may overshoot by up to 13 bytes ("compression" plus two), which the spare 16
    // absorb.
    text.reserve(size + 16);
    size_t lineLength = 0;
    while (text.size() < size) {
        text += words[nextRandom(state) % wordCount];
        // Counts a flat 6 per word. The limit is redrawn between 60 and 79, so a line breaks after
        // 11 words (66) at the earliest and 14 (84) at the latest.
        lineLength += 6;
        if (lineLength > 60 + nextRandom(state) % 20) {
            text += "\r\n";
            lineLength = 0;
        } else {
            text += (nextRandom(state) % 13 == 0) ? ", " : " ";
        }
    }
    // The cut may split a word or a line ending. Changing the word list or the order of draws
    // changes every fixture.
    text.resize(size);
    return text;
}

std::string pseudoRandomBytes(size_t size, uint32_t seed)
{
    uint32_t state = seed ? seed : 0x2545F491u;
    std::string bytes(size, '\0');
    // Takes the top byte of each state, one step per byte, so a shorter result is a prefix of a
    // longer one with the same seed.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(nextRandom(state) >> 24);
    return bytes;
}

} // namespace suite
