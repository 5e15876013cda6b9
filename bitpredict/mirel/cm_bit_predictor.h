#pragma once
#include <cstdint>
#include <memory>

#include "bitpredict/mirel/adaptive_state_map.h"
#include "bitpredict/mirel/match_predictor.h"
#include "bitpredict/mirel/model_memory.h"
#include "bitpredict/mirel/nibble_hash_table.h"
#include "bitpredict/mirel/refiner24.h"
#include "bitpredict/mirel/weight_mixer.h"

namespace mirel {

// mirel1's model: bit-history states of an order-1 context and five hashed
// contexts (orders 2, 3, 4, 6 and the current word) plus a match model,
// mixed by one of 80 weight sets and refined twice.
class CmBitPredictor {
public:
    // `mem` is the memory unit, 2^(option + 20). Nothing is allocated until
    // the first bit, so a file with no bytes needs no model memory.
    explicit CmBitPredictor(uint32_t mem) : mem_(mem) {}

    void update(int y)
    {
        if (!tables_) build();
        step(y);
    }

    // Back to exactly the state of a model built with the same memory unit,
    // keeping the tables already allocated: one model can code input after
    // input without paying for its tables each time.
    void reset();

    int32_t pr = 2048;

    // Read-only views for checking the model's bookkeeping.
    struct Tables;
    const Tables* tables() const { return tables_.get(); }
    uint32_t hash(int i) const { return h_[i]; }
    const uint8_t* pointer(int i) const { return p_[i]; }

    struct Tables {
        explicit Tables(uint32_t mem);
        void reset();
        ModelMemory memory;
        NibbleHashTable hashTable;
        uint8_t order1[65536] = {};
        AdaptiveStateMap maps[6];
        Refiner24 q1, q2;
        WeightMixer mixer;
        MatchPredictor match;
    };

private:
    // The hashes of the contexts that follow byte c (c4 already holds it);
    // h[4] and h[5] carry over from the previous byte.
    static void contextHashes(uint32_t c, uint32_t c4, uint32_t h[6]);
    void build();
    void step(int y);

    uint32_t mem_;
    std::unique_ptr<Tables> tables_;
    uint32_t c0_ = 1;
    int bitCount_ = 0;
    uint32_t c4_ = 0;
    uint32_t h_[6] = {};
    uint8_t* p_[6] = {};
};

} // namespace mirel
