/*
 * Decodes and encodes PCX run-length lines. The decoder carries an unfinished run in pending_ and
 * value_ across calls, so consecutive lines must go through one decoder; the encoder starts afresh
 * per line.
 */
#include "codecs/pcx/pcx_rle.h"

#include <algorithm>
#include <cstring>

#include "codecs/common/byte_reader.h"

bool TPcxLineDecoder::Decode(uint8_t* dst, size_t n) {
  if (!compressed_) return in_.Read(dst, n);
  size_t done = 0;
  while (done < n) {
    if (pending_ > 0) {
      const size_t k = std::min(n - done, static_cast<size_t>(pending_));
      std::memset(dst + done, value_, k);
      done += k;
      pending_ -= static_cast<int>(k);
      continue;
    }
    const uint8_t b = in_.U8();
    if (!in_.Ok()) break;
    if (b >= 192) {
      pending_ = b & 63;
      value_ = in_.U8();
      if (!in_.Ok()) break;
    } else {
      dst[done++] = b;
    }
  }
  if (done < n) {
    std::memset(dst + done, 0, n - done);
    return false;
  }
  return true;
}

void PcxEncodeLine(const uint8_t* src, size_t n, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < n) {
    const uint8_t v = src[i];
    size_t run = 1;
    while (i + run < n && run < 63 && src[i + run] == v) ++run;
    // A lone byte of 192 or more is written as a run of one, 193 then the byte, so it is not read
    // as a count.
    if (run > 1 || v >= 192) out.push_back(static_cast<uint8_t>(192 + run));
    out.push_back(v);
    i += run;
  }
  if (n & 1) out.push_back(0);
}
