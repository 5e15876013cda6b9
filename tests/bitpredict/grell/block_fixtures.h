#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bitpredict/grell/rotation_order.h"

// Blocks that stress the rotation order: random, periodic, one repeated
// value, all 255, shorter than the slack, and near-periodic ones.
inline std::vector<std::string> tricky_blocks()
{
    std::vector<std::string> blocks = {
        "a", "ab", "ba", "aa", "abab", "abcabcabcabc", "banana", "mississippi",
        std::string(5, '\xff'), std::string(300, '\xff'), std::string(1000, '\0'),
        std::string(71, 'x'), std::string(72, 'x') + "y", std::string(200, 'q') + "r" + std::string(200, 'q'),
    };
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 24;
    };
    for (int len : {2, 3, 7, 16, 17, 65, 66, 67, 71, 72, 73, 130, 257, 1000, 4099}) {
        for (int alphabet : {2, 3, 256}) {
            std::string b;
            for (int i = 0; i < len; ++i) b += char(next() % uint32_t(alphabet));
            blocks.push_back(b);
        }
    }
    for (int period : {1, 2, 3, 5, 64, 65, 100}) {
        std::string unit;
        for (int i = 0; i < period; ++i) unit += char('a' + next() % 3);
        std::string b;
        while (b.size() < 700) b += unit;
        blocks.push_back(b);                          // periodic with a tail
        blocks.push_back(b.substr(0, size_t(period) * (700 / size_t(period)))); // exactly periodic
    }
    return blocks;
}

// The block's bytes followed by the slack the rotation order reads.
inline std::vector<uint8_t> withSlack(const std::string& s)
{
    std::vector<uint8_t> b(s.begin(), s.end());
    b.resize(s.size() + grell::kBlockSlack);
    grell::fillSlack(b.data(), int32_t(s.size()));
    return b;
}
