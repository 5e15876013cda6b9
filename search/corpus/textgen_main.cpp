// vornax_textgen SIZE [FILE [SEED]]: writes the benchmark's text of SIZE
// bytes ("full" for the corpus' full size) to FILE, strstr_VORNAX.TXT by
// default.

#include "search/corpus/text_generator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Accepts a decimal number only if it takes up the whole text, so "12k" fails. value may be
// overwritten even when the result is false.
bool parseCount(const char* text, unsigned long long& value)
{
    // strtoull would accept a leading minus sign and return the negated value as a huge unsigned
    // number.
    if (!text || !*text || *text == '-')
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for its own.
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && end && *end == 0;
}

int usage()
{
    std::fprintf(stderr,
                 "Usage: vornax_textgen SIZE [FILE [SEED]]\n"
                 "  SIZE  bytes to write, %zu to 230686719, or \"full\" (%zu)\n"
                 "  FILE  output file, strstr_VORNAX.TXT by default\n"
                 "  SEED  generator seed, %llu by default\n",
                 vornax::kMinGeneratedSize, vornax::kFullGeneratedSize,
                 static_cast<unsigned long long>(vornax::kDefaultSeed));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
        return usage();
    unsigned long long size = 0, seed = vornax::kDefaultSeed;
    if (std::strcmp(argv[1], "full") == 0)
        size = vornax::kFullGeneratedSize;
    else if (!parseCount(argv[1], size))
        return usage();
    // The lower bound is the one generateText throws on, so a bad size ends in the usage text
    // rather than an exception.
    if (size < vornax::kMinGeneratedSize || size > 230686719ull)
        return usage();
    if (argc == 4 && !parseCount(argv[3], seed))
        return usage();
    const std::string path = argc >= 3 ? argv[2] : "strstr_VORNAX.TXT";

    const vornax::GeneratedText text = vornax::generateText(size_t(size), seed);
    // Binary mode: on Windows a text stream would turn each LF into CR LF and change the size and
    // offsets.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "vornax_textgen: cannot create '%s': %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(text.bytes.data(), 1, text.bytes.size(), out) == text.bytes.size();
    // fclose comes first in the condition so that the file is closed after a short write too. Its
    // own failure counts, since buffered bytes may be written only then, and the incomplete file
    // is removed.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "vornax_textgen: cannot write '%s'\n", path.c_str());
        std::remove(path.c_str());
        return 1;
    }
    std::printf("%s: %zu bytes, DNA section from offset %zu\n", path.c_str(), text.bytes.size(),
                text.dnaOffset);
    return 0;
}
