// Builds icon and cursor files for the tests from top-down pixel functions.
#pragma once
#include <functional>
#include <vector>

#include "tests/codec_small/small_util.h"

struct IconPic {
  int w = 0, h = 0, bits = 4;
  std::vector<TIERGB> palette;                  // bits <= 8
  std::function<int(int, int)> index;           // bits <= 8
  std::function<TIERGB(int, int)> colour;       // 24 and 32 bits
  std::function<int(int, int)> alpha;           // 32 bits
  std::function<bool(int, int)> transparent;    // the AND mask
  int colorsUsed = 0;                           // header field; palette entries written
  int ppm = 0;                                  // pixels per metre in both directions
};

// The image data: BITMAPINFOHEADER, palette, XOR rows and AND rows, bottom-up.
Bytes IconData(const IconPic& pic);

struct IconEntry {
  Bytes data;
  int width, height;    // directory bytes (0 allowed)
  int colorCount = 0;
  int word1 = 1, word2 = 0;  // planes and bit count, or the cursor's hot spot
};

// type 1 icon, 2 cursor; entries' data are placed one after another after the directory.
Bytes IconFile(int type, const std::vector<IconEntry>& entries);
