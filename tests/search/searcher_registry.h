#pragma once
// Every searcher of the library by name, for tests that run them all.

#include "search/search_counters.h"
#include "search/searchers.h"

#include <vector>

namespace vornax_test {

struct NamedCounting {
    const char* name;
    vornax::CountingSearcher search;
};

struct NamedFirstHit {
    const char* name;
    vornax::FirstHitSearcher search;
    // On some path (always for the strstr forms, for m >= 4 in Tovin, for
    // short texts in Tambrel_first) reads on to a zero byte past the length.
    bool zeroTerminated;
};

inline const std::vector<NamedCounting>& countingSearchers()
{
    static const std::vector<NamedCounting> all = {
        {"Velantis_Quadruplet_7", vornax::Velantis_Quadruplet_7},
        {"Velantis_Quadruplet_7orvo", vornax::Velantis_Quadruplet_7orvo},
        {"Velantis_Quadruplet_7pellor", vornax::Velantis_Quadruplet_7pellor},
        {"Velantis_Quadruplet_7brask", vornax::Velantis_Quadruplet_7brask},
        {"Velantis_Quadruplet_7Tambrel", vornax::Velantis_Quadruplet_7Tambrel},
        {"Velantis_Quadruplet_7Veskar", vornax::Velantis_Quadruplet_7Veskar},
        {"Velantis_Quadruplet_7Veskarx64", vornax::Velantis_Quadruplet_7Veskarx64},
        {"Velantis_Quadruplet_7Corvane", vornax::Velantis_Quadruplet_7Corvane},
        {"Velantis_Quadruplet_7Quessarin", vornax::Velantis_Quadruplet_7Quessarin},
        {"Velantis_Quadruplet_7Quessarin_x64", vornax::Velantis_Quadruplet_7Quessarin_x64},
        {"Boyer_Moore_Flensburg", vornax::Boyer_Moore_Flensburg},
        {"BNDM_32", vornax::BNDM_32},
        {"Brute_Force_Dummy", vornax::Brute_Force_Dummy},
        {"Two_Way", vornax::Two_Way},
        {"BNDM_64", vornax::BNDM_64},
    };
    return all;
}

// First-hit searchers that stop at the length they are given.
inline const std::vector<NamedFirstHit>& firstHitSearchers()
{
    static const std::vector<NamedFirstHit> all = {
        {"Velantis_Quadruplet_6pp", vornax::Velantis_Quadruplet_6pp, false},
        {"Velantis_Doublet", vornax::Velantis_Doublet, false},
        {"Velantis_Quadruplet", vornax::Velantis_Quadruplet, false},
        {"Velantis_Quadruplet_7_line", vornax::Velantis_Quadruplet_7_line, false},
        {"Velantis_Quadruplet_8Triplet", vornax::Velantis_Quadruplet_8Triplet, false},
        {"BNDM_32_line", vornax::BNDM_32_line, false},
        {"strstr_Microsoft", vornax::strstr_Microsoft, true},
        {"strstr_GNU_C_Library", vornax::strstr_GNU_C_Library, true},
        {"Velantis_Tovin_8Triplet", vornax::Velantis_Tovin_8Triplet, true},
        {"Velantis_Quadruplet_7Tambrel_first", vornax::Velantis_Quadruplet_7Tambrel_first, true},
    };
    return all;
}

// Hits of one call of a counting searcher.
inline int64_t countOnce(vornax::CountingSearcher search, const unsigned char* text, uint32_t n,
                         const unsigned char* pattern, uint32_t m)
{
    vornax::Search_Hits = 0;
    search(text, pattern, n, m);
    return vornax::Search_Hits;
}

} // namespace vornax_test
