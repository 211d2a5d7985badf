/*
 * Builds the bitmaps a writer encodes from without altering the caller's bitmap. A source that is
 * not 24-bit is first copied to 24-bit, and DistinctColors then decides whether an exact
 * two-colour one-bit mapping is possible. Otherwise a converted copy is made. Copies end up in the
 * caller's holder, so the returned reference lives as long as that holder.
 */
#include "codecs/common/working_bitmap.h"

#include <cstring>
#include <vector>

#include "image/ie_bitmap.h"

namespace {

// Luminance times 100, so that "rounded" comparisons need no division.
int Luma100(const TIERGB& c) { return 21 * c.r + 71 * c.g + 8 * c.b; }

// Assigns into a fresh in-memory bitmap before changing its format, so the source keeps its own
// format and pixels.
std::unique_ptr<TIEBitmap> ConvertedCopy(TIEBitmap& source, TIEBitmapFormat format) {
  auto copy = std::make_unique<TIEBitmap>();
  copy->SetStorage(ibsMemory);
  copy->Assign(&source);
  copy->SetPixelFormat(format);
  return copy;
}

}  // namespace

// Reads three bytes per pixel, so bmp must be ibf24RGB. The scan stops at the first third colour
// rather than reading the rest.
int DistinctColors(TIEBitmap& bmp, TIERGB found[2]) {
  int n = 0;
  const int w = bmp.Width();
  for (int y = 0; y < bmp.Height(); ++y) {
    const uint8_t* p = bmp.ScanLine(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const TIERGB c{p[0], p[1], p[2]};
      if (n > 0 && c == found[0]) continue;
      if (n > 1 && c == found[1]) continue;
      if (n == 2) return 3;
      found[n++] = c;
    }
  }
  return n;
}

TIEBitmap& OneBitWorking(TIEBitmap& source, std::unique_ptr<TIEBitmap>& holder, TIERGB colors[2], bool& reduced) {
  reduced = false;
  if (source.PixelFormat() == ibf1Bit) return source;
  TIEBitmap* rgb = &source;
  std::unique_ptr<TIEBitmap> rgb_copy;
  if (source.PixelFormat() != ibf24RGB) {
    rgb_copy = ConvertedCopy(source, ibf24RGB);
    rgb = rgb_copy.get();
  }
  TIERGB found[2];
  if (rgb->HasStorage() && DistinctColors(*rgb, found) == 2) {
    // The darker colour (halves rounded up, as the luminance is "rounded") becomes 0.
    const int l0 = (Luma100(found[0]) + 50) / 100, l1 = (Luma100(found[1]) + 50) / 100;
    const int dark = l0 <= l1 ? 0 : 1;
    colors[0] = found[dark];
    colors[1] = found[1 - dark];
    const int w = rgb->Width(), h = rgb->Height();
    auto out = std::make_unique<TIEBitmap>();
    out->SetStorage(ibsMemory);
    out->Allocate(w, h, ibf1Bit);
    if (out->HasStorage()) {
      std::vector<uint8_t> bits(static_cast<size_t>((w + 7) / 8));
      for (int y = 0; y < h; ++y) {
        const uint8_t* p = rgb->ScanLine(y);
        std::memset(bits.data(), 0, bits.size());
        for (int x = 0; x < w; ++x, p += 3)
          if (TIERGB{p[0], p[1], p[2]} == colors[1]) bits[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        std::memcpy(out->ScanLine(y), bits.data(), bits.size());
      }
      reduced = true;
      holder = std::move(out);
      return *holder;
    }
  }
  // Reached with three or more colours, a source without storage, or a failed one-bit allocation.
  holder = ConvertedCopy(*rgb, ibf1Bit);
  return *holder;
}

TIEBitmap& Rgb24Working(TIEBitmap& source, std::unique_ptr<TIEBitmap>& holder) {
  if (source.PixelFormat() == ibf24RGB) return source;
  holder = ConvertedCopy(source, ibf24RGB);
  return *holder;
}
