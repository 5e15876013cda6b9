#include "fastarc/archive_format.h"

#include "fastarc/file_io.h"
#include "fastarc/messages.h"

#include <cctype>

namespace tarvik {

void write_exact(const void* bytes, size_t n)
{
    if (awrite(static_cast<const uint8_t*>(bytes), n) != n)
        fatal("Disk full while writing destination file");
}

void write_u32(uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    write_exact(bytes, 4);
}

void write_entry_record(uint8_t tag, const std::string& name)
{
    write_exact(&tag, 1);
    write_u32(static_cast<uint32_t>(name.size()));
    write_exact(name.data(), name.size());
    const uint8_t terminator = 0;
    write_exact(&terminator, 1);
}

uint32_t read_u32_le(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

bool is_safe_entry_name(const std::string& name)
{
    if (name.find('\0') != std::string::npos)
        return false;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    // Archives made on Windows separate with "\", so both count here.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace tarvik
