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

std::vector<std::string> entry_name_steps(const std::string& name)
{
    std::vector<std::string> steps;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string step = name.substr(start, end - start);
        if (!step.empty() && step != ".")
            steps.push_back(step);
        start = end + 1;
    }
    return steps;
}

NameFault entry_name_fault(const std::string& name, NameForm form)
{
    if (name.find('\0') != std::string::npos)
        return NameFault::Nul;
    // In one step a separator is the fault, whatever it leads to.
    if (form == NameForm::OneStep) {
        if (name.find('\\') != std::string::npos)
            return NameFault::Backslash;
        if (name.find('/') != std::string::npos)
            return NameFault::Separator;
    }
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return NameFault::Absolute;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return NameFault::Drive;
    const std::vector<std::string> steps = entry_name_steps(name);
    for (const std::string& step : steps)
        if (step == "..")
            return NameFault::Parent;
    // A path that ends in a separator or in "." names a folder, not a file.
    const size_t last = name.find_last_of("/\\");
    const std::string tail = last == std::string::npos ? name : name.substr(last + 1);
    if (steps.empty() || tail.empty() || tail == ".")
        return NameFault::NoFileName;
    return NameFault::None;
}

const char* name_fault_text(NameFault fault)
{
    switch (fault) {
    case NameFault::Nul:
        return "NUL byte in name";
    case NameFault::Absolute:
        return "Absolute name";
    case NameFault::Drive:
        return "Drive prefix in name";
    case NameFault::Parent:
        return "Parent directory in name";
    case NameFault::Backslash:
        return "Backslash in name";
    case NameFault::Separator:
        return "Separator in name";
    case NameFault::NoFileName:
        return "No file name in";
    case NameFault::None:
        break;
    }
    return "";
}

} // namespace tarvik
