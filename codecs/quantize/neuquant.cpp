/*
 * Trains a network of size_ neurons on a sample of the image's pixels and uses the trained neurons
 * as the palette. Samples are taken at a prime step through the pixels. Learn moves the contest
 * winner toward each sample, and while the radius allows, its neighbours in index order too; the
 * learning rate and radius shrink over 100 steps. Unbias then scales the neurons to bytes and
 * writes the palette, BuildGreenIndex sorts them by green for Search, and Cached puts a lazily
 * allocated hash table, filled from const calls, in front of Search.
 */
#include "codecs/quantize/neuquant.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kCycles = 100;          // learning-rate steps over the samples
constexpr int kNetBiasShift = 4;      // colour values are kept in 1/16 units
constexpr int kIntBiasShift = 16;     // bias and frequency fixed point
constexpr int32_t kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int32_t kBeta = kIntBias >> kBetaShift;                              // 64
constexpr int32_t kBetaGamma = kIntBias << (kGammaShift - kBetaShift);         // 65536
constexpr int kRadiusBiasShift = 6;
constexpr int32_t kRadiusBias = 1 << kRadiusBiasShift;
constexpr int kRadiusDec = 30;
constexpr int32_t kInitAlpha = 1 << 10;
constexpr int32_t kRadBias = 1 << 8;
constexpr int32_t kAlphaRadBias = 1 << 18;

// 0 when the radius leaves no neighbour to move.
int RadiusToRad(int32_t radius) {
  const int rad = radius >> kRadiusBiasShift;
  return rad <= 1 ? 0 : rad;
}

// Copies the learning samples out of the image in sample order. Positions are visited row
// by row so that each row is fetched once.
std::vector<uint8_t> GatherSamples(const TIEQuantSource& image, int64_t pixels, int64_t samples, int step) {
  std::vector<uint8_t> out(static_cast<size_t>(samples) * 3);
  if (samples <= 0) return out;
  const int64_t width = image.width;
  // This is a counting sort by row. The first pass counts each row's samples, the prefix sum turns
  // those counts into start offsets, and the second pass places sample numbers by row. For
  // example, 10 pixels of width 5, step 3 and 4 samples visit positions 0, 3, 6 and 9, two in each
  // row.
  std::vector<int64_t> rowStart(static_cast<size_t>(image.height) + 1, 0);
  int64_t pos = 0;
  for (int64_t k = 0; k < samples; ++k) {
    ++rowStart[static_cast<size_t>(pos / width) + 1];
    pos = (pos + step) % pixels;  // a modulo, not one subtraction: the step may exceed a tiny image
  }
  for (size_t y = 1; y < rowStart.size(); ++y) rowStart[y] += rowStart[y - 1];

  std::vector<int64_t> cursor(rowStart.begin(), rowStart.end() - 1);
  std::vector<int64_t> order(static_cast<size_t>(samples));
  pos = 0;
  for (int64_t k = 0; k < samples; ++k) {
    order[static_cast<size_t>(cursor[static_cast<size_t>(pos / width)]++)] = k;
    pos = (pos + step) % pixels;
  }

  for (int y = 0; y < image.height; ++y) {
    const int64_t begin = rowStart[static_cast<size_t>(y)];
    const int64_t end = rowStart[static_cast<size_t>(y) + 1];
    if (begin == end) continue;
    const uint8_t* line = image.row(y);
    for (int64_t i = begin; i < end; ++i) {
      const int64_t k = order[static_cast<size_t>(i)];
      // k * step % pixels recovers sample k's position, the same value the pos loop reached; in
      // the example, position 6 is x 1 of row 1.
      const int64_t x = (k * step % pixels) % width;
      std::copy_n(line + x * 3, 3, &out[static_cast<size_t>(k) * 3]);
    }
  }
  return out;
}

}  // namespace

