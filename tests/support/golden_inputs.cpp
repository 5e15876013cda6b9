/*
 * Builds repeatable test bytes from a size and a seed by integer arithmetic. Each function seeds a
 * Generator of its own, so calls share no state. Every draw advances that generator, so adding,
 * dropping or reordering one changes what follows. Text and binary data grow by whole pieces until
 * they reach the size, then are cut to it.
 */
#include "tests/support/golden_inputs.h"

namespace suite {
namespace {

// xorshift32: fixed here so the inputs cannot drift with a library.
struct Generator {
    uint32_t state;
    explicit Generator(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {
        // Shifts and XORs turn zero into zero, so next() would return 0 forever.
        if (state == 0)
            state = 1;
    }
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // n must not be 0. The 1 that skewed() adds to each inner draw ensures this: with n = 256,
    // draws of 200 and then 50 leave a last draw from 0 to 50.
    uint32_t below(uint32_t n) { return next() % n; }
    // Small values far more often than large ones.
    uint32_t skewed(uint32_t n) { return below(1 + below(1 + below(n))); }
};

// Order matters: skewed() favours low indexes, so the first words are the most frequent.
const char* const kWords[] = {
    "the", "of", "and", "to", "a", "in", "is", "that", "for", "it", "as", "with", "be", "on", "not",
    "this", "by", "are", "or", "from", "at", "which", "an", "have", "all", "software", "license",
    "copyright", "permission", "notice", "without", "warranty", "distribute", "modify", "source",
    "program", "terms", "conditions", "provided", "holders", "contributors", "damages", "including",
    "limited", "merchantability", "fitness", "particular", "purpose", "liability", "whether",
    "contract", "otherwise", "arising", "connection", "use", "dealings", "Foundation", "General",
    "Public", "version", "redistribution", "binary", "forms", "documentation", "materials",
};
constexpr uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

} // namespace

std::string goldenText(size_t size, uint32_t seed)
{
    Generator g(seed);
    std::string text;
    text.reserve(size + 64);
    std::string lastSentence;
    std::string sentence;
    size_t lineLength = 0;
    while (text.size() < size) {
        // The first pass has nothing to repeat and makes no draw here.
        if (!lastSentence.empty() && g.below(16) == 0) {
            sentence = lastSentence;
        } else {
            sentence.clear();
            const uint32_t words = 3 + g.below(14);
            for (uint32_t w = 0; w < words; ++w) {
                std::string word = kWords[g.skewed(kWordCount)];
                if (w == 0)
                    word[0] = static_cast<char>(word[0] >= 'a' && word[0] <= 'z' ? word[0] - 32 : word[0]);
                if (w > 0)
                    sentence += g.below(9) == 0 ? ", " : " ";
                sentence += word;
            }
            sentence += g.below(5) == 0 ? "; " : ". ";
            lastSentence = sentence;
        }
        for (char c : sentence) {
            // The newline replaces a space, so wrapping never splits a word; lineLength carries
            // over from one sentence to the next.
            if (c == ' ' && lineLength > 64) {
                text += '\n';
                lineLength = 0;
                continue;
            }
            text += c;
            ++lineLength;
        }
        if (g.below(12) == 0) {
            text += "\n\n";
            lineLength = 0;
        }
    }
    text.resize(size);
    return text;
}

std::string goldenBinary(size_t size, uint32_t seed)
{
    Generator g(seed);
    std::string data;
    data.reserve(size + 4096);
    uint32_t counter = g.next();
    std::string record(24, '\0');
    for (char& c : record)
        c = static_cast<char>(g.next());
    while (data.size() < size) {
        const uint32_t kind = g.below(8);
        const uint32_t count = 16 + g.below(400);
        if (kind <= 2) {
            // Skewed bytes: mostly small values.
            for (uint32_t i = 0; i < count; ++i)
                data += static_cast<char>(g.skewed(256));
        } else if (kind == 3) {
            // A table of increasing little-endian 32-bit values.
            for (uint32_t i = 0; i < count / 4; ++i) {
                counter += 1 + g.below(5);
                for (int b = 0; b < 4; ++b)
                    data += static_cast<char>(counter >> (8 * b));
            }
        } else if (kind <= 5) {
            // Records of one layout, a field or two changed in each.
            for (uint32_t i = 0; i < count / 24; ++i) {
                // The right side is evaluated first in C++17, so the value is drawn before the
                // position. Changes add up, because record lives across blocks. A count below 24
                // appends nothing.
                record[g.below(24)] = static_cast<char>(g.skewed(256));
                data += record;
            }
        } else if (kind == 6) {
            // The fill byte is drawn once for the whole run.
            data.append(count, static_cast<char>(g.skewed(4) == 0 ? 0 : g.next()));
        } else {
            for (uint32_t i = 0; i < count / 8; ++i)
                data += static_cast<char>(g.next());
        }
    }
    data.resize(size);
    return data;
}

std::string goldenNoise(size_t size, uint32_t seed)
{
    Generator g(seed);
    std::string data(size, '\0');
    // Each byte is the top eight bits of its own draw.
    for (char& c : data)
        c = static_cast<char>(g.next() >> 24);
    return data;
}

} // namespace suite
