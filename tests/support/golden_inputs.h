#pragma once
// Inputs for the tests that pin every output format by its digest. They are
// generated here, with their own fixed generator, so that no change to other
// fixtures can move a pinned digest: the bytes of a (kind, size, seed) never
// change.

#include <cstddef>
#include <cstdint>
#include <string>

namespace suite {

// Words of a small vocabulary with skewed frequencies, punctuation, line
// breaks and now and then a repeated sentence: compresses like prose.
std::string goldenText(size_t size, uint32_t seed);

// Skewed bytes, little-endian counters, fixed-size records with a few
// fields changed, runs of one value and stretches of noise: compresses like
// program data or tables.
std::string goldenBinary(size_t size, uint32_t seed);

// Uniform bytes: nothing to find, so codecs take their stored paths.
std::string goldenNoise(size_t size, uint32_t seed);

} // namespace suite
