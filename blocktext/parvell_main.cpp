#include "blocktext/parvell_main.h"

#include "blocktext/bb_order.h"
#include "blocktext/bb_pool.h"
#include "blocktext/block_sort.h"
#include "blocktext/parvell_banner.h"
#include "blocktext/qv_format.h"
#include "blocktext/qv_names.h"
#include "platform/input_file.h"
#include "platform/replacing_output.h"
#include "platform/runtime_clock.h"
#include "platform/same_file.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace parvell {

namespace {

constexpr int kFailure = 1;
constexpr int kDecompressed = -1;
constexpr int kOverflow = -1;
constexpr uint32_t kFirstOrder = 7;
constexpr uint32_t kLastOrder = 7;
constexpr size_t kMemcpyBytes = 206569472;  // 197 MiB
constexpr int kMemcpyRounds = 10;

// malloc without touching: a small file keeps most of a huge buffer unbacked.
struct Buffer {
    uint8_t* data = nullptr;
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { free(data); }
    bool allocate(size_t size)
    {
        data = static_cast<uint8_t*>(malloc(size == 0 ? 1 : size));
        return data != nullptr;
    }
    void release()
    {
        free(data);
        data = nullptr;
    }
};

int allocation_denied()
{
    puts("Parvell: Needed memory allocation denied!\n");
    return kFailure;
}

int cannot_open(const std::string& name)
{
    printf("Parvell: Can't open file %s \n", name.c_str());
    return kFailure;
}

int cannot_write(const std::string& name)
{
    printf("Parvell: Can't write file %s \n", name.c_str());
    return kFailure;
}

int cannot_read(const std::string& name)
{
    printf("Parvell: Can't read file %s \n", name.c_str());
    return kFailure;
}

// Clock ticks since a stamp, plus one so that no figure is zero.
uint32_t clocks_since(int32_t stamp)
{
    return static_cast<uint32_t>(static_cast<int>((platform::runtimeClock() - stamp) + 1.0));
}

// -1 when the length cannot be had: also for a folder, whose end position
// is no byte count.
int64_t file_length(FILE* f)
{
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    if (fseeko(f, 0, SEEK_END) != 0)
        return -1;
    const int64_t length = ftello(f);
    if (fseeko(f, 0, SEEK_SET) != 0)
        return -1;
    return length;
}

void print_usage()
{
    printf("\nUsage: Parvell textfilename\n");
    printf("Example1: Parvell The_Little_Match_Girl.txt\n");
    printf("Example2: Parvell The_Little_Match_Girl.txt.QV\n");
    printf("Note: When the extension is not .QV then compression is commenced otherwise decompression.\n");
}

// A file being written. It replaces what stands under its name only once
// complete: a failed write or close, or a run that ends before, leaves the
// old file as it was.
class OutputFile {
public:
    explicit OutputFile(std::string name) : name_(std::move(name)) {}
    bool open() { return out_.open(name_); }
    bool write(const void* data, size_t size)
    {
        return ok_ = ok_ && fwrite(data, 1, size, out_.stream()) == size;
    }
    // False (and nothing replaced) when anything written was lost.
    bool close()
    {
        if (!ok_) {
            out_.abandon();
            return false;
        }
        return ok_ = out_.commit();
    }
    const std::string& name() const { return name_; }

private:
    platform::ReplacingOutput out_;
    std::string name_;
    bool ok_ = true;
};

// Sorts the positions of one order and writes its BB file; fills `triads`
// with the pool index of every whole block. Returns 0 or the exit code.
int write_bb_file(FILE* input, const uint8_t* text, uint32_t n, uint32_t order, std::vector<uint32_t>& triads,
                  int32_t& best_gain, uint32_t& best_order)
{
    BB_Order = order;
    const std::string bb_name = bb_file_name(order);
    // A text shorter than one block has no whole block: no pointers.
    const uint32_t pointers = n + 1 >= order ? n - order + 1 : 0;
    printf("\nSorting %" PRIu32 " Pointers to Building-Blocks %" PRIu32 " chars in size ...\n", pointers, order);

    SortedBlocks sorted;
    if (!sorted.allocate(pointers, order))
        return allocation_denied();
    printf("Allocated memory for pointers-to-words in MB: %" PRIu32 "\n",
           static_cast<uint32_t>(((uint64_t{pointers} * sizeof(const uint8_t*)) >> 20) + 1));
    const int32_t sort_start = platform::runtimeClock();
    sorted.sort(text);
    printf("Sort took: %" PRIu32 " clocks\n", clocks_since(sort_start));

    if (platform::isSameFile(input, bb_name.c_str())) {
        printf("Parvell: %s is the input itself; it is not overwritten\n", bb_name.c_str());
        return kFailure;
    }
    OutputFile bb(bb_name);
    if (!bb.open()) {
        printf("Parvell: Can't create file %s\n", bb_name.c_str());
        return kFailure;
    }
    printf("Writing Sorted Building-Blocks to %s ...\n", bb_name.c_str());
    bool stopped = false;
    const uint64_t distinct = sorted.for_each_distinct_block(
        text, triads, [&](const uint8_t* block) { return bb.write(block, order); }, stopped);
    if (stopped || !bb.close())
        return cannot_write(bb_name);

    printf("Patternlen:%d|%d-%d+1|linecounterRL:%d|%d\n", static_cast<int>(order), static_cast<int>(n),
           static_cast<int>(order), static_cast<int>(distinct), static_cast<int>(pointers - distinct));
    if (distinct > kMaxBBs) {
        printf("\nParvell: Overflow! BBs exceed the 16,777,216 limit.\n");
        return kOverflow;
    }
    const int32_t gain = qv_gain(n, static_cast<uint32_t>(distinct), order);
    printf("Gain(reduced-size) or Strnglen-(Patternlen*linecounterRL+3*(Strnglen/Patternlen)+(Strnglen%%Patternlen)): "
           "%d\n",
           gain);
    if (gain > best_gain) {
        best_gain = gain;
        best_order = order;
    }
    return 0;
}

int write_qv_file(const std::string& name, FILE* input, const uint8_t* text, uint32_t n, uint32_t order,
                  const std::vector<uint32_t>& block_indexes)
{
    const int32_t phase_start = platform::runtimeClock();
    const std::string qv_name = name + ".QV";
    printf("\nCreating %s ...\n", qv_name.c_str());
    if (platform::isSameFile(input, qv_name.c_str())) {
        printf("Parvell: %s is the input itself; it is not overwritten\n", qv_name.c_str());
        return kFailure;
    }
    OutputFile qv(qv_name);
    if (!qv.open())
        return cannot_open(qv_name);
    qv.write(qv_header().data(), kHeaderSize);

    const std::string bb_name = bb_file_name(order);
    FILE* bb = fopen(bb_name.c_str(), "rb");
    if (bb == nullptr) {
        printf("Parvell: Can't upload file %s\n", bb_name.c_str());
        return kFailure;
    }
    const int64_t pool_length = file_length(bb);
    Buffer pool;
    if (!pool.allocate(kPoolBufferSize)) {
        fclose(bb);
        return allocation_denied();
    }
    if (pool_length < 0 || static_cast<uint64_t>(pool_length) > kPoolBufferSize) {
        printf("Parvell: File cannot be loaded, it exceeds 768MB limit.\n");
        fclose(bb);
        return kFailure;
    }
    const size_t got = fread(pool.data, 1, static_cast<size_t>(pool_length), bb);
    fclose(bb);
    if (got != static_cast<size_t>(pool_length))
        return cannot_read(bb_name);

    QvFields fields;
    fields.order = order;
    fields.original_size = n;
    fields.pool_length = static_cast<uint32_t>(pool_length);
    uint8_t field_bytes[kFieldsSize];
    encode_fields(fields, field_bytes);
    qv.write(field_bytes, kFieldsSize);
    qv.write(pool.data, fields.pool_length);

    // The pool read back must be the one the indexes were counted in.
    if (fields.pool_length % order != 0 || (n >= order && fields.pool_blocks() <= *std::max_element(
                                                               block_indexes.begin(), block_indexes.end()))) {
        printf("Parvell: %s does not hold every block of %s\n", bb_name.c_str(), name.c_str());
        return kFailure;
    }
    std::vector<uint8_t> triads;
    triads.reserve(3 * 65536);
    for (const uint32_t index : block_indexes) {
        for (int k = 0; k < 3; ++k)
            triads.push_back(static_cast<uint8_t>(index >> (8 * k)));
        if (triads.size() >= 3 * 65536) {
            qv.write(triads.data(), triads.size());
            triads.clear();
        }
    }
    qv.write(triads.data(), triads.size());
    qv.write(text + (n - fields.literal_count()), fields.literal_count());
    if (!qv.close())
        return cannot_write(qv_name);

    printf("\nParvell .QV dumping time: %" PRIu32 " clocks\n", clocks_since(phase_start));
    printf("Parvell total time: %" PRIu32 " clocks\n",
           static_cast<uint32_t>(static_cast<int>(platform::runtimeClock() + 1.0)));
    return 0;
}

int compress(const std::string& name, FILE* input, uint8_t* text)
{
    const int64_t length = file_length(input);
    if (length < 0)
        return cannot_read(name);
    if (static_cast<uint64_t>(length) > kMaxTextSize) {
        printf("Parvell: File cannot be loaded, it exceeds 384MB limit.\n");
        return kFailure;
    }
    const uint32_t n = static_cast<uint32_t>(length);
    if (fread(text, 1, n, input) != n)
        return cannot_read(name);

    printf("\nEnforcing BB order 7 ...\n");
    printf("Size of incoming file or Strnglen: %d\n", static_cast<int>(n));
    int32_t best_gain = INT32_MIN;
    uint32_t best_order = 0;
    std::vector<uint32_t> best_indexes;
    for (uint32_t order = kFirstOrder; order <= kLastOrder; ++order) {
        std::vector<uint32_t> indexes;
        if (const int code = write_bb_file(input, text, n, order, indexes, best_gain, best_order); code != 0)
            return code;
        if (best_order == order)
            best_indexes.swap(indexes);
    }
    printf("\nMaximum compression (or minimum expansion) for order: %" PRIu32 "\n", best_order);
    return write_qv_file(name, input, text, n, best_order, best_indexes);
}

int invalid_qv(const std::string& name, const std::string& why)
{
    printf("Parvell: %s is not a QV file that can be restored: %s\n", name.c_str(), why.c_str());
    return kFailure;
}

int decompress(const std::string& name, FILE* input, uint8_t* text, int32_t t0)
{
    const std::string out_name = Strip_Extension(name);
    printf("\nQuorvantel Quorvantellius is decompressing %s ...\n", out_name.c_str());
    if (out_name == name || platform::isSameFile(input, out_name.c_str())) {
        printf("Parvell: restoring %s would overwrite it; rename it to end in .QV after a name\n", name.c_str());
        return kFailure;
    }

    printf("Allocating 256MB for BBs pool + 384MB for RAM-to-RAM decompression ... ");
    Buffer decoding;
    if (!decoding.allocate(kDecodingBufferSize + kWideMoveSlack))
        return allocation_denied();
    printf("OK\n");

    // Everything is checked before the output is created, so a damaged file
    // leaves any file of the output's name as it was.
    const int64_t file_size = file_length(input);
    if (file_size < 0)
        return cannot_read(name);
    uint8_t start[kPoolOffset] = {};
    const size_t start_read = fread(start, 1, kPoolOffset, input);
    if (start_read != kPoolOffset && ferror(input))
        return cannot_read(name);
    QvFields fields;
    if (const std::string why = check_qv_start(start, static_cast<uint64_t>(file_size), fields); !why.empty())
        return invalid_qv(name, why);
    const size_t payload = static_cast<size_t>(fields.payload_size());
    if (fread(decoding.data, 1, payload, input) != payload)
        return cannot_read(name);
    printf("BBs order: %" PRIu32 "\nOriginal file size: %" PRIu32 "\nBBs pool size: %" PRIu32 "\n", fields.order,
           fields.original_size, fields.pool_length);
    memset(decoding.data + payload, 0, kWideMoveSlack);

    if (uint32_t bad_block = 0; !pool_in_order(decoding.data, fields, bad_block)) {
        char why[128];
        snprintf(why, sizeof why, "its pool is out of order: BB %" PRIu32 " is not above BB %" PRIu32, bad_block,
                 bad_block - 1);
        return invalid_qv(name, why);
    }

    BB_Order = fields.order;
    uint32_t bad_triad = 0;
    uint32_t bad_index = 0;
    if (!decode_payload(decoding.data, fields, text, bad_triad, bad_index)) {
        char why[128];
        snprintf(why, sizeof why, "index %" PRIu32 " of block %" PRIu32 " is beyond the %" PRIu32 " BBs of its pool",
                 bad_index, bad_triad, fields.pool_blocks());
        return invalid_qv(name, why);
    }

    const double e1 = (platform::runtimeClock() - t0) + 1.0;
    printf("\nDecompression to RAM without Dumping to DRIVE time: %" PRIu32 " clocks\n",
           static_cast<uint32_t>(static_cast<int>(e1)));
    const int64_t speed = static_cast<int64_t>(fields.original_size / e1 * 1000.0);
    printf("Decompression to RAM without Dumping to DRIVE performance: %" PRId64 " KB/s or %" PRId64 " MB/s\n",
           speed >> 10, speed >> 20);

    OutputFile out(out_name);
    if (!out.open())
        return cannot_open(out_name);
    out.write(text, fields.original_size);
    if (!out.close())
        return cannot_write(out_name);
    printf("Total time: %" PRIu32 " clocks\n", clocks_since(t0));

    printf("\nBenchmarking 'memcpy' by copying 197MB (ZUNO.TXT size) ten times ...\n");
    const int32_t copy_start = platform::runtimeClock();
    for (int round = 0; round < kMemcpyRounds; ++round) {
        memcpy(text, decoding.data, kMemcpyBytes);
        // The copies are never read; keep the compiler from dropping them.
        asm volatile("" : : "r"(text) : "memory");
    }
    const double e2 = (platform::runtimeClock() - copy_start) + 1.0;
    const int64_t memcpy_speed = 1970000 / static_cast<int>(e2);
    printf("Quorvantel says for 'memcpy' performance: %" PRId64 " MB/s\n", memcpy_speed);
    const int64_t share = memcpy_speed == 0 ? 0 : ((speed >> 10) * 100) / (memcpy_speed * 1024);
    printf("Quorvantel says for Decompression Ratio: %" PRId64 "%%\n", share);
    return kDecompressed;
}

} // namespace

int parvell_main(int argc, char** argv)
{
    print_banner();
    if (argc != 2) {
        print_usage();
        return kFailure;
    }
    const std::string name = argv[1];
    // Both modes take the input's length from its end position, which only
    // a regular file has.
    bool regular = false;
    FILE* input = platform::openInput(name.c_str(), regular);
    if (input == nullptr && errno != EISDIR)
        return cannot_open(name);
    if (!regular) {
        if (input != nullptr)
            fclose(input);
        printf("%s: not a regular file\n", name.c_str());
        return kFailure;
    }

    printf("\nAllocating 384MB ... ");
    Buffer text;
    if (!text.allocate(kTextBufferSize + kWideMoveSlack)) {
        fclose(input);
        return allocation_denied();
    }
    printf("OK\n");
    const int32_t t0 = platform::runtimeClock();

    const int code = names_qv_file(name) ? decompress(name, input, text.data, t0) : compress(name, input, text.data);
    fclose(input);
    return code;
}

} // namespace parvell
