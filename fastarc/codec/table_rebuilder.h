#pragma once
// For the levels whose matches name a table entry instead of a distance:
// the decoder enters positions into its own table the way the encoder did.
// It lags the encoder by two positions before a match (those go in only
// after the match is decoded), which is why the encoder never names an entry
// holding one of the last 2 positions.
//
// Level supplies void enter(const uint8_t* output, size_t position).

#include <cstddef>
#include <cstdint>

namespace falvex::detail {

template <class Level>
class TableRebuilder {
public:
    // The match's start goes in, the positions inside it stay out, as in
    // the encoder.
    void after_match(const uint8_t* output, size_t start, size_t length) {
        enter_through(output, start);
        next_ = start + length;
    }

    // Up to out - 3: hashing reads one byte past the output so far, whose
    // value does not reach the hash.
    void after_literals(const uint8_t* output, size_t out) {
        if (out >= 3) enter_through(output, out - 3);
    }

private:
    void enter_through(const uint8_t* output, size_t last) {
        for (; next_ <= last; ++next_) static_cast<Level*>(this)->enter(output, next_);
    }

    size_t next_ = 0; // first position not yet entered
};

} // namespace falvex::detail
