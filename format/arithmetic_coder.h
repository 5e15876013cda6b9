#pragma once
// The binary arithmetic coder of modeled blocks, and the length-prefixed
// chunks of stored blocks (a header without components). Probabilities come
// from the block's Predictor as 15-bit values p; the coder codes with the
// 16-bit odd value 2p + 1, and with 0 for the end-of-data marker bits.

#include <cstdint>

#include "format/predictor.h"
#include "format/streams.h"
#include "format/teskl_machine.h"

namespace libtesk {

class ArithEncoder {
public:
    static constexpr uint32_t kChunkSize = 65536;

    explicit ArithEncoder(TesklMachine& machine);
    ArithEncoder(const ArithEncoder&) = delete;
    ArithEncoder& operator=(const ArithEncoder&) = delete;

    void setOutput(Writer* out) { output = out; }
    // Starts a block: modeled when the machine's header has components.
    void reset();
    bool isModeled() const { return modeled; }

    // The bit is as good as random to the branch predictor, so the bounds
    // are chosen with masks rather than a branch.
    [[gnu::always_inline]] void encodeBit(int y, uint32_t p16)
    {
        const uint32_t mid = low + static_cast<uint32_t>((uint64_t(high - low) * p16) >> 16);
        const uint32_t one = 0u - static_cast<uint32_t>(y);
        high = (mid & one) | (high & ~one);
        low = (low & one) | ((mid + 1) & ~one);
        while ((low ^ high) < (1u << 24)) {
            output->put(static_cast<int>(high >> 24));
            high = (high << 8) | 255;
            low <<= 8;
            low += (low == 0);
        }
    }

    // One byte 0..255, or -1 for the end of the segment's data.
    void encodeByte(int c)
    {
        if (modeled) {
            if (c < 0) {
                encodeBit(1, 0);
                return;
            }
            encodeBit(0, 0);
            for (int i = 7; i >= 0; --i) {
                const int y = (c >> i) & 1;
                encodeBit(y, 2 * probability() + 1);
                learn(y);
            }
        } else {
            if (c < 0 || low == kChunkSize)
                writeChunk();
            if (c >= 0)
                buffer[low++] = static_cast<char>(c);
        }
    }

    // The end of a segment as the compressor writes it: the coded end, or
    // the last chunk only when it holds bytes.
    void finishData();

    // Test seam: code every bit with this 15-bit probability instead of
    // asking the predictor; -1 goes back to the predictor.
    void setFixedProbability(int p) { fixedProbability = p; }

    Writer* output;
    uint32_t low;   // stored mode: bytes in buffer
    uint32_t high;
    Predictor predictor;
    Array<char> buffer;

private:
    int probability() { return fixedProbability < 0 ? predictor.predictBit() : fixedProbability; }
    void learn(int y)
    {
        if (fixedProbability < 0)
            predictor.updateBit(y);
    }
    void writeChunk();

    TesklMachine& machine;
    bool modeled = false;
    int fixedProbability = -1;
};

class ArithDecoder {
public:
    static constexpr uint32_t kChunkSize = 65536;

    explicit ArithDecoder(TesklMachine& machine);
    ArithDecoder(const ArithDecoder&) = delete;
    ArithDecoder& operator=(const ArithDecoder&) = delete;

    void setInput(Reader* in) { input = in; }
    void reset();
    bool isModeled() const { return modeled; }

    [[gnu::always_inline]] int decodeBit(uint32_t p16)
    {
        if (current < low || current > high)
            reportError("archive corrupted");
        const uint32_t mid = low + static_cast<uint32_t>((uint64_t(high - low) * p16) >> 16);
        const int y = current <= mid;
        const uint32_t one = 0u - static_cast<uint32_t>(y);
        high = (mid & one) | (high & ~one);
        low = (low & one) | ((mid + 1) & ~one);
        while ((low ^ high) < (1u << 24)) {
            high = (high << 8) | 255;
            low <<= 8;
            low += (low == 0);
            const int c = input->get();
            if (c < 0)
                reportError("unexpected end of file");
            current = (current << 8) | static_cast<uint32_t>(c & 255);
        }
        return y;
    }

    // The next byte 0..255, or -1 at the end of the segment's data.
    int decodeByte()
    {
        if (modeled) {
            if (current == 0)
                loadFirstWindow();
            if (decodeBit(0)) {
                if (current != 0)
                    reportError("decoding end of stream");
                return -1;
            }
            int c = 1;
            while (c < 256) {
                const int y = decodeBit(2 * probability() + 1);
                learn(y);
                c = c * 2 + y;
            }
            return c - 256;
        }
        if (low == high) {
            loadStoredChunk();
            if (low == high)
                return -1;
        }
        return static_cast<unsigned char>(buffer[low++]);
    }

    int loadStoredChunk();
    // Skips the rest of the segment's data; the byte after it, or -1.
    int skipToSegmentEnd();

    void setFixedProbability(int p) { fixedProbability = p; }

    Reader* input;
    uint32_t low;
    uint32_t high;
    uint32_t current;
    Predictor predictor;
    Array<char> buffer;

private:
    int probability() { return fixedProbability < 0 ? predictor.predictBit() : fixedProbability; }
    void learn(int y)
    {
        if (fixedProbability < 0)
            predictor.updateBit(y);
    }
    void loadFirstWindow();
    // A chunk count: four bytes, most significant first; false when the
    // input ends among them.
    bool readCount(uint32_t& count);

    TesklMachine& machine;
    bool modeled = false;
    int fixedProbability = -1;
};

} // namespace libtesk
