// Playing test metafiles through the codec and reading back pixels.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "image/ie_bitmap.h"
#include "io/codec_types.h"
#include "io/io_params.h"
#include "tests/codec_metafile/metafile_writer.h"

struct TPlayed {
  TIEBitmap Bitmap;
  TIOParamsVals Params{nullptr};
  bool Aborting = false;
  std::string Reason;
};

// Plays bytes through the metafile reader at width x height over background (0x00BBGGRR).
std::unique_ptr<TPlayed> Play(const TBytes& bytes, int width, int height, uint32_t background = 0xFFFFFF);
// The pixel as 0xRRGGBB.
uint32_t Rgb(TIEBitmap& bmp, int x, int y);
// Pixels of colour rgb inside [x0, x1) x [y0, y1).
int CountColor(TIEBitmap& bmp, uint32_t rgb, int x0, int y0, int x1, int y1);

// COLORREF values (0x00BBGGRR) and the matching pixels (0xRRGGBB).
constexpr uint32_t kRedRef = 0x0000FF, kGreenRef = 0x00FF00, kBlueRef = 0xFF0000, kYellowRef = 0x00FFFF;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kYellow = 0xFFFF00;
