// The vertical pass of the filtered resize: one output row from its contributor rows of the
// intermediate, with a vector kernel that keeps the sums of 64 samples in registers while it
// runs down the rows.
#pragma once
#include <cstdint>

// The most contributor rows the vector kernel takes for one output row.
constexpr int kVectorRows = 64;

// Sums weight[k] x rows[k][s] over the taps rows for s = 0 .. n - 1, divides each sum through
// mul32 (ExactMul32 of the row, not 0) and stores the clamped bytes at out.
// Answers false, writing nothing, when the processor lacks the instructions (level 3 of the
// resize), the level asked for is lower, there are more than kVectorRows rows, or a weight
// does not fit in 16 bits.
bool VerticalRowVector(const uint8_t* const* rows, const int32_t* weight, int taps, uint32_t mul32, uint8_t* out,
                       int n, int simdLevel);