int IENeuQuantSampleFactor(int64_t pixels) {
  // Small images use every pixel, and the factor then grows linearly with the pixel count up to
  // 30. For example, 150000 pixels give (1950000 - 26000) / 148000 + 2 = 15.
  if (pixels < 2000) return 1;
  const double f = std::nearbyint((13.0 * static_cast<double>(pixels) - 26000.0) / 148000.0 + 2.0);
  return static_cast<int>(std::clamp(f, 1.0, 30.0));
}

int IENeuQuantStep(int64_t pixels) {
  const int64_t bytes = 3 * pixels;
  // Uses the first of these primes that does not divide the byte count 3 * pixels; 499 pixels make
  // 1497 bytes, which 499 divides, so 491 is used.
  for (int prime : {499, 491, 487}) {
    if (bytes % prime != 0) return prime;
  }
  return 503;
}

TIENeuQuant::TIENeuQuant(const TIEQuantSource& image, int colorCount, TIERGB* palette)
    : size_(std::clamp(colorCount, 1, 256)) {
  const int64_t pixels = image.Pixels();
  sample_factor_ = IENeuQuantSampleFactor(pixels);

  net_.resize(static_cast<size_t>(size_));
  bias_.assign(static_cast<size_t>(size_), 0);
  freq_.assign(static_cast<size_t>(size_), kIntBias / size_);
  for (int i = 0; i < size_; ++i) {
    // Neurons start evenly along the grey diagonal in 1/16 units; with 256 neurons, neuron i
    // starts at grey value i.
    const int32_t v = (i << (kNetBiasShift + 8)) / size_;
    net_[static_cast<size_t>(i)] = Neuron{v, v, v, 0};
  }
  radpower_.assign(static_cast<size_t>(size_ >> 3) + 1, 0);

  const int64_t samples = pixels / sample_factor_;
  Learn(GatherSamples(image, pixels, samples, IENeuQuantStep(pixels)));
  Unbias(palette);
  BuildGreenIndex();
}

void TIENeuQuant::FillRadiusPower(int32_t alpha, int rad) {
  for (int i = 0; i < rad; ++i) {
    // The weight falls off with the square of the distance i: with rad 32 and alpha 1024, i = 0
    // gives 1024 * 256 and i = 16 gives 1024 * 192.
    radpower_[static_cast<size_t>(i)] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
  }
}

void TIENeuQuant::Learn(const std::vector<uint8_t>& samples) {
  const int64_t count = static_cast<int64_t>(samples.size() / 3);
  // Coarser sampling slows the decay; a sample factor of 15 gives 34, so at each of the 100 steps
  // alpha loses 1/34 of itself.
  const int32_t alphaDec = 30 + (sample_factor_ - 1) / 3;
  const int64_t delta = std::max<int64_t>(1, count / kCycles);
  int32_t alpha = kInitAlpha;
  int32_t radius = (size_ >> 3) * kRadiusBias;
  int rad = RadiusToRad(radius);
  FillRadiusPower(alpha, rad);

  const uint8_t* p = samples.data();
  for (int64_t i = 0; i < count; p += 3) {
    const int32_t b = p[0] << kNetBiasShift;
    const int32_t g = p[1] << kNetBiasShift;
    const int32_t r = p[2] << kNetBiasShift;
    const int j = Contest(b, g, r);
    AlterSingle(alpha, j, b, g, r);
    if (rad > 0) AlterNeighbours(rad, j, b, g, r);
    ++i;
    // Every delta samples, about a hundredth of them, alpha and the radius shrink and the
    // neighbour weights are rebuilt.
    if (i % delta == 0) {
      alpha -= alpha / alphaDec;
      radius -= radius / kRadiusDec;
      rad = RadiusToRad(radius);
      FillRadiusPower(alpha, rad);
    }
  }
}

