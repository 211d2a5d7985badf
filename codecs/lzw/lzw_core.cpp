/*
 * Decodes LZW codes against a table where each entry stores its prefix code, last byte, first byte
 * and length, so a string is rebuilt back to front without recursion. The caller asks Width for
 * the bits of the next code and passes each code to Step, which expands it and adds the entry for
 * the previous code plus the current first byte.
 */
#include "codecs/lzw/lzw_core.h"

TLzwDecoder::TLzwDecoder(int literalBits, int earlyChange)
    : literals_(1 << literalBits), early_(earlyChange), initial_width_(literalBits + 1),
      clear_(literals_), end_(literals_ + 1) {
  for (int i = 0; i < literals_; ++i) {
    prefix_[i] = 0;
    length_[i] = 1;
    suffix_[i] = static_cast<uint8_t>(i);
    first_[i] = static_cast<uint8_t>(i);
  }
  Reset();
}

void TLzwDecoder::Reset() {
  next_ = literals_ + 2;
  width_ = initial_width_;
  prev_ = -1;
}

int TLzwDecoder::Expand(int code, uint8_t* out) const {
  const int n = length_[code];
  // Writing from the last position to the first follows the prefix chain exactly length_ times.
  for (int i = n - 1; i >= 0; --i) {
    out[i] = suffix_[code];
    code = prefix_[code];
  }
  return n;
}

int TLzwDecoder::Step(int code, uint8_t* out) {
  if (code == clear_) {
    Reset();
    return kClear;
  }
  if (code == end_) return kEnd;
  if (prev_ < 0) {
    // Right after a clear only literals can come.
    if (code >= literals_) return kInvalid;
    out[0] = static_cast<uint8_t>(code);
    prev_ = code;
    return 1;
  }
  int n;
  uint8_t first;
  // A code is valid here if it is already defined and is neither the clear code nor the end code.
  if (code < next_ && (code < literals_ || code > end_)) {
    n = Expand(code, out);
    first = first_[code];
  } else if (code == next_ && next_ < kLzwTableSize) {
    // The string being defined by this very code: previous string plus its first byte.
    n = Expand(prev_, out);
    first = first_[prev_];
    out[n++] = first;
  } else {
    return kInvalid;
  }
  // Once the table is full, codes still decode but nothing is added and the width stays at 12.
  if (next_ < kLzwTableSize) {
    prefix_[next_] = static_cast<uint16_t>(prev_);
    suffix_[next_] = first;
    first_[next_] = first_[prev_];
    length_[next_] = static_cast<uint16_t>(length_[prev_] + 1);
    ++next_;
    // GIF (early 0) widens from 9 to 10 bits when next_ reaches 512; TIFF (early 1) widens at 511.
    if (next_ + early_ == (1 << width_) && width_ < kLzwMaxBits) ++width_;
  }
  prev_ = code;
  return n;
}
