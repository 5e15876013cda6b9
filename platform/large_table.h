#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Zero-filled memory for a table of `bytes` (at least one large page) that
// is read and written at random: the table starts on a large-page boundary
// and its whole large pages are asked to be backed by large pages, so that
// first touches fault in one large page at a time and no small page of it
// is ever first mapped to the shared zero page and then copied (each such
// copy interrupts every processor that runs a thread of the process).
// `margin` bytes before and after the table are mapped as well, on small
// pages. Null when the memory cannot be had.
uint8_t* mapLargeTable(size_t bytes, size_t margin);

// Unmaps what mapLargeTable(bytes, margin) returned as table.
void unmapLargeTable(uint8_t* table, size_t bytes, size_t margin);

// The smallest table that mapLargeTable takes: one large page.
constexpr size_t kLargeTableMinimum = size_t(2) << 20;

} // namespace platform
