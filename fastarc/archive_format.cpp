#include "fastarc/archive_format.h"

#include "fastarc/file_io.h"
#include "fastarc/messages.h"

#include <cctype>
#include <cstring>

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
    // One write for the whole record: a tree of small files has many.
    std::string record(1 + 4 + name.size() + 1, '\0');
    const uint32_t n = static_cast<uint32_t>(name.size());
    record[0] = static_cast<char>(tag);
    for (int i = 0; i < 4; ++i)
        record[1 + i] = static_cast<char>(n >> (8 * i));
    record.replace(5, name.size(), name);
    write_exact(record.data(), record.size());
}

void write_end_record()
{
    uint8_t record[kMarkerSize + 8] = {};
    std::memcpy(record, kEndMarker, kMarkerSize);
    write_exact(record, sizeof record);
}

void put_chunk_record_lead(uint8_t* lead, uint64_t offset, uint32_t sum)
{
    std::memcpy(lead, kChunkMarker, kMarkerSize);
    for (int i = 0; i < 8; ++i)
        lead[kMarkerSize + i] = static_cast<uint8_t>(offset >> (8 * i));
    for (int i = 0; i < 4; ++i)
        lead[kMarkerSize + 8 + i] = static_cast<uint8_t>(sum >> (8 * i));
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
