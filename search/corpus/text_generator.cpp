/*
 * Builds a text of exactly the asked size in memory: body lines of random words with planted
 * patterns, then the closing lines, then a DNA section. generateText makes the DNA first, because
 * its real length and that of the closing lines decide how much room the body gets, and then has a
 * BodyWriter fill that room to the last byte. Both parts draw from one seeded generator, so the
 * order of the draws is part of the result: an added, dropped or reordered draw changes the text a
 * seed gives.
 */
#include "search/corpus/text_generator.h"

#include "search/corpus/closing_lines.h"
#include "search/corpus/pattern_tables.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace vornax {

namespace {

// splitmix64: tiny, and the same sequence on every platform (the standard
// distributions are not).
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        // The state moves by a fixed odd step, so it takes every 64-bit value once before it
        // repeats; the lines below only mix a copy of it.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. bound-1
    uint32_t below(uint32_t bound) { return uint32_t(next() % bound); }
private:
    uint64_t state_;
};

const char* const kWords[] = {
    "the", "of", "and", "to", "in", "is", "you", "that", "it", "he", "was", "for", "on", "are",
    "as", "with", "his", "they", "at", "be", "this", "have", "from", "or", "one", "had", "by",
    "word", "but", "not", "what", "all", "were", "we", "when", "your", "can", "said", "there",
    "use", "an", "each", "which", "she", "do", "how", "their", "if", "will", "up", "other",
    "about", "out", "many", "then", "them", "these", "so", "some", "her", "would", "make",
    "like", "him", "into", "time", "has", "look", "two", "more", "write", "go", "see", "number",
    "no", "way", "could", "people", "my", "than", "first", "water", "been", "call", "who",
    "oil", "its", "now", "find", "long", "down", "day", "did", "get", "come", "made", "may",
    "part", "over", "new", "sound", "take", "only", "little", "work", "know", "place", "year",
    "live", "me", "back", "give", "most", "very", "after", "thing", "our", "just", "name",
    "good", "sentence", "man", "think", "say", "great", "where", "help", "through", "much",
    "before", "line", "right", "too", "mean", "old", "any", "same", "tell", "boy", "follow",
    "came", "want", "show", "also", "around", "form", "three", "small", "set", "put", "end",
    "does", "another", "well", "large", "must", "big", "even", "such", "because", "turn",
    "here", "why", "ask", "went", "men", "read", "need", "land", "different", "home", "us",
    "move", "try", "kind", "hand", "picture", "again", "change", "off", "play", "spell",
    "air", "away", "animal", "house", "point", "page", "letter", "mother", "answer", "found",
    "study", "still", "learn", "should", "America", "world", "meditation", "knowledge",
    "vision", "idea", "chapter", "library", "river", "harbour", "morning", "evening",
};
constexpr uint32_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// Words with bytes of 128 and above (UTF-8), mixed in rarely.
const char* const kAccentedWords[] = {"caf\xC3\xA9", "na\xC3\xAFve", "se\xC3\xB1or", "\xC2\xA9",
                                      "Z\xC3\xBCrich", ("fa\xC3\xA7" "ade")};
constexpr uint32_t kAccentedCount = sizeof(kAccentedWords) / sizeof(kAccentedWords[0]);

// Lists the phrases in the order they are planted, table by table. A pattern that stands in two
// tables is listed, and so planted, twice.
std::vector<std::string> plantedPhrases()
{
    std::vector<std::string> out;
    auto add = [&](const char* const* table, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (std::string(table[i]) != "grmbl")
                out.emplace_back(table[i]);
    };
    add(Dumbo_Patterns, kDumboRows * 2);
    add(Patterns_52, kPatterns52Count);
    add(Patterns_25, kPatterns25Count);
    add(Patterns_49, kPatterns49Count);
    // Several patterns span the closing lines' breaks; the joined paragraph
    // holds them whole.
    out.push_back(closingParagraph());
    return out;
}

// Writes body lines one at a time and carries the planting position from line to line in next_. It
// keeps a reference to the generator, which must outlive it.
class BodyWriter {
public:
    BodyWriter(Random& random) : random_(random), phrases_(plantedPhrases()) {}

