/*
 * Starts a program directly from a word list and blocks until it ends, turning the wait status
 * into an exit code or a signal number. splitWords can make such a list from one line of text.
 */
#include "platform/process_spawn.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

SpawnResult runProgram(const std::vector<std::string>& argv)
{
    SpawnResult result;
    if (argv.empty() || argv[0].empty())
        return result;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to the caller's strings, which stay alive throughout the call.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The argument vector must end with a null pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return result;
    int status = 0;
    pid_t waited;
    // A signal handled here can interrupt the wait, so EINTR means wait again, not failure.
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid)
        return result;
    result.started = true;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // Runs of separators give no empty words: "a  b" yields "a" and "b".
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

} // namespace platform
