#pragma once
// Code generation for the predictor: the x86-64 code of a block's component
// list, written into a caller's buffer.

#include <cstdint>

namespace libtesk {

class Predictor;

// Writes the code for the predictor's current block into buffer, never at or
// past capacity (0: only counts), and returns the length the code needs.
// Entry points: buffer + 0 predicts, buffer + 5 updates.
int emitPredictorCode(const Predictor& predictor, uint8_t* buffer, int64_t capacity);

} // namespace libtesk
