#pragma once
#include <cstdint>

#include "bitpredict/common/coded_stream.h"

namespace bitpredict {

enum class CoderMode : int32_t { Compress = 0, Decompress = 1 };

// Binary arithmetic coder shared by grell and mirel1. Model must expose an
// int32_t `pr` (probability of a 1 in 1/4096, 0..4095) and update(int bit).
// Templated on the model so the per-bit call inlines into the coding loop.
template <class Model>
class ArithmeticCoder {
public:
    ArithmeticCoder(CoderMode mode, CodedStream& stream, Model& model)
        : model_(model), stream_(stream), mode_(mode)
    {
        model_.pr = 2048;
        if (mode_ == CoderMode::Decompress)
            for (int i = 0; i < 4; ++i) x_ = (x_ << 8) + uint32_t(stream_.get() & 255);
    }

    // The bounds and the decoder's window: with a copy of the model, enough
    // to try decoding on from here over other bytes.
    struct State {
        uint32_t x1, x2, x;
    };
    State state() const { return {x1_, x2_, x_}; }
    Model& model() const { return model_; }

    // Decodes on from `state`; the next byte of `stream` is the one after
    // the window's last.
    ArithmeticCoder(CodedStream& stream, Model& model, State state)
        : model_(model), stream_(stream), mode_(CoderMode::Decompress), x1_(state.x1), x2_(state.x2), x_(state.x)
    {
    }

    void encode(int c)
    {
        for (int n = 7; n >= 0; --n) codeBit((c >> n) & 1);
    }

    int decode()
    {
        int result = 0;
        for (int n = 0; n < 8; ++n) result = result * 2 + codeBit(0);
        return result;
    }

    // The top byte of the low bound is all the decoder needs to finish.
    void flush() { stream_.put(int(x1_ >> 24)); }

    // After the last symbol of a whole stream the decoder's window holds
    // the flush byte (the top byte of the low bound) and then only the
    // bytes read past the end, which are 255.
    bool windowMatchesFlush() const { return (x_ & 0x00ffffffu) == 0x00ffffffu && flushByteMatches(); }
    // The byte after the last one shifted out is the flush byte: what was
    // read up to here is a whole stream, whatever follows it.
    bool flushByteMatches() const { return (x_ >> 24) == (x1_ >> 24); }

    uint32_t low() const { return x1_; }
    uint32_t high() const { return x2_; }

private:
    // Codes `bit` when compressing; when decompressing ignores it and
    // returns the bit read from the stream.
    int codeBit(int bit)
    {
        const uint32_t pr = uint32_t(model_.pr);
        const uint32_t p = pr < 2048 ? pr + 1 : pr;
        const uint32_t r = x2_ - x1_;
        const uint32_t xmid = x1_ + (r >> 12) * p + (((r & 0xfff) * p) >> 12);
        const int y = mode_ == CoderMode::Compress ? bit : int(x_ <= xmid);
        if (y)
            x2_ = xmid;
        else
            x1_ = xmid + 1;
        model_.update(y);
        while (((x1_ ^ x2_) & 0xff000000u) == 0) {
            if (mode_ == CoderMode::Compress)
                stream_.put(int(x2_ >> 24));
            else
                x_ = (x_ << 8) + uint32_t(stream_.get() & 255);
            x1_ <<= 8;
            x2_ = (x2_ << 8) + 255;
        }
        return y;
    }

    Model& model_;
    CodedStream& stream_;
    CoderMode mode_;
    uint32_t x1_ = 0;
    uint32_t x2_ = 0xffffffffu;
    uint32_t x_ = 0;
};

} // namespace bitpredict
