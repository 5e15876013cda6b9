#pragma once
// The benchmark's blocks: each input block with the tokens it compressed to,
// both followed by kSlack spare bytes that are not part of their counted size.

#include <cstdint>
#include <vector>

namespace torvy {

using ByteArray = std::vector<uint8_t>;

// Appended in step, one element per block; each input element is also the
// decode target of every timing pass.
extern std::vector<ByteArray> input_blocks;
extern std::vector<ByteArray> compressed_blocks;

} // namespace torvy
