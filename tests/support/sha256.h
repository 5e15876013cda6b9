#pragma once
// SHA-256 (FIPS 180-4) of a byte string, for tests that pin an output's
// exact bytes by its digest instead of keeping the bytes themselves.

#include <string>

namespace suite {

// The digest as 64 lower-case hex digits.
std::string sha256Hex(const std::string& bytes);

} // namespace suite
