/*
 * Pixel-level work shared by the TGA reader and writer: row sizes, run-length decoding, conversion
 * to bitmap rows, in-place mirroring and run-length encoding. The decoder keeps its packet state
 * between calls, so a packet can span rows. Conversion turns each supported depth into packed
 * 1-bit or blue, green, red rows, with an optional alpha row. TgaEncodeRow writes the packets the
 * decoder reads, but keeps each row's packets within that row.
 */
#include "codecs/tga/tga_pixels.h"

#include <algorithm>
#include <cstring>

#include "codecs/common/byte_reader.h"

// Example: depths 15 and 16 give 2, depth 24 gives 3, depth 32 gives 4, and depths up to 8 give 1.
int TgaPacketPixelBytes(int depth) { return depth <= 8 ? 1 : (depth + 7) / 8; }

// Example: width 10 gives 2 bytes at depth 1, 5 at depth 4 and 20 at depth 16.
int64_t TgaRawRowBytes(int depth, int64_t width) {
  if (depth == 1) return (width + 7) / 8;
  if (depth == 4) return (width + 1) / 2;
  return width * ((depth + 7) / 8);
}

bool TTgaRleDecoder::Decode(uint8_t* dst, int count) {
  const size_t pb = static_cast<size_t>(pb_);
  int done = 0;
  while (done < count) {
    // A new packet starts only when the last one is used up, possibly in an earlier call; e.g.
    // header 0x85 is a run of 6, and 0x05 is six literal pixels.
    if (remaining_ == 0) {
      const uint8_t h = in_.U8();
      if (!in_.Ok()) break;
      remaining_ = (h & 127) + 1;
      run_ = h >= 128;
      // value_ holds up to 4 bytes, enough for depth 32, and keeps the run value across calls.
      if (run_ && !in_.Read(value_, pb)) break;
    }
    const int k = std::min(remaining_, count - done);
    uint8_t* p = dst + static_cast<size_t>(done) * pb;
    if (run_) {
      if (pb == 1) {
        std::memset(p, value_[0], static_cast<size_t>(k));
      } else {
        for (int i = 0; i < k; ++i, p += pb) std::memcpy(p, value_, pb);
      }
    } else if (!in_.Read(p, static_cast<size_t>(k) * pb)) {
      break;
    }
    done += k;
    remaining_ -= k;
  }
  // On early end the unfilled tail is zeroed, so the row holds no stale bytes from an earlier row.
  if (done < count) {
    std::memset(dst + static_cast<size_t>(done) * pb, 0, static_cast<size_t>(count - done) * pb);
    return false;
  }
  return true;
}

void TgaConvertRow(const uint8_t* src, int depth, bool bytePerIndex, int width, const TIERGB* palette, uint8_t* out,
                   uint8_t* alpha, bool greyAlpha) {
  if (greyAlpha) {
    // 16-bit grey: the grey byte, then the alpha byte.
    for (int x = 0; x < width; ++x, out += 3, src += 2) {
      out[0] = out[1] = out[2] = src[0];
      if (alpha != nullptr) alpha[x] = src[1];
    }
    return;
  }
  switch (depth) {
    case 1:
      // Packed rows already match the bitmap; index bytes give one bit each from their bit 0,
      // filling from the most significant bit.
      if (!bytePerIndex) {
        std::memcpy(out, src, static_cast<size_t>((width + 7) / 8));
      } else {
        std::memset(out, 0, static_cast<size_t>((width + 7) / 8));
        for (int x = 0; x < width; ++x)
          if (src[x] & 1) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
      break;
    case 4:
      for (int x = 0; x < width; ++x, out += 3) {
        // In packed data an even x is the high nibble; index bytes keep only their low 4 bits, so
        // the lookup stays within 16 entries.
        const int index = bytePerIndex ? src[x] & 15 : (src[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
        std::memcpy(out, &palette[index], 3);
      }
      break;
    case 8:
      for (int x = 0; x < width; ++x, out += 3) std::memcpy(out, &palette[src[x]], 3);
      break;
    case 15:
    case 16:
      for (int x = 0; x < width; ++x, out += 3, src += 2) {
        // Five bits per channel, lowest first into out[0]; the top bit is dropped and each channel
        // is shifted left 3, so 0x7FFF gives 248, 248, 248.
        const int v = src[0] | (src[1] << 8);
        out[0] = static_cast<uint8_t>((v & 31) << 3);
        out[1] = static_cast<uint8_t>(((v >> 5) & 31) << 3);
        out[2] = static_cast<uint8_t>(((v >> 10) & 31) << 3);
      }
      break;
    case 24: std::memcpy(out, src, static_cast<size_t>(width) * 3); break;
    case 32:
      for (int x = 0; x < width; ++x, out += 3, src += 4) {
        out[0] = src[0];
        out[1] = src[1];
        out[2] = src[2];
        if (alpha != nullptr) alpha[x] = src[3];
      }
      break;
    // Other depths are refused by TgaTypeAndDepthValid before rows are read; out is left as it
    // was.
    default: break;
  }
}

void TgaMirrorRow(uint8_t* row, int width, bool oneBit, uint8_t* alpha, std::vector<uint8_t>& scratch) {
  // Bits are rebuilt into scratch because they cannot be swapped whole bytes at a time; the caller
  // reuses scratch across rows.
  if (oneBit) {
    const size_t n = static_cast<size_t>((width + 7) / 8);
    scratch.assign(n, 0);
    for (int x = 0; x < width; ++x) {
      const int from = width - 1 - x;
      if ((row[from >> 3] >> (7 - (from & 7))) & 1) scratch[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    std::memcpy(row, scratch.data(), n);
  } else {
    for (int a = 0, b = width - 1; a < b; ++a, --b) {
      uint8_t t[3];
      std::memcpy(t, row + 3 * a, 3);
      std::memcpy(row + 3 * a, row + 3 * b, 3);
      std::memcpy(row + 3 * b, t, 3);
    }
  }
  if (alpha != nullptr) std::reverse(alpha, alpha + width);
}

void TgaEncodeRow(const uint8_t* pixels, int count, int pixelBytes, std::vector<uint8_t>& out) {
  const size_t pb = static_cast<size_t>(pixelBytes);
  // Compares whole pixels of pixelBytes bytes.
  auto same = [&](int a, int b) { return std::memcmp(pixels + a * pb, pixels + b * pb, pb) == 0; };
  int i = 0;
  while (i < count) {
    int run = 1;
    while (i + run < count && run < 128 && same(i, i + run)) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>((run - 1) | 128));
      out.insert(out.end(), pixels + i * pb, pixels + (i + 1) * pb);
      i += run;
      continue;
    }
    // Literal pixels up to the next pair of equal ones.
    int lit = 1;
    while (i + lit < count && lit < 128 && !(i + lit + 1 < count && same(i + lit, i + lit + 1))) ++lit;
    out.push_back(static_cast<uint8_t>(lit - 1));
    out.insert(out.end(), pixels + i * pb, pixels + (i + lit) * pb);
    i += lit;
  }
}
