/*
 * Plays metafile bytes into an in-memory bitmap of the requested size and reads pixels back as
 * 0xRRGGBB values for the rendering tests.
 */
#include "tests/codec_metafile/metafile_test_util.h"

#include "codecs/metafile/metafile_codec.h"
#include "io/builtin_codecs.h"
#include "platform/stream.h"

std::unique_ptr<TPlayed> Play(const TBytes& bytes, int width, int height, uint32_t background) {
  auto out = std::make_unique<TPlayed>();
  out->Bitmap.SetStorage(ibsMemory);
  TMemoryViewStream stream(bytes.data(), bytes.size());
  TProgressRec rec;
  // Aborting points into the result, so a failed read sets the flag the tests check.
  rec.Aborting = &out->Aborting;
  TIEReadArgs args{stream, out->Bitmap, out->Params, false, rec};
  args.MetaWidth = width;
  args.MetaHeight = height;
  args.MetaBackground = static_cast<TColor>(background);
  ReadMetafile(args);
  if (rec.Reason != nullptr) out->Reason = rec.Reason;
  return out;
}

uint32_t Rgb(TIEBitmap& bmp, int x, int y) {
  const uint8_t* p = bmp.ScanLine(y) + 3 * x;
  // Each pixel is three bytes in blue, green, red order.
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// The ranges are half-open: x0 to x1 - 1 and y0 to y1 - 1.
int CountColor(TIEBitmap& bmp, uint32_t rgb, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Rgb(bmp, x, y) == rgb;
  return n;
}
