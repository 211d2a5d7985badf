// NeuQuant (Dekker's self-organising network quantizer), for palettes of 128 colours or more.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "codecs/quantize/quant_source.h"
#include "image/ie_types.h"

// One sample in every factor pixels is learnt: 1 for small images, growing with the pixel
// count up to 30.
int IENeuQuantSampleFactor(int64_t pixels);
// Stride in pixels between consecutive samples: the first of 499, 491, 487 that does not
// divide the byte count 3 * pixels, else 503.
int IENeuQuantStep(int64_t pixels);

class TIENeuQuant {
 public:
  // Trains a network of colorCount (1..256) neurons on the image and writes
  // palette[0..colorCount-1].
  TIENeuQuant(const TIEQuantSource& image, int colorCount, TIERGB* palette);

  int Index(TIERGB c) const { return Cached(c.b, c.g, c.r); }
  void IndexRow(const uint8_t* bgr, int count, uint8_t* indices) const;
  int SampleFactor() const { return sample_factor_; }

 private:
  struct Neuron {
    int32_t b, g, r, index;
  };

  void Learn(const std::vector<uint8_t>& samples);
  int Contest(int32_t b, int32_t g, int32_t r);
  void AlterSingle(int32_t alpha, int i, int32_t b, int32_t g, int32_t r);
  void AlterNeighbours(int rad, int i, int32_t b, int32_t g, int32_t r);
  void FillRadiusPower(int32_t alpha, int rad);
  void Unbias(TIERGB* palette);
  void BuildGreenIndex();
  int Search(int b, int g, int r) const;
  // Search through a direct-mapped cache of colours already answered (photos repeat colours
  // far more often than the 256-neuron search can afford); the answers are the same.
  int Cached(int b, int g, int r) const;

  int size_ = 0;
  std::vector<Neuron> net_;
  std::vector<int32_t> bias_;
  std::vector<int32_t> freq_;
  std::vector<int32_t> radpower_;
  std::array<int, 256> green_index_{};
  int sample_factor_ = 1;
  mutable std::vector<uint32_t> cache_;  // (colour << 8 | index), or kEmpty
};
