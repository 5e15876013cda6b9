#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "bitpredict/grell/block_codec.h"

// Writes a grell stream of chosen values, right or wrong, for checking how
// the decoder treats what a real compressor never writes.
class GrellStreamWriter {
public:
    GrellStreamWriter() : file_(std::tmpfile()), stream_(file_), coder_(bitpredict::CoderMode::Compress, stream_, model_) {}
    ~GrellStreamWriter() { fclose(file_); }

    void put32(uint32_t v)
    {
        for (int sh = 24; sh >= 0; sh -= 8) coder_.encode(int(v >> sh));
    }
    void putBytes(const std::string& bytes)
    {
        for (unsigned char c : bytes) coder_.encode(c);
    }
    // Flushes the coder and returns every byte written.
    std::string finish()
    {
        coder_.flush();
        fflush(file_);
        std::string s(size_t(ftell(file_)), '\0');
        rewind(file_);
        if (fread(s.data(), 1, s.size(), file_) != s.size()) s.clear();
        return s;
    }

private:
    FILE* file_;
    bitpredict::CodedStream stream_;
    grell::BwtBitPredictor model_;
    grell::Coder coder_;
};
