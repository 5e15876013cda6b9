#pragma once
// The archive's byte layout: a 16-byte header ("tarvik10" and the chunk
// size), then tagged records that nest directories, each file's chunk
// records (marker, offset, Adler-32, codec chunk) and its end record. All
// integers are little-endian; there is no index and no trailer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

inline constexpr char kMagic[] = "tarvik10";
inline constexpr size_t kHeaderSize = 16;
inline constexpr uint64_t kMaxArchiveChunkSize = 536870912;

inline constexpr uint8_t kTagDirectory = 'D';
inline constexpr uint8_t kTagLeave = 'U';
inline constexpr uint8_t kTagFile = 'F';

inline constexpr char kChunkMarker[] = "NEWBNEWB";
inline constexpr char kEndMarker[] = "ENDSENDS";
inline constexpr size_t kMarkerSize = 8;

// Entry names are read with their terminator into a buffer of this size.
inline constexpr uint32_t kNameBufferSize = 200000;

// Writers: anything short of the full count ends the run with the
// disk-full message.
void write_exact(const void* bytes, size_t n);
void write_u32(uint32_t value);
// Tag, name length, name, one 0 byte.
void write_entry_record(uint8_t tag, const std::string& name);
void write_end_record();

// A chunk record's marker, offset and sum, in front of its codec chunk.
inline constexpr size_t kChunkRecordLead = kMarkerSize + 8 + 4;
void put_chunk_record_lead(uint8_t* lead, uint64_t offset, uint32_t sum);

uint32_t read_u32_le(const uint8_t* bytes);

// Why a stored name could not be restored inside the folder it belongs to,
// or NameFault::None. A file's name may be a path (-i stores the name as
// typed), whose steps are parted by "/" or by "\", as archives made on
// Windows have it; a folder's name, and a name the walk found, is one step,
// so a separator in it would bring it back under another path. The walk
// and -i refuse by the very test that restoring applies.
enum class NameFault { None, Nul, Absolute, Drive, Parent, Backslash, Separator, NoFileName };
enum class NameForm { Path, OneStep };
NameFault entry_name_fault(const std::string& name, NameForm form);
// The reason as the messages give it, followed there by the quoted name.
const char* name_fault_text(NameFault fault);
// The steps of a stored path that lead somewhere: without empty and "."
// steps.
std::vector<std::string> entry_name_steps(const std::string& name);

} // namespace tarvik
