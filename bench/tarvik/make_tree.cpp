// Writes the benchmark's mixed tree, the same bytes on every machine:
// prose-like text, log lines, structured binary tables, incompressible
// (already compressed) data and many small files in nested folders.
//
//   make_tree <folder> [scale]      scale 1 (default) is about 300 MB

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A xorshift generator. Its state must not be 0, since shifts and xors would then keep it at 0;
// the + 1 makes seed 0 start from 1.
struct Random {
    uint64_t s;
    explicit Random(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // Gives 0 to n - 1; n must not be 0, as it is the divisor.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
};

const char* const kWords[] = {
    "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was", "with", "be", "by", "on",
    "not", "he", "this", "are", "or", "his", "from", "at", "which", "but", "have", "an", "had", "they",
    "archive", "chunk", "thread", "compression", "window", "match", "literal", "offset", "record", "stream",
    "benchmark", "directory", "recovery", "checksum", "pattern", "buffer", "worker", "sequence", "level",
};

// Strings random words into lines and paragraphs, then cuts the result to exactly size bytes,
// possibly inside a word.
std::string text(Random& r, size_t size)
{
    std::string out;
    out.reserve(size + 64);
    size_t line = 0;
    while (out.size() < size) {
        const char* w = kWords[r.below(sizeof kWords / sizeof kWords[0])];
        out += w;
        line += std::string(w).size() + 1;
        // A new limit from 60 to 79 is drawn after each word, so lines end unevenly. One line end
        // in eight, on average, closes a paragraph.
        if (line > 60 + r.below(20)) {
            out += r.below(8) == 0 ? ".\n\n" : "\n";
            line = 0;
        } else {
            out += ' ';
        }
    }
    out.resize(size);
    return out;
}

std::string logLines(Random& r, size_t size)
{
    static const char* const kLevels[] = {"INFO", "DEBUG", "WARN", "ERROR"};
    static const char* const kEvents[] = {"request served", "cache miss", "connection opened",
                                          "connection closed", "retrying upload", "chunk written"};
    std::string out;
    uint64_t t = 1700000000000ull;
    char buffer[200];
    while (out.size() < size) {
        // Advances by 0 to 4999, so timestamps never go backwards.
        t += r.below(5000);
        std::snprintf(buffer, sizeof buffer, "%llu %s worker-%02u %s id=%08x bytes=%u\n",
                      static_cast<unsigned long long>(t), kLevels[r.below(4)], r.below(48), kEvents[r.below(6)],
                      static_cast<unsigned>(r.next()), r.below(1 << 20));
        out += buffer;
    }
    out.resize(size);
    return out;
}

// Fills the string with 16-byte records of four 4-byte fields in the machine's own byte order.
// Bytes beyond the last whole record stay zero: size 40 holds two records and 8 zero bytes.
std::string table(Random& r, size_t size)
{
    std::string out(size, '\0');
    uint32_t id = 0;
    float value = 0;
    for (size_t i = 0; i + 16 <= size; i += 16) {
        id += 1 + r.below(3);
        // Each step lies between about -4.9 and +5.09, so neighbouring values stay close.
        value += static_cast<float>(r.below(1000)) / 100.0f - 4.9f;
        const uint32_t flags = r.below(4);
        const uint32_t category = r.below(16);
        std::memcpy(&out[i], &id, 4);
        std::memcpy(&out[i + 4], &value, 4);
        std::memcpy(&out[i + 8], &flags, 4);
        std::memcpy(&out[i + 12], &category, 4);
    }
    return out;
}

std::string noise(Random& r, size_t size)
{
    std::string out(size, '\0');
    // One draw per byte, using the top 8 bits.
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>(r.next() >> 56);
    return out;
}

void write(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // fclose is checked too, because buffered bytes may reach the disk only then and a full disk
    // would show up there.
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void folder(const std::string& path)
{
    // The result is not looked at, so an existing folder is simply used again; if the folder could
    // not be made, write fails on the first file in it.
    mkdir(path.c_str(), 0777);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_tree <folder> [scale]\n");
        return 2;
    }
    const std::string root = argv[1];
    // atoi gives 0 for text that is no number; the loops then write no files and only the folders
    // appear.
    const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
    folder(root);
    for (const char* sub : {"/text", "/logs", "/tables", "/packed", "/small"})
        folder(root + sub);
    // One generator feeds all the files, so the order of the loops is part of the output. At scale
    // 2 the first 20 books match those of scale 1, but the logs differ, because more draws come
    // before them.
    Random r(42);
    constexpr size_t MB = 1 << 20;
    for (int i = 0; i < 20 * scale; ++i)
        write(root + "/text/book" + std::to_string(i) + ".txt", text(r, 4 * MB + r.below(MB)));
    for (int i = 0; i < 6 * scale; ++i)
        write(root + "/logs/service" + std::to_string(i) + ".log", logLines(r, 10 * MB));
    for (int i = 0; i < 4 * scale; ++i)
        write(root + "/tables/table" + std::to_string(i) + ".bin", table(r, 12 * MB));
    for (int i = 0; i < 6 * scale; ++i)
        write(root + "/packed/media" + std::to_string(i) + ".dat", noise(r, 6 * MB));
    for (int d = 0; d < 40 * scale; ++d) {
        const std::string dir = root + "/small/d" + std::to_string(d);
        folder(dir);
        folder(dir + "/inner");
        for (int i = 0; i < 250; ++i) {
            // Each fifth file goes to the inner folder and each third is binary: i = 15 becomes
            // inner/f15.bin. Sizes start at 0, so empty files can occur.
            const std::string name = dir + (i % 5 == 0 ? "/inner/f" : "/f") + std::to_string(i);
            write(name + (i % 3 == 0 ? ".bin" : ".txt"), i % 3 == 0 ? table(r, r.below(4096)) : text(r, r.below(8192)));
        }
    }
    return 0;
}
