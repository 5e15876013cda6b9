#pragma once
#include <cstdint>
#include <cstdio>

#include "bitpredict/mirel/cm_bit_predictor.h"
#include "bitpredict/mirel/file_header.h"

namespace mirel {

enum class HeaderStatus { Ok, NotMirel, BadOption, BadSize };

// Reads the 8-byte header; on Ok `header` holds it.
HeaderStatus readHeader(FILE* in, FileHeader& header);

enum class CodingStatus { Ok, InputEnded, Corrupted };

// Codes exactly `size` bytes of `in` after the header, with a fresh model
// of memory unit `mem`, then the flush byte. InputEnded when the input has
// fewer bytes than that. Throws std::bad_alloc when the model's memory
// cannot be had.
CodingStatus encodeBytes(FILE* in, int64_t size, FILE* out, uint32_t mem);

// Decodes `size` bytes into `out`. Corrupted when the coded stream runs
// out before them (more bytes needed than any complete stream provides).
CodingStatus decodeBytes(FILE* in, uint32_t size, FILE* out, uint32_t mem);

// The same with a model the caller keeps, fresh or reset (its memory unit
// is the one it was built with): a fuzz run codes many small inputs.
CodingStatus encodeBytes(FILE* in, int64_t size, FILE* out, CmBitPredictor& model);
CodingStatus decodeBytes(FILE* in, uint32_t size, FILE* out, CmBitPredictor& model);

} // namespace mirel