// Picks the neuron to move: the nearest after the bias that keeps rarely winning neurons in
// play. The plainly nearest one gains frequency and loses bias.
int TIENeuQuant::Contest(int32_t b, int32_t g, int32_t r) {
  int32_t bestd = INT32_MAX;
  int32_t bestBiasd = INT32_MAX;
  int bestPos = 0;
  int bestBiasPos = 0;
  for (int i = 0; i < size_; ++i) {
    const Neuron& n = net_[static_cast<size_t>(i)];
    const int32_t dist = std::abs(n.b - b) + std::abs(n.g - g) + std::abs(n.r - r);
    if (dist < bestd) {
      bestd = dist;
      bestPos = i;
    }
    // Bias is kept in 1/65536 units and shifted here to the 1/16 units of the distances.
    const int32_t biasDist = dist - (bias_[static_cast<size_t>(i)] >> (kIntBiasShift - kNetBiasShift));
    if (biasDist < bestBiasd) {
      bestBiasd = biasDist;
      bestBiasPos = i;
    }
    // Every neuron's frequency decays by 1/1024, and its bias grows by that amount times 1024, so
    // neurons that seldom win gain bias.
    const int32_t betaFreq = freq_[static_cast<size_t>(i)] >> kBetaShift;
    freq_[static_cast<size_t>(i)] -= betaFreq;
    bias_[static_cast<size_t>(i)] += betaFreq << kGammaShift;
  }
  freq_[static_cast<size_t>(bestPos)] += kBeta;
  bias_[static_cast<size_t>(bestPos)] -= kBetaGamma;
  // The biased winner is the one moved, and it may differ from the plainly nearest neuron.
  return bestBiasPos;
}

void TIENeuQuant::AlterSingle(int32_t alpha, int i, int32_t b, int32_t g, int32_t r) {
  Neuron& n = net_[static_cast<size_t>(i)];
  // Moves the neuron alpha/1024 of the way toward the sample; at the starting alpha of 1024, it
  // lands on the sample.
  n.b -= (alpha * (n.b - b)) / kInitAlpha;
  n.g -= (alpha * (n.g - g)) / kInitAlpha;
  n.r -= (alpha * (n.r - r)) / kInitAlpha;
}

void TIENeuQuant::AlterNeighbours(int rad, int i, int32_t b, int32_t g, int32_t r) {
  // lo and hi are exclusive, so neighbours run from i - rad + 1 to i + rad - 1 within the network.
  // At distance d on each side, a neighbour is moved radpower_[d] / 2^18 of the way.
  const int lo = std::max(i - rad, -1);
  const int hi = std::min(i + rad, size_);
  auto move = [&](Neuron& n, int32_t a) {
    n.b -= (a * (n.b - b)) / kAlphaRadBias;
    n.g -= (a * (n.g - g)) / kAlphaRadBias;
    n.r -= (a * (n.r - r)) / kAlphaRadBias;
  };
  int j = i + 1;
  int k = i - 1;
  for (int d = 1; j < hi || k > lo; ++d) {
    const int32_t a = radpower_[static_cast<size_t>(d)];
    if (j < hi) move(net_[static_cast<size_t>(j++)], a);
    if (k > lo) move(net_[static_cast<size_t>(k--)], a);
  }
}

void TIENeuQuant::Unbias(TIERGB* palette) {
  for (int i = 0; i < size_; ++i) {
    Neuron& n = net_[static_cast<size_t>(i)];
    n.b = std::clamp(n.b >> kNetBiasShift, 0, 255);
    n.g = std::clamp(n.g >> kNetBiasShift, 0, 255);
    n.r = std::clamp(n.r >> kNetBiasShift, 0, 255);
    // index keeps the palette position, which the green sort below leaves unchanged.
    n.index = i;
    if (palette != nullptr) {
      palette[i] = CreateRGB(static_cast<uint8_t>(n.r), static_cast<uint8_t>(n.g), static_cast<uint8_t>(n.b));
    }
  }
}

