#include "bitpredict/grell/rotation_order.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace grell {

void fillSlack(uint8_t* block, int32_t n)
{
    for (int32_t k = 0; k < kBlockSlack; ++k) block[n + k] = block[k];
}

namespace {

// Compares `len` bytes; negative, zero or positive like memcmp.
int compareBytes(const uint8_t* a, const uint8_t* b, int32_t len)
{
    return len > 0 ? std::memcmp(a, b, size_t(len)) : 0;
}

} // namespace

bool rotation_less(const uint8_t* B, int32_t n, int32_t i, int32_t j)
{
    if (i < 0) return false;
    if (j < 0) return true;
    if (B[i + 1] != B[j + 1]) return B[i + 1] < B[j + 1];
    if (int c = std::memcmp(B + i + 2, B + j + 2, 64)) return c < 0;
    // The whole rotations, as three stretches that need no slack.
    const bool iFirst = i < j;
    const int32_t a = iFirst ? i : j;
    const int32_t b = iFirst ? j : i;
    const int32_t d = b - a;
    int c = compareBytes(B + a + 1, B + b + 1, n - b - 1);
    if (!c) c = compareBytes(B + n - d, B, d);
    if (!c) c = compareBytes(B, B + d, a);
    if (!c) return false;
    return iFirst ? c < 0 : c > 0;
}

namespace {

// Length of the shortest cycle the block repeats exactly (n if none), from
// the prefix function; `work` holds n entries.
int32_t primitivePeriod(const uint8_t* s, int32_t n, int32_t* work)
{
    work[0] = 0;
    for (int32_t i = 1; i < n; ++i) {
        int32_t k = work[i - 1];
        while (k > 0 && s[i] != s[k]) k = work[k - 1];
        if (s[i] == s[k]) ++k;
        work[i] = k;
    }
    const int32_t p = n - work[n - 1];
    return n % p == 0 ? p : n;
}

template <class T>
std::unique_ptr<T[]> workArray(int32_t n)
{
    return std::unique_ptr<T[]>(new T[size_t(n)]);
}

// Prefix doubling that only revisits groups of shifts still tied: each
// round orders a group by the group of the shift h further on, so groups
// sorted early cost nothing later. `group[s]` is the index of the last
// member of the group holding shift s; a negative entry -k in `order`
// stands for k shifts already in their final places.
class CyclicShiftSorter {
public:
    CyclicShiftSorter(int32_t m, int32_t* order, int32_t* group) : m_(m), order_(order), group_(group) {}

    void sort(const uint8_t* s)
    {
        initialGroups(s);
        for (h_ = 2; order_[0] > -m_; h_ = h_ >= m_ ? m_ : h_ * 2) {
            int32_t at = 0, sortedRun = 0;
            while (at < m_) {
                const int32_t first = order_[at];
                if (first < 0) {
                    at -= first;
                    sortedRun += first;
                    continue;
                }
                if (sortedRun) {
                    order_[at + sortedRun] = sortedRun;
                    sortedRun = 0;
                }
                const int32_t end = group_[first] + 1;
                splitGroup(at, end - at);
                at = end;
            }
            if (sortedRun) order_[at + sortedRun] = sortedRun;
        }
        // Every group is a single shift now: its group is its place.
        for (int32_t shift = 0; shift < m_; ++shift) order_[group_[shift]] = shift;
    }

private:
    int32_t key(int32_t shift) const
    {
        int64_t next = int64_t(shift) + h_;
        if (next >= m_) next %= m_;
        return group_[next];
    }

    // Groups by the first two bytes of each shift, by counting.
    void initialGroups(const uint8_t* s)
    {
        auto counts = std::make_unique<int32_t[]>(65537);
        auto pair = [&](int32_t i) { return (int32_t(s[i]) << 8) | s[i + 1 == m_ ? 0 : i + 1]; };
        for (int32_t i = 0; i < m_; ++i) ++counts[pair(i) + 1];
        for (int32_t c = 1; c <= 65536; ++c) counts[c] += counts[c - 1];
        for (int32_t i = 0; i < m_; ++i) order_[counts[pair(i)]++] = i;
        // counts[c] is now the end of bucket c.
        for (int32_t i = 0; i < m_; ++i) group_[i] = counts[pair(i)] - 1;
        for (int32_t at = 0; at < m_;) {
            const int32_t end = group_[order_[at]] + 1;
            if (end - at == 1) order_[at] = -1;
            at = end;
        }
    }

    void setGroup(int32_t from, int32_t to) // members order_[from..to]
    {
        for (int32_t k = from; k <= to; ++k) group_[order_[k]] = to;
        if (from == to) order_[from] = -1;
    }

