// Contributor tables of the filtered resize: for every destination column (or row) the source
// indices with a non-zero weight, built once per resize and axis.
#pragma once
#include <cstdint>
#include <vector>

#include "resample/resample.h"
#include "resample/resample_kernels.h"

// Scale between the source and destination lengths: the end pixels correspond exactly.
double ResampleScale(int srcLen, int dstLen);

struct TContributorTable {
  // Contributors of output i: entries start[i] .. start[i + 1] - 1.
  std::vector<uint32_t> start;
  // Source index mirrored at the edges and clamped into 0 .. srcLen - 1.
  std::vector<int32_t> index;
  std::vector<int32_t> weight;
  std::vector<int32_t> weightSum;
  // Turns a sum of weight x value (values 0..255) into the clamped output of each output.
  std::vector<TClampedDivider> divide;

  int Count(int i) const { return static_cast<int>(start[i + 1] - start[i]); }
};

// Builds the table for dstLen outputs from srcLen inputs with a kernel filter. Throws
// std::bad_alloc when the table does not fit in memory.
TContributorTable BuildContributors(int srcLen, int dstLen, TResampleFilter filter);