// Sorts the network by green (a selection sort, so that ties keep the same order on every
// platform) and records where each green value's search should start.
void TIENeuQuant::BuildGreenIndex() {
  int previous = 0;
  int start = 0;
  for (int i = 0; i < size_; ++i) {
    int smallPos = i;
    int32_t smallVal = net_[static_cast<size_t>(i)].g;
    for (int j = i + 1; j < size_; ++j) {
      if (net_[static_cast<size_t>(j)].g < smallVal) {
        smallPos = j;
        smallVal = net_[static_cast<size_t>(j)].g;
      }
    }
    if (smallPos != i) std::swap(net_[static_cast<size_t>(i)], net_[static_cast<size_t>(smallPos)]);
    if (smallVal != previous) {
      // Each green value present points at the middle of its run of neurons. Greens skipped
      // between runs point at the first neuron of the next run, and greens above the last run
      // point at the last neuron.
      green_index_[static_cast<size_t>(previous)] = (start + i) >> 1;
      for (int j = previous + 1; j < smallVal; ++j) green_index_[static_cast<size_t>(j)] = i;
      previous = smallVal;
      start = i;
    }
  }
  const int last = size_ - 1;
  green_index_[static_cast<size_t>(previous)] = (start + last) >> 1;
  for (int j = previous + 1; j < 256; ++j) green_index_[static_cast<size_t>(j)] = last;
}

int TIENeuQuant::Search(int b, int g, int r) const {
  int bestd = 1000;  // above any real distance (3 * 255)
  int best = 0;
  int i = green_index_[static_cast<size_t>(g)];
  int j = i - 1;
  // Adds blue, then red, checking against the best after each, so most neurons are dropped before
  // the full sum.
  auto consider = [&](const Neuron& p, int dist) {
    dist = std::abs(dist) + std::abs(p.b - b);
    if (dist < bestd) {
      dist += std::abs(p.r - r);
      if (dist < bestd) {
        bestd = dist;
        best = p.index;
      }
    }
  };
  while (i < size_ || j >= 0) {
    if (i < size_) {
      const Neuron& p = net_[static_cast<size_t>(i)];
      const int dist = p.g - g;
      // The network is sorted by green, so once the green gap alone reaches the best distance,
      // nothing further in that direction can be closer.
      if (dist >= bestd) {
        i = size_;
      } else {
        ++i;
        consider(p, dist);
      }
    }
    if (j >= 0) {
      const Neuron& p = net_[static_cast<size_t>(j)];
      const int dist = g - p.g;
      if (dist >= bestd) {
        j = -1;
      } else {
        --j;
        consider(p, dist);
      }
    }
  }
  return best;
}

namespace {
constexpr int kCacheBits = 18;
// White answered by index 255 looks like an empty slot and is simply searched again.
constexpr uint32_t kCacheEmpty = UINT32_MAX;
}  // namespace

int TIENeuQuant::Cached(int b, int g, int r) const {
  if (cache_.empty()) cache_.assign(size_t{1} << kCacheBits, kCacheEmpty);
  const uint32_t key = static_cast<uint32_t>(b) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(r) << 16);
  // The top 18 bits of the 32-bit product pick the slot, and a colour that lands on a taken slot
  // replaces the entry there.
  const uint32_t slot = (key * 2654435761u) >> (32 - kCacheBits);
  const uint32_t e = cache_[slot];
  if (e != kCacheEmpty && (e >> 8) == key) return static_cast<int>(e & 255);
  const int index = Search(b, g, r);
  // The 24-bit key shifted left by 8 still fits in 32 bits, and the low byte holds the index.
  cache_[slot] = (key << 8) | static_cast<uint32_t>(index);
  return index;
}

void TIENeuQuant::IndexRow(const uint8_t* bgr, int count, uint8_t* indices) const {
  for (int x = 0; x < count; ++x, bgr += 3) indices[x] = static_cast<uint8_t>(Cached(bgr[0], bgr[1], bgr[2]));
}
