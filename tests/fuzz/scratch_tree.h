#pragma once
// A scratch folder for fuzz targets that write files: the work folder is a
// subfolder of a parent that nothing else uses, so anything a run creates
// beside the work folder is a write outside it. The parent goes away when
// the fuzzer ends.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <ftw.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fuzz_scratch {

class ScratchTree {
public:
    // The parent holds `work` and the further folders named in `others`.
    explicit ScratchTree(const std::vector<std::string>& others = {})
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
        removeStaleTrees(base);
        std::string pattern = base + "/fuzz-scratch-" + std::to_string(getpid()) + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        parent_ = pattern;
        allowed_.insert("work");
        for (const std::string& name : others)
            allowed_.insert(name);
        for (const std::string& name : allowed_)
            if (mkdir((parent_ + "/" + name).c_str(), 0755) != 0)
                std::abort();
        // The tree is usually a function's static, destroyed before the
        // handlers registered ahead of it run: the handler keeps its own
        // copy of the path.
        removedAtExit() = new std::string(parent_);
        std::atexit([] { removeTree(*removedAtExit()); });
    }

    const std::string& parent() const { return parent_; }
    std::string work() const { return parent_ + "/work"; }
    std::string folder(const std::string& name) const { return parent_ + "/" + name; }

    // Empties a folder of the tree, keeping the entries named in keep. Links
    // are removed, never followed.
    static void empty(const std::string& dir, const std::set<std::string>& keep = {})
    {
        for (const std::string& name : entries(dir))
            if (keep.count(name) == 0)
                removeTree(dir + "/" + name);
    }

    // Whether the parent holds nothing but its own folders.
    bool nothingOutside() const
    {
        for (const std::string& name : entries(parent_))
            if (allowed_.count(name) == 0)
                return false;
        return true;
    }

    static std::vector<std::string> entries(const std::string& dir)
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            closedir(d);
        }
        return names;
    }

    // Regular files below dir, as paths relative to it, with their sizes.
    static void regularFiles(const std::string& dir, const std::string& prefix,
                             std::vector<std::pair<std::string, off_t>>& out)
    {
        for (const std::string& name : entries(dir)) {
            struct stat st;
            const std::string path = dir + "/" + name;
            if (lstat(path.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                regularFiles(path, prefix + name + "/", out);
            else if (S_ISREG(st.st_mode))
                out.emplace_back(prefix + name, st.st_size);
        }
    }

    static void removeTree(const std::string& path)
    {
        nftw(
            path.c_str(),
            [](const char* p, const struct stat*, int type, FTW*) {
                if (type == FTW_DP)
                    rmdir(p);
                else
                    unlink(p);
                return 0;
            },
            16, FTW_DEPTH | FTW_PHYS);
    }

private:
    // A fuzzer that crashes ends without the exit handlers: each start
    // removes the trees of fuzzers that are gone.
    static void removeStaleTrees(const std::string& base)
    {
        const std::string prefix = "fuzz-scratch-";
        for (const std::string& name : entries(base)) {
            if (name.compare(0, prefix.size(), prefix) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                removeTree(base + "/" + name);
        }
    }

    static std::string*& removedAtExit()
    {
        static std::string* path = nullptr;
        return path;
    }

    std::string parent_;
    std::set<std::string> allowed_;
};

inline void writeBytes(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
}

inline std::string readBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, got);
        std::fclose(f);
    }
    return bytes;
}

} // namespace fuzz_scratch
