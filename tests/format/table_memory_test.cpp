// A block's tables are refused up front when the process cannot have them:
// Linux would grant them lazily and kill the process once coding filled
// them. Checked under an address-space cap in a child process, so that no
// test needs a machine of the size it refuses.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/obtainable_memory.h"
#include "tests/format/predictor_fixture.h"

using namespace predictortest;

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint64_t kCap = 1024 * kMiB;

// body's text, computed in a child whose limit `resource` is `bytes`.
std::string inCappedChild(int resource, uint64_t bytes, const std::function<std::string()>& body)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const struct rlimit limit = {bytes, bytes};
        const std::string text = setrlimit(resource, &limit) == 0 ? body() : "setrlimit failed";
        const ssize_t written = write(pipeFds[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += " [the child failed]";
    return text;
}

std::string inCappedChild(uint64_t bytes, const std::function<std::string()>& body)
{
    return inCappedChild(RLIMIT_AS, bytes, body);
}

int tablesHeld(const libtesk::Predictor& p)
{
    int held = 0;
    for (const libtesk::Component& c : p.components)
        held += (c.cells.size() != 0) + (c.bytes.size() != 0) + (c.weights16.size() != 0);
    return held;
}

// The error of setting the block up, and what it left allocated.
std::string setUpOutcome(const std::string& header)
{
    auto model = freshModel();
    libtesk::MemoryReader reader(header.data());
    model->machine.readHeader(reader);
    const std::string error = errorOf([&] { model->predictor.initForBlock(); });
    return (error.empty() ? "set up" : error) + ", tables " + std::to_string(tablesHeld(model->predictor)) +
           ", H " + std::to_string(model->machine.H.size());
}

std::vector<Record> indirect(int count, int size)
{
    return std::vector<Record>(static_cast<size_t>(count), Record{3, size});
}

std::vector<Record> operator+(std::vector<Record> a, const std::vector<Record>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string withPcomp(std::string header, int hbits, int mbits)
{
    header[4] = static_cast<char>(hbits);
    header[5] = static_cast<char>(mbits);
    return header;
}

bool addressCapUsable()
{
#if defined(__SANITIZE_ADDRESS__)
    return false; // the sanitizer's shadow memory never fits under a cap
#else
    return true;
#endif
}

} // namespace

TEST(TableMemory, ObtainableMemoryFollowsTheProcessLimits)
{
    if (!addressCapUsable())
        GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space cap";
    const uint64_t uncapped = platform::obtainableMemoryBytes();
    EXPECT_GT(uncapped, 64 * kMiB);
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        const uint64_t cap = std::min<uint64_t>(uncapped - 1, 3 * kCap);
        EXPECT_EQ(inCappedChild(resource, cap, [] { return std::to_string(platform::obtainableMemoryBytes()); }),
                  std::to_string(cap))
            << resource;
    }
}

// Every table that the whole block would make counts, hcomp's and pcomp's
// memories included; the refusal comes before any of them is made.
TEST(TableMemory, ABlockBeyondTheCapIsRefusedBeforeAnyTableIsMade)
{
    if (!addressCapUsable())
        GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space cap";
    struct Case {
        const char* what;
        std::string header;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {"two 256 MiB tables fit", blockHeader(0, 0, indirect(2, 22)), "set up, tables 4, H 1"},
        {"six do not, though each one would", blockHeader(0, 0, indirect(6, 22)), "Out of memory, tables 0, H 0"},
        {"hcomp's memories count", blockHeader(27, 0, indirect(2, 22)), "Out of memory, tables 0, H 0"},
        {"pcomp's memories count", withPcomp(blockHeader(0, 0, indirect(2, 22)), 27, 0),
         "Out of memory, tables 0, H 0"},
        // What set-up makes before the record it refuses counts, what
        // comes after that record does not.
        {"tables before a bad record", blockHeader(0, 0, indirect(6, 22) + indirect(1, 27)),
         "Out of memory, tables 0, H 0"},
        {"tables behind a bad record", blockHeader(0, 0, indirect(1, 27) + indirect(6, 22)),
         "max size for ICM is 26, tables 0, H 1"},
        {"a mixer that cannot be had", blockHeader(0, 0, {{3, 4}, {3, 4}, {7, 28, 0, 2, 24, 0}}),
         "Out of memory, tables 0, H 0"},
        // Sizes beyond 64 bits stay the arrays' to report.
        {"hcomp memory beyond 64 bits", blockHeader(64, 0, indirect(1, 4)), "Array too big, tables 0, H 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inCappedChild(kCap, [&] { return setUpOutcome(c.header); }), c.outcome) << c.what;
}

// A machine's two memories of 512 MiB, each within the cap but not both.
TEST(TableMemory, MachineMemoriesBeyondTheCapAreRefusedTogether)
{
    if (!addressCapUsable())
        GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space cap";
    const std::string outcome = inCappedChild(900 * kMiB, [] {
        libtesk::TesklMachine m;
        libtesk::MemoryReader reader(blockHeader(0, 0, {}).data());
        m.readHeader(reader);
        std::string text = errorOf([&] { m.initMemory(27, 29); });
        text += ", H " + std::to_string(m.H.size()) + ", M " + std::to_string(m.M.size());
        text += "; " + (errorOf([&] { m.initMemory(26, 28); }).empty() ? std::string("fits") : "refused");
        return text;
    });
    EXPECT_EQ(outcome, "Out of memory, H 0, M 0; fits");
}

// The model the issue describes: nine indirect models of 4 GiB each. Refused
// without a cap wherever the machine has less than that.
TEST(TableMemory, NineLargeIndirectModelsAreRefusedOnAnOrdinaryMachine)
{
    const std::string header = blockHeader(0, 0, indirect(9, 26));
    auto model = modelFor(blockHeader(0, 0, {{1, 128}}));
    libtesk::MemoryReader reader(header.data());
    model->machine.readHeader(reader);
    if (model->machine.memoryNeeded() <= static_cast<double>(platform::obtainableMemoryBytes()))
        GTEST_SKIP() << "this machine can have 36 GiB";
    EXPECT_EQ(errorOf([&] { model->predictor.initForBlock(); }), "Out of memory");
    EXPECT_EQ(tablesHeld(model->predictor), 0);
    EXPECT_EQ(model->predictor.componentsInUse(), 0);
}