    // One line of exactly `content` bytes before its CR LF.
    void line(std::string& out, size_t content)
    {
        std::string text;
        // The first round plants a phrase in every line so that even the
        // smallest text holds them all; later rounds only now and then.
        const bool plant = next_ < phrases_.size() || random_.below(24) == 0;
        // next_ moves on only after a planting, so a phrase too long for this line waits for a
        // longer one. The closing paragraph, several hundred bytes long, is held back through the
        // lines of 20 to 109 bytes until one of 959 or more comes.
        const std::string& phrase = phrases_[next_ % phrases_.size()];
        if (plant && phrase.size() + 2 <= content) {
            // A word overshoots its bound by at most 12 bytes, so the words
            // before the phrase leave it whole inside the line.
            const size_t room = content - phrase.size() - 1;
            // With content 100 and a phrase of 40, room is 59 and the bound at most 44. The words
            // then end by byte 55, the blank makes 56 and the phrase ends by 96. With 16 or less
            // of room the phrase opens the line.
            if (room > 16 && random_.below(2) == 0)
                appendWords(text, random_.below(uint32_t(room - 15)) + 1);
            if (!text.empty())
                text += ' ';
            text += phrase;
            ++next_;
        }
        // Fills up to content or a little past it, so the resize below can only cut, never pad
        // with zero bytes. The cut may fall inside a word or a UTF-8 sequence.
        appendWords(text, content);
        text.resize(content);
        out += text;
        out += "\r\n";
    }

private:
    // Adds whole words, each after a blank unless the text is empty, until the text holds at least
    // `until` bytes. Text already that long is left alone.
    void appendWords(std::string& text, size_t until)
    {
        bool sentenceStart = text.empty();
        while (text.size() < until) {
            if (!text.empty())
                text += ' ';
            // The condition draws first and then just one branch does, so each word costs two
            // draws here.
            std::string word = random_.below(600) == 0 ? kAccentedWords[random_.below(kAccentedCount)]
                                                       : kWords[random_.below(kWordCount)];
            // Capitals and the lead bytes of UTF-8 sequences lie outside a to z and stay as they
            // are.
            if (sentenceStart && word[0] >= 'a' && word[0] <= 'z')
                word[0] = char(word[0] - 'a' + 'A');
            text += word;
            sentenceStart = random_.below(12) == 0;
            if (sentenceStart)
                text += '.';
            else if (random_.below(15) == 0)
                text += ',';
        }
    }

    Random& random_;
    std::vector<std::string> phrases_;
    size_t next_ = 0;
};

// Keeps room for the closing lines, then adds lines of 70 bases plus CR LF while a whole one still
// fits. The result can therefore be up to 71 bytes shorter than size; the caller measures it and
// gives the difference to the body.
std::string dnaSection(Random& random, size_t size)
{
    static const char kBases[] = "ACGT";
    std::string out = ">chr1 generated\r\n";
    size_t tail = 0;
    for (const char* line : Dna_Closing_Lines)
        tail += std::char_traits<char>::length(line) + 2;
    while (out.size() + tail + 72 <= size) {
        for (int i = 0; i < 70; ++i)
            out += kBases[random.below(4)];
        out += "\r\n";
    }
    for (const char* line : Dna_Closing_Lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace

const std::string& closingParagraph()
{
    // Joined once, on the first call; later calls return a reference to the same string.
    static const std::string joined = [] {
        std::string s;
        for (const char* line : Closing_Lines) {
            std::string text(line);
            text.erase(0, text.find_first_not_of(' '));
            if (!s.empty())
                s += ' ';
            s += text;
        }
        return s;
    }();
    return joined;
}

GeneratedText generateText(size_t size, uint64_t seed)
{
    if (size < kMinGeneratedSize)
        throw std::invalid_argument("text size below the generator's minimum");
    Random random(seed);

    std::string closing;
    for (const char* line : Closing_Lines) {
        closing += line;
        closing += "\r\n";
    }
    // An eighth of the text is DNA, at least its closing lines.
    const std::string dna = dnaSection(random, size / 8);
    // Unsigned subtraction: the minimum size checked above keeps it from wrapping.
    const size_t bodySize = size - closing.size() - dna.size();

    GeneratedText result;
    std::string& out = result.bytes;
    out.reserve(size);
    BodyWriter body(random);
    for (size_t lineNumber = 0;; ++lineNumber) {
        const size_t left = bodySize - out.size();
        size_t content;
        if (lineNumber % 40 == 7)
            content = 959; // 960 bytes before the line feed: below the threshold
        else if (lineNumber % 40 == 17)
            content = 960; // 961: the first length at the threshold
        else if (lineNumber % 40 == 27)
            content = 961 + random.below(3000);
        else
            content = 20 + random.below(90);
        // A line is written only if at least 256 bytes remain after it; otherwise the last line
        // takes all that is left. With content 100 the limit is 358: if 357 bytes are left, the
        // last line gets 355 and its CR LF, and the body ends exactly at bodySize.
        if (content + 2 + 256 > left) {
            body.line(out, left - 2);
            break;
        }
        body.line(out, content);
    }
    out += closing;
    result.dnaOffset = out.size();
    out += dna;
    return result;
}

} // namespace vornax
