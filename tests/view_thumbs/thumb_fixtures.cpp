/*
 * Builds the pictures and files that the thumbnail tests feed to the grid. It makes solid and
 * patterned 24-bit bitmaps, an eight-colour animated GIF assembled through TGifBuilder, and a
 * multi-page TIFF written page by page into memory through WriteTIFF. PixelOf and SameColor read
 * painted results back and compare them channel by channel. TestGifColor is the palette shared by
 * the GIF frames, the TIFF pages and the grid tests' images.
 */
#include "tests/view_thumbs/thumb_fixtures.h"

#include <cstdlib>
#include <fstream>

#include "codecs/tiff/tiff_codec.h"
#include "io/io_params.h"
#include "platform/stream.h"
#include "tests/codec_gif/gif_test_util.h"

std::unique_ptr<TIEBitmap> SolidPicture(int w, int h, TIERGB c) {
  auto b = std::make_unique<TIEBitmap>();
  b->SetStorage(ibsMemory);
  b->Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b->ScanLine(y);
    // Within each 24-bit row, the bytes go in blue, green, red order.
    for (int x = 0; x < w; ++x) row[3 * x] = c.b, row[3 * x + 1] = c.g, row[3 * x + 2] = c.r;
  }
  return b;
}

std::unique_ptr<TIEBitmap> PatternPicture(int w, int h, int seed) {
  auto b = std::make_unique<TIEBitmap>();
  b->SetStorage(ibsMemory);
  b->Allocate(w, h, ibf24RGB);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Each channel mixes x, y and seed differently and wraps to a byte, so neighbours differ; at
      // x 1, y 2, seed 0 the three bytes are 13, 11 and 71.
      row[3 * x] = static_cast<uint8_t>(x * 7 + y * 3 + seed);
      row[3 * x + 1] = static_cast<uint8_t>((x ^ (y * 5)) + seed * 3);
      row[3 * x + 2] = static_cast<uint8_t>(x * 13 + y * 29 + seed * 11);
    }
  }
  return b;
}

TIERGB PixelOf(const TBitmap& b, int x, int y) {
  // The packed value holds red in its lowest byte and blue in bits 16 to 23.
  const uint32_t v = b.PixelRGB(x, y);
  TIERGB c;
  c.r = static_cast<uint8_t>(v & 255);
  c.g = static_cast<uint8_t>((v >> 8) & 255);
  c.b = static_cast<uint8_t>((v >> 16) & 255);
  return c;
}

bool SameColor(TIERGB a, TIERGB b, int t) {
  // The tolerance applies to each channel separately; zero asks for an exact match.
  return std::abs(a.r - b.r) <= t && std::abs(a.g - b.g) <= t && std::abs(a.b - b.b) <= t;
}

TIERGB TestGifColor(int index) {
  static const TIERGB table[8] = {{0, 0, 0},     {0, 0, 255},   {0, 255, 0},   {255, 0, 0},
                                  {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
  // Masking with 7 wraps any index onto the eight entries, so 9 gives the same colour as 1.
  return table[index & 7];
}

std::string MakeAnimatedGif(const std::vector<TGifFrameSpec>& frames) {
  int sw = 1, sh = 1;
  // The logical screen is as large as the largest frame and never smaller than 1 x 1, even when
  // there are no frames.
  for (const auto& f : frames) sw = std::max(sw, f.w), sh = std::max(sh, f.h);
  std::vector<TIERGB> table;
  for (int i = 0; i < 8; ++i) table.push_back(TestGifColor(i));
  TGifBuilder g;
  g.Header("GIF89a", sw, sh, 0xF2).Table(table);
  for (const auto& f : frames) {
    g.Control(0, f.delay, 0).Descriptor(0, 0, f.w, f.h, 0);
    g.Pixels(f.w, f.h, 3, std::vector<uint8_t>(static_cast<size_t>(f.w * f.h), f.colour));
  }
  g.Trailer();
  return g.bytes;
}

std::string MakeTiffPages(const std::vector<int>& widths) {
  TMemoryStream file;
  for (size_t i = 0; i < widths.size(); ++i) {
    auto bmp = SolidPicture(widths[i], 8, TestGifColor(static_cast<int>(i) + 1));
    TIOParamsVals p(nullptr);
    p.TiffPageIndex = static_cast<int>(i);
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    // Rewinding before each call gives WriteTIFF the whole file written so far. The flag is true
    // from the second page on, so later pages join the existing file.
    file.SetPosition(0);
    WriteTIFF(file, i > 0, *bmp, progress, p);
  }
  return std::string(reinterpret_cast<const char*>(file.Memory()), static_cast<size_t>(file.Size()));
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
