#pragma once
#include <cstddef>
#include <cstring>

namespace bitpredict {

// Fills `rows` rows of `width` entries with the first row, which the caller
// has written. Copies double in size, so a table of megabytes takes a few
// large copies rather than one per row: cheap enough to redo on a reset.
template <class T>
void repeatFirstRow(T* table, size_t width, size_t rows)
{
    const size_t total = width * rows;
    for (size_t done = width; done < total;) {
        const size_t n = done < total - done ? done : total - done;
        std::memcpy(table + done, table, n * sizeof(T));
        done += n;
    }
}

} // namespace bitpredict
