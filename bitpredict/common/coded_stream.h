#pragma once
#include <cstdint>
#include <cstdio>

namespace bitpredict {

// The buffered file the coder reads or writes. Reading past the end gives
// 255 as the format expects, but is counted: the decoder legitimately reads
// at most three bytes past the last byte the encoder wrote, so more than
// that means the file was cut short.
class CodedStream {
public:
    explicit CodedStream(FILE* file) : file_(file) {}

    int get()
    {
        const int c = getc_unlocked(file_);
        if (c == EOF) {
            ++bytesPastEnd_;
            return 255;
        }
        return c;
    }

    void put(int c) { putc_unlocked(c, file_); }

    // More bytes were needed than any complete coded stream provides.
    bool overran() const { return bytesPastEnd_ > kLegalBytesPastEnd; }
    // Once the last symbol is decoded: a whole, unaltered stream has been
    // read to exactly three bytes past its end. Anything else means bytes
    // were lost, added, or changed so that decoding took another path.
    bool endsWhereItShould() const { return bytesPastEnd_ == kLegalBytesPastEnd && !ferror(file_); }
    uint32_t bytesPastEnd() const { return bytesPastEnd_; }
    FILE* file() const { return file_; }

    static constexpr uint32_t kLegalBytesPastEnd = 3;

private:
    FILE* file_;
    uint32_t bytesPastEnd_ = 0;
};

} // namespace bitpredict
