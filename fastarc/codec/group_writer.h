#pragma once
// The encoder side of the token stream shared by every level: tokens in
// groups of up to 31 under a 32-bit control word, and the give-up rule.
//
// The flag value starts at 0x80000000 and shifts right once per token (a
// match also sets bit 31); when its start bit has reached bit 0 the group
// holds 31 tokens and its control word is written.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fastarc/codec/byte_access.h"
#include "fastarc/codec/falvex.h"
#include "fastarc/codec/group_format.h"

namespace falvex::detail {

class GroupWriter {
public:
    GroupWriter(uint8_t* body, uint32_t size)
        : body_(body), out_(body + 4), control_(body), flag_(kGroupStart),
          give_up_after_(3 * static_cast<size_t>(size / 4)) {}

    // Before each token of the main part. False: the body is not shrinking
    // fast enough to be worth keeping, so the caller stores the input.
    bool begin_main_token(size_t position) {
        if (flag_ & 1) {
            if (position > give_up_after_ &&
                static_cast<size_t>(out_ - body_) > position - position / 32)
                return false;
            next_group();
        }
        return true;
    }

    // Before each token of the tail, where giving up is no longer considered.
    void begin_tail_token() {
        if (flag_ & 1) next_group();
    }

    void literal(uint8_t byte) {
        *out_++ = byte;
        flag_ >>= 1;
    }

    void match1(uint8_t token) {
        *out_++ = token;
        flag_ = (flag_ >> 1) | kGroupStart;
    }

    void match2(uint32_t token) {
        store16(out_, static_cast<uint16_t>(token));
        out_ += 2;
        flag_ = (flag_ >> 1) | kGroupStart;
    }

    // One 4-byte store for 3 bytes: it touches one byte past the token,
    // which the destination's slack absorbs and later writes overwrite.
    void match3(uint32_t token) {
        store32(out_, token);
        out_ += 3;
        flag_ = (flag_ >> 1) | kGroupStart;
    }

    void match4(uint32_t token) {
        store32(out_, token);
        out_ += 4;
        flag_ = (flag_ >> 1) | kGroupStart;
    }

    // Closes the last group and gives the body length. Streams shorter than
    // the minimum body count as that long; the padding is left as it was.
    size_t finish() {
        flag_ >>= __builtin_ctz(flag_);
        store32(control_, (flag_ >> 1) | kGroupStart);
        return std::max(FVX_MIN_BODY_SIZE, static_cast<size_t>(out_ - body_));
    }

private:
    void next_group() {
        store32(control_, (flag_ >> 1) | kGroupStart);
        control_ = out_;
        out_ += 4;
        flag_ = kGroupStart;
    }

    uint8_t* body_;
    uint8_t* out_;
    uint8_t* control_;
    uint32_t flag_;
    size_t give_up_after_;
};

} // namespace falvex::detail
