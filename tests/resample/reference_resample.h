// A plain model of the resize arithmetic, written straight from the rules (one pixel at a time,
// the vertical pass column by column), to check the library's organised version against.
#pragma once
#include <cstdint>
#include <vector>

#include "resample/resample.h"

// An image of w x h pixels of c interleaved samples, top row first, no padding.
struct TRefImage {
  int w = 0, h = 0, c = 1;
  std::vector<uint8_t> px;
  uint8_t& at(int x, int y, int ch) { return px[(static_cast<size_t>(y) * w + x) * c + ch]; }
  uint8_t at(int x, int y, int ch) const { return px[(static_cast<size_t>(y) * w + x) * c + ch]; }
};

struct TRefContributor {
  int index;  // mirrored, not yet clamped
  int weight;
};

std::vector<std::vector<TRefContributor>> RefContributors(int srcLen, int dstLen, TResampleFilter filter);
// The unclamped quotient of one output from a list of values.
int64_t RefQuotient(const std::vector<TRefContributor>& list, const std::vector<int>& values);
TRefImage RefFiltered(const TRefImage& src, int dw, int dh, TResampleFilter filter);
TRefImage RefFastLinear(const TRefImage& src, int dw, int dh);
