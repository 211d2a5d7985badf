// The horizontal pass of the filtered resize: one source row into dw output pixels. 24-bit
// rows go through vector kernels chosen by the instruction set; every kernel computes the same
// integer sums as the plain loop and divides them the same way.
#pragma once
#include <cstdint>
#include <vector>

#include "resample/resample_contributors.h"

// ceil(2^32 / divisor) of output i when every sum it can see (samples 0..255) divides exactly
// by a multiply with it: a positive divisor d with the largest |sum| x d below 2^32. 0 otherwise.
uint32_t ExactMul32(const TContributorTable& t, int i);

// The best instruction set of this processor for the pass: 0 plain loops, 1 SSE4.1, 2 AVX2,
// 3 AVX-512 with byte permutes and byte dot products.
int BestSimdLevel();

class THorizontalPass {
 public:
  // cols maps srcWidth pixels of channels samples (1 or 3) onto dw outputs; it must outlive
  // the pass. simd above BestSimdLevel() is lowered to it.
  THorizontalPass(const TContributorTable& cols, int srcWidth, int dw, int channels, int simd);
  // One row of srcWidth pixels into dw pixels at out.
  void Run(const uint8_t* src, uint8_t* out) const;

  // Per output of the vector kernels: contributors that are consecutive source pixels.
  struct TOutput {
    int32_t firstByte = 0;   // byte offset of the first contributor
    uint32_t pairBegin = 0;  // its pairs of weights are pairBegin .. pairEnd - 1
    uint32_t pairEnd = 0;
    uint32_t mul32 = 0;      // ExactMul32
    bool paired = false;     // false: the plain loop
    bool wide = false;       // two pairs per 16-byte load stay inside the row
  };
  // A run of outputs summed together by byte permutes and dot products (level 3).
  struct TBatch {
    uint32_t firstOutput = 0;
    uint32_t count = 0;
    int32_t base = 0;         // byte offset of the 128-byte window
    uint64_t loadMask[2] = {};  // the window's bytes that lie inside the row, by halves
    uint32_t tables = 0;     // index into batchTables_ (kBatchTableBytes each)
  };
  static constexpr int kBatchTableBytes = 5 * 64;

 private:
  void BuildPairs();
  void BuildBatches();

  const TContributorTable& t_;
  int srcWidth_, dw_, channels_, simd_;
  std::vector<int32_t> off_;  // contributor index x channels
  std::vector<TOutput> outputs_;
  // Two 16-bit weights per pair, the first in the low half; an odd count of pairs is followed
  // by a zero pair.
  std::vector<uint32_t> pairWeight_;
  std::vector<TBatch> batches_;
  // Per batch: two 64-byte permute index vectors, two 64-byte signed weight vectors and the
  // sixteen 32-bit multipliers of its sums.
  std::vector<uint8_t> batchTables_;
  int dwordsPerSum_ = 0;  // 4-tap groups per sum in a batch: 1 to 4
};
