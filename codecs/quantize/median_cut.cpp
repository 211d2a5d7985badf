/*
 * Builds a 32 by 32 by 32 histogram of the image's 5-bit colours and starts from one box holding
 * every pixel. It keeps splitting the box with the largest statistic until colorCount boxes exist
 * or none can split. For each split, SplitOn scores cut points along every channel, and SplitBox
 * keeps the channel whose halves have the smallest summed statistic. Finally, each box's cells in
 * cell_box_ get its index, and the palette gets its mean scaled to 8 bits.
 */
#include "codecs/quantize/median_cut.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kSide = 32;             // 5-bit values per channel
constexpr int kCells = kSide * kSide * kSide;
constexpr double kFailedSplitScore = 17523.6;  // worse than any real pair of halves

enum { kRed, kGreen, kBlue };

// Nearest integer, halves to the even neighbour (the default rounding mode).
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

struct Box {
  double stat = 0;       // sum of squared deviations / image pixel count
  double mean[3] = {};   // 5-bit units
  uint64_t count = 0;
  uint64_t hist[3][kSide] = {};  // marginal histogram per channel
  int lo[3] = {0, 0, 0};
  int hi[3] = {kSide, kSide, kSide};  // exclusive
};

// Same layout as Cell after its shifts, with red in the top five bits of the 15-bit index.
int CellOf(int r, int g, int b) { return r * 1024 + g * 32 + b; }

void Marginals(const std::vector<uint32_t>& hist, Box& box) {
  for (auto& h : box.hist) std::fill(std::begin(h), std::end(h), 0);
  for (int r = box.lo[kRed]; r < box.hi[kRed]; ++r) {
    for (int g = box.lo[kGreen]; g < box.hi[kGreen]; ++g) {
      const uint32_t* cell = &hist[static_cast<size_t>(CellOf(r, g, 0))];
      for (int b = box.lo[kBlue]; b < box.hi[kBlue]; ++b) {
        const uint32_t n = cell[b];
        box.hist[kRed][r] += n;
        box.hist[kGreen][g] += n;
        box.hist[kBlue][b] += n;
      }
    }
  }
}

// Tightens each channel's bounds to the values that hold pixels, so later cuts and the final
// painting of cells cover only occupied ranges.
void ShrinkBounds(Box& box) {
  for (int c = 0; c < 3; ++c) {
    int lo = box.lo[c];
    int hi = box.hi[c];
    while (lo < hi && box.hist[c][lo] == 0) ++lo;
    while (hi > lo && box.hist[c][hi - 1] == 0) --hi;
    box.lo[c] = lo;
    box.hi[c] = hi;
  }
}

// For each channel, sq - mean * mean * n is the sum of squared deviations. For example, two pixels
// at red 0 and 2 give sum 2, sq 4 and mean 1, so 4 - 1 * 2 = 2.
void ComputeStats(Box& box, int64_t imagePixels) {
  box.stat = 0;
  for (double& m : box.mean) m = 0;
  if (box.count == 0 || imagePixels <= 0) return;
  const double n = static_cast<double>(box.count);
  double stat = 0;
  for (int c = 0; c < 3; ++c) {
    double sum = 0;
    double sq = 0;
    for (int v = box.lo[c]; v < box.hi[c]; ++v) {
      const double h = static_cast<double>(box.hist[c][v]);
      sum += v * h;
      sq += static_cast<double>(v) * v * h;
    }
    const double mean = sum / n;
    box.mean[c] = mean;
    stat += sq - mean * mean * n;
  }
  box.stat = stat / static_cast<double>(imagePixels);
}

// Cuts parent along channel c at the candidate with the best score into lower and upper.
bool SplitOn(const Box& parent, int c, const std::vector<uint32_t>& hist, int64_t imagePixels, Box& lower,
             Box& upper) {
  const int lo = parent.lo[c];
  const int hi = parent.hi[c];
  // A channel with a single value has nothing to cut.
  if (hi <= lo + 1) return false;
  const double m = parent.mean[c];
  const uint64_t* h = parent.hist[c];
  const uint64_t n = parent.count;
  // The mean lies inside the bounds, so these stay in range; the clamp only guards that.
  const int first = std::max(lo, RoundEven((lo + m) / 2));
  const int last = std::min(hi - 1, RoundEven((m + hi) / 2));

  uint64_t k = 0;
  for (int v = lo; v < first; ++v) k += h[v];
  double t = 0;
  double bestScore = -1;
  int bestCut = -1;
  uint64_t bestK = 0;
  for (int e = first; e <= last; ++e) {
    k += h[e];
    // Stops before a cut that would leave the upper half empty.
    if (k >= n) break;
    t += static_cast<double>(h[e]) * e / static_cast<double>(n);
    const double d = m - t;
    // The score is the ratio of pixels below the cut to pixels above it, times the squared gap d;
    // the highest score wins.
    const double score = static_cast<double>(k) / static_cast<double>(n - k) * d * d;
    if (score > bestScore) {
      bestScore = score;
      bestCut = e;
      bestK = k;
    }
  }
  // Fails when no candidate was tried or when the lower half would be empty.
  if (bestCut < 0 || bestK == 0) return false;

  std::copy(std::begin(parent.lo), std::end(parent.lo), lower.lo);
  std::copy(std::begin(parent.hi), std::end(parent.hi), lower.hi);
  lower.hi[c] = bestCut + 1;
  // Only the lower half is rescanned from the histogram; the upper half's marginals come from
  // subtracting it from the parent's.
  Marginals(hist, lower);
  lower.count = bestK;

  upper = parent;
  upper.lo[c] = bestCut + 1;
  for (int ch = 0; ch < 3; ++ch) {
    for (int v = 0; v < kSide; ++v) upper.hist[ch][v] -= lower.hist[ch][v];
  }
  upper.count = n - bestK;

  ShrinkBounds(lower);
  ShrinkBounds(upper);
  ComputeStats(lower, imagePixels);
  ComputeStats(upper, imagePixels);
  return true;
}

