/*
 * Decodes a TIFF LZW strip one row per call. The decoder, the bit position and any unfinished
 * string live in a state created on the first call and held through stateRef. Each call first
 * copies what is left of the previous string, then decodes codes until the row is full. A string
 * that runs past the row's end stays in pending for the next call. Once the codes run out, end or
 * are invalid, every later call answers null until the release call.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/lzw/lzw_core.h"
#include "codecs/lzw/tiff_lzw.h"

namespace {

struct TTiffLzwReadState {
  // The least-significant-first variant does not widen early; the standard MSB-first stream widens
  // one code early.
  TTiffLzwReadState(bool lsbFirst) : decoder(8, lsbFirst ? 0 : 1), lsb(lsbFirst) {}

  // The next code from the strip, or -1 past its end.
  int Code(const uint8_t* input, int64_t bytes) {
    const int width = decoder.Width();
    // A code is refused if it would reach past the strip's last bit, even partly.
    if (bitPos + width > bytes * 8) return -1;
    const int64_t at = bitPos >> 3;
    const int shift = static_cast<int>(bitPos & 7);
    uint32_t v = 0;
    // width <= 12 and shift <= 7: three bytes always cover the code.
    if (lsb) {
      for (int i = 2; i >= 0; --i) v = (v << 8) | (at + i < bytes ? input[at + i] : 0);
      v >>= shift;
    } else {
      for (int i = 0; i < 3; ++i) v = (v << 8) | (at + i < bytes ? input[at + i] : 0);
      // For MSB-first order with shift 3 and width 9, the three bytes shift right by 24-3-9 = 12,
      // leaving bits 3..11 from the top.
      v >>= 24 - shift - width;
    }
    bitPos += width;
    return static_cast<int>(v & ((1u << width) - 1));
  }

  TLzwDecoder decoder;
  bool lsb;
  bool ended = false;
  int64_t bitPos = 0;
  std::vector<uint8_t> row;
  uint8_t pending[kLzwMaxString];  // the rest of a string that ran past the last row
  int pendingPos = 0, pendingLen = 0;
};

}  // namespace

const uint8_t* TiffLzwDecompress(const uint8_t* input, int64_t inputBytes, int rowBytes, void** stateRef) {
  if (stateRef == nullptr) return nullptr;
  auto* s = static_cast<TTiffLzwReadState*>(*stateRef);
  if (input == nullptr && inputBytes == 0) {
    delete s;
    *stateRef = nullptr;
    return nullptr;
  }
  if (input == nullptr || inputBytes < 0 || rowBytes <= 0) return nullptr;
  if (s == nullptr) {
    // The bit order is chosen once, from the first two bytes of the first strip seen.
    s = new TTiffLzwReadState(inputBytes >= 2 && input[0] == 0 && (input[1] & 1) != 0);
    *stateRef = s;
  }
  s->row.resize(static_cast<size_t>(rowBytes));
  uint8_t* out = s->row.data();
  // Leftover string bytes from the previous call fill the start of this row.
  int filled = std::min(rowBytes, s->pendingLen - s->pendingPos);
  std::memcpy(out, s->pending + s->pendingPos, static_cast<size_t>(filled));
  s->pendingPos += filled;
  while (filled < rowBytes && !s->ended) {
    const int code = s->Code(input, inputBytes);
    if (code < 0) {
      s->ended = true;
      break;
    }
    const int n = s->decoder.Step(code, s->pending);
    if (n == TLzwDecoder::kEnd || n == TLzwDecoder::kInvalid) {
      s->ended = true;
      break;
    }
    const int take = std::min(n, rowBytes - filled);
    std::memcpy(out + filled, s->pending, static_cast<size_t>(take));
    filled += take;
    // Marks how much of this string the row used; the rest is copied at the start of the next
    // call.
    s->pendingPos = take;
    s->pendingLen = n;
  }
  // A row that could not be completed answers null, and because ended is set, so does every later
  // call.
  return filled == rowBytes ? out : nullptr;
}
