#include "lz77/torvy/code_tables.h"

#include <cstring>
#include <stdexcept>

namespace torvy {

uint8_t length_code_table[kLengthRows][kNibbles];
CodeInfo code_info_table[256];

namespace {
constexpr uint32_t kRatioMultiplier = 67537;   // 16.16 fixed point, ~1.0305
constexpr uint32_t kRowBound = 0x1D0000;       // row 29 in 16.16
constexpr int kMarkRows = 32;
} // namespace

void build_code_tables(uint32_t ratio_multiplier, uint32_t row_bound)
{
    uint8_t mark[kMarkRows][kNibbles] = {};
    // The ratio grows with the nibble, so far columns mark sparser rows.
    // 64-bit products: b x a passes 32 bits in the later columns.
    uint64_t a = 65536;
    for (int h = 0; h < kNibbles; ++h) {
        a = (a * ratio_multiplier) >> 16;
        uint64_t b = 65535;
        while (b < row_bound) {
            const uint64_t row = b >> 16;
            if (row >= kMarkRows)
                break;
            mark[row][h] = 1;
            const uint64_t next = (b * a) >> 16;
            if (next <= b)
                break;  // a ratio of 1.0 or less would never reach the bound
            b = next;
        }
    }

    uint8_t lengths[kLengthRows][kNibbles];
    CodeInfo info[256] = {};
    int i = 0;
    for (int r = 0; r < kLengthRows; ++r) {
        for (int h = 0; h < kNibbles; ++h) {
            if (mark[r][h]) {
                if (i >= kCodeCount)
                    throw std::runtime_error("init error");
                lengths[r][h] = static_cast<uint8_t>(i + kFirstMatchCode);
                info[i + kFirstMatchCode] = {static_cast<uint8_t>(r + kMinMatch), static_cast<uint8_t>(h)};
                ++i;
            } else {
                if (r == 0)
                    throw std::runtime_error("i == 0");
                lengths[r][h] = lengths[r - 1][h];
            }
        }
    }
    if (i != kCodeCount)
        throw std::runtime_error("init error");
    memcpy(length_code_table, lengths, sizeof lengths);
    memcpy(code_info_table, info, sizeof info);
}

void init_code_tables()
{
    build_code_tables(kRatioMultiplier, kRowBound);
}

} // namespace torvy