// Splits box along the channel whose halves have the smallest summed statistic; on success
// box becomes the lower half and second the upper one.
bool SplitBox(Box& box, Box& second, const std::vector<uint32_t>& hist, int64_t imagePixels) {
  // A zero stat means every pixel shares one value on each channel.
  if (box.stat == 0 || box.count == 0) return false;
  Box halves[3][2];
  bool ok[3];
  double score[3];
  for (int c = 0; c < 3; ++c) {
    ok[c] = SplitOn(box, c, hist, imagePixels, halves[c][0], halves[c][1]);
    score[c] = ok[c] ? halves[c][0].stat + halves[c][1].stat : kFailedSplitScore;
  }
  int best = 0;
  for (int c = 1; c < 3; ++c) {
    // On a tie the earlier channel is kept: red before green, green before blue.
    if (score[c] < score[best]) best = c;
  }
  if (!ok[best]) return false;
  box = halves[best][0];
  second = halves[best][1];
  return true;
}

}  // namespace

TIEMedianCut::TIEMedianCut(const TIEQuantSource& image, int colorCount, TIERGB* palette) {
  colorCount = std::clamp(colorCount, 1, 256);
  const int64_t pixels = image.Pixels();

  std::vector<uint32_t> hist(kCells, 0);
  for (int y = 0; y < image.height && pixels > 0; ++y) {
    const uint8_t* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += 3) ++hist[static_cast<size_t>(Cell(p[2], p[1], p[0]))];
  }

  std::vector<Box> boxes;
  boxes.reserve(static_cast<size_t>(colorCount));
  boxes.emplace_back();
  Marginals(hist, boxes[0]);
  boxes[0].count = static_cast<uint64_t>(pixels);
  ComputeStats(boxes[0], pixels);

  // A box whose stat is 0 is never picked; once none is left, which stays -1 and fewer than
  // colorCount boxes result.
  while (static_cast<int>(boxes.size()) < colorCount) {
    int which = -1;
    double largest = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].stat > largest) {
        largest = boxes[i].stat;
        which = static_cast<int>(i);
      }
    }
    if (which < 0) break;
    Box second;
    if (SplitBox(boxes[static_cast<size_t>(which)], second, hist, pixels)) {
      boxes.push_back(second);
    } else {
      // Zeroing stat stops a box that cannot split from being picked again, so the loop always
      // ends.
      boxes[static_cast<size_t>(which)].stat = 0;
    }
  }

  box_count_ = static_cast<int>(boxes.size());
  for (int i = 0; i < box_count_; ++i) {
    const Box& box = boxes[static_cast<size_t>(i)];
    // Cells inside no box keep index 0.
    for (int r = box.lo[kRed]; r < box.hi[kRed]; ++r) {
      for (int g = box.lo[kGreen]; g < box.hi[kGreen]; ++g) {
        uint8_t* cell = &cell_box_[static_cast<size_t>(CellOf(r, g, 0))];
        for (int b = box.lo[kBlue]; b < box.hi[kBlue]; ++b) cell[b] = static_cast<uint8_t>(i);
      }
    }
    if (palette != nullptr) {
      // Means are at most 31, so eight times a rounded mean stays within a byte; a mean of 15.5
      // rounds to 16 and gives 128.
      palette[i] = CreateRGB(static_cast<uint8_t>(RoundEven(box.mean[kRed]) * 8),
                             static_cast<uint8_t>(RoundEven(box.mean[kGreen]) * 8),
                             static_cast<uint8_t>(RoundEven(box.mean[kBlue]) * 8));
    }
  }
}

void TIEMedianCut::IndexRow(const uint8_t* bgr, int count, uint8_t* indices) const {
  for (int x = 0; x < count; ++x, bgr += 3) indices[x] = cell_box_[static_cast<size_t>(Cell(bgr[2], bgr[1], bgr[0]))];
}
