// The reference forms of prediction and update: each component type computed
// directly from its record, exactly as the generated code computes it.

#include "format/predictor.h"
#include "format/predictor_arithmetic.h"
#include "format/teskl_machine.h"

namespace libtesk {

// Buckets are 16 bytes long, a check byte followed by 15 bit-history states. The result is the
// byte offset of the bucket for h; if none of three candidates matches, one is cleared and taken
// over. The table size must be a power of two and at least 64 for the xors to stay inside it: with
// 64 bytes and h = 5 the candidates are 16, 0 and 48.
uint32_t Predictor::findBucket(Array<uint8_t>& table, int shift, uint32_t h)
{
    const uint32_t start = static_cast<uint32_t>((h * 16u) & (table.size() - 16));
    const uint8_t check = static_cast<uint8_t>((h >> (shift & 31)) & 255);
    const uint32_t candidates[3] = {start, start ^ 16u, start ^ 32u};
    for (uint32_t candidate : candidates) {
        if (table[candidate] == check)
            return candidate;
    }
    // Byte 1 is the state of the nibble's first bit: a low state number
    // marks a bucket that has seen little.
    const uint8_t p1 = table[candidates[0] + 1];
    const uint8_t p2 = table[candidates[1] + 1];
    const uint8_t p3 = table[candidates[2] + 1];
    uint32_t chosen;
    // A tie goes to the first candidate, otherwise to the third: states 4, 2, 2 replace the third
    // bucket.
    if (p1 <= p2 && p1 <= p3)
        chosen = candidates[0];
    else if (p2 < p3)
        chosen = candidates[1];
    else
        chosen = candidates[2];
    // The loop clears byte 0 as well, so the check byte has to be written after it.
    for (int b = 0; b < 16; ++b)
        table[chosen + b] = 0;
    table[chosen] = check;
    return chosen;
}

// Records are walked in order, so a component that combines others reads outputs already set for
// this bit. The chosen cell, slot or expected bit stays in context and aux for trainInterpreted to
// adjust.
int Predictor::predictInterpreted()
{
    const int count = usedComponents;
    uint64_t position = 7;
    for (int i = 0; i < count; ++i) {
        const uint8_t* record = &machine.header[position];
        Component& component = components[i];
        switch (record[0]) {
        // Nothing is computed here; outputs[i] keeps the value it already holds.
        case CONST:
            break;
        case CM:
            component.context = (hashes[i] ^ static_cast<uint32_t>(nibbleContext)) & (component.cells.size() - 1);
            outputs[i] = stretch(static_cast<int>(component.cells[component.context] >> 17));
            break;
        case ICM:
        case ISSE: {
            // True before the first bit of a byte and again after four bits, when partialByte is
            // 16 to 31. The bucket found then serves the whole nibble through aux.
            if (partialByte == 1 || (partialByte & 240) == 16)
                component.aux = findBucket(component.bytes, record[1] + 2, hashes[i] + 16u * static_cast<uint32_t>(partialByte));
            const int state = component.bytes[component.aux + (nibbleContext & 15)];
            component.context = static_cast<uint64_t>(state);
            if (record[0] == ICM) {
                outputs[i] = stretch(static_cast<int>(component.cells[state] >> 8));
            } else {
                // Each state owns a scale and an offset. A scale of 65536 passes the input through
                // and 1024 in offset adds one: input 100 gives (6553600 + 65536) >> 16 = 101.
                const int32_t scale = static_cast<int32_t>(component.cells[2 * state]);
                const int32_t offset = static_cast<int32_t>(component.cells[2 * state + 1]);
                outputs[i] = clampStretched(shiftRightArithmetic(outputs[record[2]] * scale + offset * 64, 16));
            }
            break;
        }
        case MATCH:
            if (component.length == 0) {
                outputs[i] = 0;
            } else {
                const uint32_t mask = static_cast<uint32_t>(component.bytes.size() - 1);
                // The byte that followed the earlier occurrence, offset bytes back in the ring;
                // its bits are predicted from the highest down, with context counting those done.
                const uint32_t at = (static_cast<uint32_t>(component.limit) - static_cast<uint32_t>(component.offset)) & mask;
                const int predicted = component.bytes[at];
                component.aux = static_cast<uint64_t>((predicted >> (7 - component.context)) & 1);
                const int32_t claim = recip2048[component.length];
                // A claim of 2048 gives 2048 when a 0 is expected and 30720 when a 1 is.
                outputs[i] = stretch(component.aux ? (-claim) & 32767 : claim & 32767);
            }
            break;
        case AVG: {
            const int32_t weight = record[3];
            // The weight is in 256ths: 64 with inputs 100 and 20 gives (6400 + 3840) >> 8 = 40.
            outputs[i] = shiftRightArithmetic(outputs[record[1]] * weight + outputs[record[2]] * (256 - weight), 8);
            break;
        }
        case MIX2: {
            const uint32_t selector = (static_cast<uint32_t>(partialByte) & record[5]) + hashes[i];
            component.context = selector & (component.aux - 1);
            const int32_t weight = component.weights16[component.context];
            outputs[i] = shiftRightArithmetic(outputs[record[2]] * weight + outputs[record[3]] * (65536 - weight), 16);
            break;
        }
        case MIX: {
            const int j = record[2];
            const int m = record[3];
            const uint32_t selector = (static_cast<uint32_t>(partialByte) & record[5]) + hashes[i];
            // Weights lie in rows of m, one row per selector value; aux is the row count and must
            // be a power of two for the mask to work.
            component.context = static_cast<uint64_t>(m) * (selector & (component.aux - 1));
            int32_t dot = 0;
            for (int t = 0; t < m; ++t) {
                const int32_t weight = static_cast<int32_t>(component.cells[component.context + t]);
                // A weight of 65536 counts as one: 8 bits go here, before the product, and 8 after
                // the sum.
                dot += shiftRightArithmetic(weight, 8) * outputs[j + t];
            }
            outputs[i] = clampStretched(shiftRightArithmetic(dot, 8));
            break;
        }
        case SSE: {
            const uint64_t rows = component.cells.size() / 32;
            const uint64_t row = ((hashes[i] + static_cast<uint32_t>(partialByte)) & (rows - 1)) * 32;
            // The clamp keeps q >> 6 at 30 or below, so cell + 1 is still in the 32-cell row. An
            // input of 0 gives q = 992: cell 15, w = 32, halfway to cell 16.
            const int32_t q = clampTo(outputs[record[2]] + 992, 0, 1983);
            const int32_t w = q & 63;
            const uint64_t cell = row + static_cast<uint64_t>(q >> 6);
            const int32_t low = static_cast<int32_t>(component.cells[cell] >> 10);
            const int32_t high = static_cast<int32_t>(component.cells[cell + 1] >> 10);
            outputs[i] = stretch((low * (64 - w) + high * w) >> 13);
            // Only the nearer of the two cells is trained; halfway counts as the upper one.
            component.context = w < 32 ? cell : cell + 1;
            break;
        }
        default:
            reportError("component predict not implemented");
        }
        position += componentRecordSize[record[0]];
    }
    // A block without components is stored and never predicted; the guard
    // only keeps a stray call from reading before outputs.
    return count > 0 ? squash(outputs[count - 1]) : squash(0);
}

// Relies on the outputs, context and aux left by predictInterpreted for the same bit, so it must
// run after it and before another prediction.
void Predictor::trainInterpreted(int y)
{
    const int count = usedComponents;
    const int32_t target = y * 32767;
    uint64_t position = 7;
    for (int i = 0; i < count; ++i) {
        const uint8_t* record = &machine.header[position];
        const uint64_t recordSize = componentRecordSize[record[0]];
        // Nothing after a record of unknown size can be found.
        if (recordSize == 0)
            return;
        Component& component = components[i];
        const int32_t error = target - squash(outputs[i]);
        switch (record[0]) {
        case CM:
        case SSE:
            trainCell(component.cells[component.context], static_cast<uint32_t>(component.limit), y, adaptRate);
            break;
        case ICM: {
            uint8_t& slot = component.bytes[component.aux + (nibbleContext & 15)];
            const int state = slot;
            slot = bitHistory.next(state, y);
            uint32_t& cell = component.cells[state];
            // The cell has 8 more fraction bits than the error, so a quarter of the error moves
            // the probability by about 1/1024 of the gap. The cell adjusted belongs to the state
            // before this bit.
            cell += static_cast<uint32_t>(shiftRightArithmetic(target - static_cast<int32_t>(cell >> 8), 2));
            break;
        }
        case MATCH: {
            const uint32_t bufferMask = static_cast<uint32_t>(component.bytes.size() - 1);
            const uint32_t indexMask = static_cast<uint32_t>(component.cells.size() - 1);
            // One wrongly predicted bit ends the match; a new one is sought only at the end of the
            // byte.
            if (component.aux != static_cast<uint64_t>(y))
                component.length = 0;
            uint8_t& current = component.bytes[component.limit];
            current = static_cast<uint8_t>(current * 2 + y);
            if (++component.context < 8)
                break;
            component.context = 0;
            const uint32_t limit = (static_cast<uint32_t>(component.limit) + 1) & bufferMask;
            component.limit = limit;
            const uint32_t index = hashes[i] & indexMask;
            if (component.length == 0) {
                // The cell holds the ring position stored when this hash last came up. With limit
                // 100 and a stored 60, offset is 40 and the next byte predicted is the one at 60.
                const uint32_t offset = limit - component.cells[index];
                component.offset = offset;
                // A distance of zero in the ring would compare the history with itself and always
                // match.
                if ((offset & bufferMask) != 0) {
                    uint32_t length = 0;
                    // Counts equal bytes backwards from both positions, up to 255; if even the
                    // first pair differs, length stays 0 and nothing is predicted.
                    while (length < 255 && component.bytes[(limit - length - 1) & bufferMask] ==
                                               component.bytes[(limit - offset - length - 1) & bufferMask])
                        ++length;
                    component.length = length;
                }
            } else if (component.length < 255) {
                ++component.length;
            }
            // Stored after the lookup, which would otherwise find the current position.
            component.cells[index] = limit;
            break;
        }
        case MIX2: {
            const int32_t step = shiftRightArithmetic(error * record[4], 5);
            const int32_t spread = outputs[record[2]] - outputs[record[3]];
            uint16_t& slot = component.weights16[component.context];
            // Adding 4096 rounds the shift by 13 to nearest: 5000 becomes 1 rather than 0. The
            // clamp keeps the sum from wrapping in the 16-bit slot.
            slot = static_cast<uint16_t>(clampTo(slot + shiftRightArithmetic(step * spread + 4096, 13), 0, 65535));
            break;
        }
        case MIX: {
            const int j = record[2];
            const int m = record[3];
            const int32_t step = shiftRightArithmetic(error * record[4], 4);
            for (int t = 0; t < m; ++t) {
                uint32_t& slot = component.cells[component.context + t];
                // Each weight moves in proportion to its own input, so an input of 0 leaves its
                // weight unchanged.
                const int32_t weight = static_cast<int32_t>(slot) + shiftRightArithmetic(outputs[j + t] * step + 4096, 13);
                slot = static_cast<uint32_t>(clampWeight(weight));
            }
            break;
        }
        case ISSE: {
            uint8_t& slot = component.bytes[component.aux + (nibbleContext & 15)];
            const int state = slot;
            uint32_t& scale = component.cells[2 * state];
            uint32_t& offset = component.cells[2 * state + 1];
            scale = static_cast<uint32_t>(clampWeight(static_cast<int32_t>(scale) + shiftRightArithmetic(outputs[record[2]] * error + 4096, 13)));
            // The offset acts as the weight of a constant input and moves by a rounded 1/32 of the
            // error: 100 gives 116 >> 5 = 3.
            offset = static_cast<uint32_t>(clampWeight(static_cast<int32_t>(offset) + shiftRightArithmetic(error + 16, 5)));
            slot = bitHistory.next(state, y);
            break;
        }
        // Types with nothing to learn, such as CONST and AVG, are only stepped over.
        default:
            break;
        }
        position += recordSize;
    }
}

void Predictor::updateInterpreted(int y)
{
    // Training comes first because it still needs the nibbleContext and hashes this bit was
    // predicted with.
    trainInterpreted(y);
    advanceContexts(y);
}

} // namespace libtesk
