// The memory report after a block compressed with a configuration file: how
// much of each component's tables the block actually touched.
#include "archiver/teskl_names.h"

#include "format/predictor.h"
#include "format/teskl_machine.h"

#include <cstdio>

namespace libtesk {
namespace {

// Prints how many entries no longer hold their start value, as told by unused(index, value). An
// entry that has come back to that value counts as untouched, so the figure is a lower bound. An
// empty table gives 0.00%.
template <typename T, typename Unused>
void printUsage(const Array<T>& table, Unused unused)
{
    double used = 0;
    for (uint64_t i = 0; i < table.size(); ++i)
        if (!unused(i, table[i]))
            ++used;
    const double total = static_cast<double>(table.size());
    std::fprintf(stderr, ": %1.0f/%1.0f (%1.2f%%)", used, total, total > 0 ? used * 100 / total : 0.0);
}

} // namespace

// Walks the component records in the machine's header side by side with components. Byte 6 of the
// header holds their number and the records start at byte 7; a header too short for that gives an
// empty report.
void Predictor::printMemoryUtilization(int job)
{
    std::fprintf(stderr, "\nMemory utilization for job [%d]:\n", job);
    const Array<uint8_t>& h = machine.header;
    const int n = h.size() > 6 ? h[6] : 0;
    uint64_t at = 7;
    for (int i = 0; i < n && at < h.size(); ++i) {
        const int type = h[at];
        const int size = type < 10 ? tesk::componentRecordSize[type] : 0;
        // Without a record size the place of the next record is unknown, so the report ends here.
        if (size == 0)
            break;
        std::fprintf(stderr, "%2d %s", i, tesk::componentNames[type]);
        for (int k = 1; k < size; ++k)
            std::fprintf(stderr, " %d", h[at + k]);
        const Component& c = components[i];
        switch (type) {
        case 2: // CM: a cell is untouched while it still holds one half, count 0
            printUsage(c.cells, [](uint64_t, uint32_t v) { return v == 0x80000000u; });
            break;
        case 4: { // MATCH
            double used = 0;
            for (uint64_t k = 0; k < c.cells.size(); ++k)
                if (c.cells[k] != 0)
                    ++used;
            const double total = static_cast<double>(c.cells.size());
            // limit is divided by 8 to compare it with the buffer's bytes: 8000 prints as 1000.
            std::fprintf(stderr, ": buffer=%1.0f/%1.0f index=%1.0f/%1.0f (%1.2f%%)",
                         static_cast<double>(c.limit) * 0.125, static_cast<double>(c.bytes.size()),
                         used, total, total > 0 ? used * 100 / total : 0.0);
            break;
        }
        case 6: // MIX2
            printUsage(c.weights16, [](uint64_t, uint16_t v) { return v == 32768; });
            break;
        case 7: { // MIX
            const uint32_t m = h[at + 3];
            // The start weight is an equal share of 65536, so with m = 4 a cell still at 16384
            // counts as untouched.
            const uint32_t start = m != 0 ? 65536 / m : 0;
            printUsage(c.cells, [start](uint64_t, uint32_t v) { return v == start; });
            break;
        }
        case 9: { // SSE
            const uint32_t startBits = h[at + 3];
            // The start value depends on the low five bits of the index: slots 0 to 31 stand for
            // squash inputs from -992 to 992 in steps of 64, so cell 33 is slot 1 with input -928.
            printUsage(c.cells, [this, startBits](uint64_t k, uint32_t v) {
                return v == ((static_cast<uint32_t>(squash(static_cast<int>(k & 31) * 64 - 992)) << 17)
                             | startBits);
            });
            break;
        }
        // Without a byte table just the arguments are printed.
        default: // CONST, ICM, AVG, ISSE
            if (c.bytes.size() > 0)
                printUsage(c.bytes, [](uint64_t, uint8_t v) { return v == 0; });
            break;
        }
        std::fprintf(stderr, "\n");
        at += static_cast<uint64_t>(size);
    }
    std::fprintf(stderr, "\n");
}

} // namespace libtesk
