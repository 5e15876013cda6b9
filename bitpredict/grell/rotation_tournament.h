#pragma once
#include <cstdint>

#include "bitpredict/grell/sampled_rotation_order.h"

namespace grell {

// Picks, among `Count` (a power of two) sorted sequences of positions, the
// one whose head comes first, as a tournament: after a pick only the
// picked sequence's path to the top is replayed, log2(Count) comparisons.
// Each head keeps its rotation's first eight bytes, which decide most
// comparisons without touching the block. A head of -1 (an exhausted
// sequence) comes last; a tie keeps the earlier sequence.
template <int Count>
class RotationTournament {
public:
    RotationTournament(const SampledRotationOrder& order, const int32_t* head) : order_(order), head_(head)
    {
        for (int r = 0; r < Count; ++r) lead_[r] = leadOf(head_[r]);
        for (int node = Count - 1; node >= 1; --node) replay(node);
    }
    int pick() const { return winner_[1]; }
    // The head of sequence r has changed.
    void update(int r)
    {
        lead_[r] = leadOf(head_[r]);
        for (int node = (r + Count) / 2; node >= 1; node /= 2) replay(node);
    }

private:
    uint64_t leadOf(int32_t head) const { return head < 0 ? UINT64_MAX : order_.leadingBytes(head); }
    int entrant(int node) const { return node >= Count ? node - Count : winner_[node]; }
    void replay(int node)
    {
        const int left = entrant(2 * node), right = entrant(2 * node + 1);
        const bool rightFirst = lead_[right] != lead_[left] ? lead_[right] < lead_[left]
                                                            : order_.before(head_[right], head_[left]);
        winner_[node] = rightFirst ? right : left;
    }

    const SampledRotationOrder& order_;
    const int32_t* head_;
    uint64_t lead_[Count];
    int winner_[Count];
};

} // namespace grell
