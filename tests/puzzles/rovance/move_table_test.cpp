/*
 * Checks the knight-move table against moves worked out from the board's geometry, and the reading
 * of square names and mode letters. Squares run from 1 at a8 along each rank to 64 at h1, which
 * leaves 0 free to end a table row and to mean an unreadable square.
 */
#include "puzzles/rovance/move_table.h"
#include "puzzles/rovance/rovance_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

std::vector<int32_t> knightTargets(int32_t square)
{
    const int32_t col = (square - 1) % 8, row = (square - 1) / 8;
    static const int dc[] = {1, 2, 2, 1, -1, -2, -2, -1};
    static const int dr[] = {-2, -1, 1, 2, 2, 1, -1, -2};
    std::vector<int32_t> targets;
    for (int i = 0; i < 8; ++i) {
        const int c = col + dc[i], r = row + dr[i];
        if (c >= 0 && c < 8 && r >= 0 && r < 8)
            targets.push_back(r * 8 + c + 1);
    }
    return targets;
}

TEST(MoveTable, EveryRowHoldsExactlyTheKnightMovesInWarnsdorffOrder)
{
    // Nine entries hold eight moves at most and the ending 0.
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(rovance::list[0][i], 0);
    for (int32_t s = 1; s <= 64; ++s) {
        std::vector<int32_t> row;
        for (const int32_t* t = rovance::list[s]; *t != 0; ++t)
            row.push_back(*t);
        std::vector<int32_t> expected = knightTargets(s);
        // Sorted copies compare the moves as a set; row keeps the table's order for the check
        // below.
        std::vector<int32_t> sorted = row;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << "square " << s;
        // Targets with fewer onward moves come first and ties may stand either way: from a8, both
        // b6 and c7 have 6.
        for (size_t i = 1; i < row.size(); ++i)
            EXPECT_LE(knightTargets(row[i - 1]).size(), knightTargets(row[i]).size())
                << "square " << s << " position " << i;
    }
}

TEST(Squares, ParsesColumnAndRankOnly)
{
    struct Case { const char* text; int32_t square; };
    // "b4" is (8 - 4) * 8 + 2 = 34.
    const Case cases[] = {
        {"a8", 1}, {"A8", 1}, {"h8", 8}, {"a1", 57}, {"H1", 64}, {"b4", 34}, {"B4", 34},
        {"c7xyz", 11}, {"a0", 0}, {"a9", 0}, {"i1", 0}, {"a", 0}, {"", 0}, {"1a", 0}, {"@1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rovance::parse_square(c.text), c.square) << '"' << c.text << '"';
}

TEST(Squares, ModeLetters)
{
    EXPECT_EQ(rovance::parse_mode("v"), 1);
    EXPECT_EQ(rovance::parse_mode("Verbose"), 1);
    EXPECT_EQ(rovance::parse_mode("f"), 2);
    EXPECT_EQ(rovance::parse_mode("T"), 3);
    EXPECT_EQ(rovance::parse_mode("x"), 0);
    EXPECT_EQ(rovance::parse_mode(""), 0);
}

} // namespace
