// Any bytes as a QV file: the checks must refuse whatever the decoder could
// not take, and what they accept must decode inside its buffers.
#include "blocktext/qv_format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Most inputs are not QV files; the header costs the fuzzer nothing to
    // learn when it is given, so byte 0 chooses to prepend it.
    std::string file;
    if (size > 0 && data[0] == 'Q') {
        file = parvell::qv_header();
        file.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    } else {
        file.assign(reinterpret_cast<const char*>(data), size);
    }
    uint8_t start[parvell::kPoolOffset] = {};
    memcpy(start, file.data(), std::min(file.size(), parvell::kPoolOffset));
    parvell::QvFields fields;
    if (!parvell::check_qv_start(start, file.size(), fields).empty())
        return 0;
    if (fields.file_size() != file.size())
        abort();
    // Exactly the payload and its slack, so any reach past them is caught.
    std::vector<uint8_t> payload(file.begin() + parvell::kPoolOffset, file.end());
    payload.resize(payload.size() + parvell::kWideMoveSlack);
    // The pool check passes exactly the pools of distinct blocks in
    // ascending byte order.
    uint32_t bad_block = 0;
    const bool in_order = parvell::pool_in_order(payload.data(), fields, bad_block);
    const uint32_t order = fields.order;
    uint32_t first_bad = 0;
    for (uint32_t k = 1; k < fields.pool_blocks() && first_bad == 0; ++k)
        if (memcmp(payload.data() + size_t{k - 1} * order, payload.data() + size_t{k} * order, order) >= 0)
            first_bad = k;
    if (in_order != (first_bad == 0) || (!in_order && bad_block != first_bad))
        abort();
    std::vector<uint8_t> text(fields.original_size + parvell::kWideMoveSlack);
    uint32_t bad_triad = 0;
    uint32_t bad_index = 0;
    if (parvell::decode_payload(payload.data(), fields, text.data(), bad_triad, bad_index)) {
        // A file that decodes restores its literals as stored.
        const uint32_t literals = fields.literal_count();
        if (memcmp(text.data() + fields.original_size - literals, file.data() + file.size() - literals, literals) != 0)
            abort();
    } else if (bad_triad >= fields.block_count() || bad_index < fields.pool_blocks()) {
        abort();
    }
    return 0;
}