    void selectionSplit(int32_t p, int32_t n)
    {
        int32_t* a = order_ + p;
        for (int32_t done = 0; done < n;) {
            int32_t smallest = key(a[done]);
            int32_t ties = 1;
            for (int32_t k = done + 1; k < n; ++k) {
                const int32_t f = key(a[k]);
                if (f < smallest) {
                    smallest = f;
                    std::swap(a[k], a[done]);
                    ties = 1;
                } else if (f == smallest) {
                    std::swap(a[k], a[done + ties]);
                    ++ties;
                }
            }
            setGroup(p + done, p + done + ties - 1);
            done += ties;
        }
    }

    int32_t medianKey(int32_t p, int32_t n) const
    {
        const int32_t a = key(order_[p]), b = key(order_[p + n / 2]), c = key(order_[p + n - 1]);
        return std::max(std::min(a, b), std::min(std::max(a, b), c));
    }

    // Three-way partition of order_[p .. p+n) by key, then the smaller
    // part, the new equal group, and the larger part, in rank order. The
    // pending parts wait on a heap stack, so no input can exhaust the
    // call stack.
    void splitGroup(int32_t p, int32_t n)
    {
        pending_.clear();
        pending_.push_back({p, n, false});
        while (!pending_.empty()) {
            const PendingPart part = pending_.back();
            pending_.pop_back();
            if (part.equalGroup) {
                setGroup(part.p, part.p + part.n - 1);
                continue;
            }
            p = part.p;
            n = part.n;
            if (n < 7) {
                if (n > 0) selectionSplit(p, n);
                continue;
            }
            const int32_t v = medianKey(p, n);
            int32_t* a = order_;
            int32_t pa = p, pb = p, pc = p + n - 1, pd = p + n - 1;
            for (;;) {
                int32_t f;
                while (pb <= pc && (f = key(a[pb])) <= v) {
                    if (f == v) std::swap(a[pa++], a[pb]);
                    ++pb;
                }
                while (pc >= pb && (f = key(a[pc])) >= v) {
                    if (f == v) std::swap(a[pc], a[pd--]);
                    --pc;
                }
                if (pb > pc) break;
                std::swap(a[pb++], a[pc--]);
            }
            const int32_t pn = p + n;
            int32_t span = std::min(pa - p, pb - pa);
            std::swap_ranges(a + p, a + p + span, a + pb - span);
            span = std::min(pd - pc, pn - pd - 1);
            std::swap_ranges(a + pb, a + pb + span, a + pn - span);
            const int32_t less = pb - pa, greater = pd - pc;
            // Pushed in reverse: the smaller keys are split first.
            if (greater > 0) pending_.push_back({pn - greater, greater, false});
            pending_.push_back({p + less, n - less - greater, true});
            if (less > 0) pending_.push_back({p, less, false});
        }
    }

    int32_t m_;
    int32_t* order_;
    int32_t* group_;
    int64_t h_ = 0;
    struct PendingPart {
        int32_t p, n;
        bool equalGroup; // a finished equal part that only needs its group numbers
    };
    std::vector<PendingPart> pending_;
};

// Starts of the cyclic shifts of s[0..m) in sorted order. All shifts must
// differ (s primitive), so the order is total.
void sortCyclicShifts(const uint8_t* s, int32_t m, int32_t* sa)
{
    if (m == 1) {
        sa[0] = 0;
        return;
    }
    auto group = workArray<int32_t>(m);
    CyclicShiftSorter(m, sa, group.get()).sort(s);
}

} // namespace

void sortRotations(const uint8_t* block, int32_t n, int32_t* order)
{
    if (n <= 0) return;
    // A block that repeats a shorter cycle has equal rotations; sorting the
    // cycle alone and expanding keeps them in ascending position order.
    const int32_t p = primitivePeriod(block, n, order);
    std::unique_ptr<int32_t[]> cycleOrder;
    int32_t* sa = order;
    if (p < n) {
        cycleOrder = workArray<int32_t>(p);
        sa = cycleOrder.get();
    }
    sortCyclicShifts(block, p, sa);
    // Shift start s belongs to position s - 1.
    for (int32_t k = 0; k < p; ++k) sa[k] = sa[k] == 0 ? p - 1 : sa[k] - 1;
    if (p < n) {
        const int32_t copies = n / p;
        int32_t out = 0;
        for (int32_t k = 0; k < p; ++k)
            for (int32_t c = 0; c < copies; ++c) order[out++] = sa[k] + c * p;
    }
}

} // namespace grell
