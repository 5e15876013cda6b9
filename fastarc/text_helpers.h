#pragma once
// Small stateless helpers: the chunk checksum, number text and path tests.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvik {

// Adler-32 of RFC 1950; 1 for no bytes.
uint32_t adler32(const uint8_t* bytes, uint32_t length);

// 1234567 -> "1,234,567".
std::string format_thousands(int64_t value);

// Decimal digits into buffer (at least 12 bytes), "-" first when negative.
char* int_to_text(int32_t value, char* buffer);
std::string int_to_string(int32_t value);

std::string to_lower_string(const std::string& text);

// True when the path opens for reading.
bool file_exists(const std::string& path);

std::string strip_current_dir_prefix(const std::string& path);
std::string strip_trailing_separator(const std::string& path);
bool is_directory(const std::string& path);

} // namespace tarvik
