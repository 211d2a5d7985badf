/*
 * Decodes and encodes PackBits run-length data one row at a time. The decoder reads headers
 * through a shared cursor, so calling it once per row walks a whole strip in order. The encoder
 * appends to the caller's vector. It emits runs of four or more equal bytes as repeat pairs and
 * packs everything else into literal groups of at most 128 bytes.
 */
#include "codecs/tiff/tiff_packbits.h"

#include <algorithm>
#include <cstring>

bool PackBitsDecodeRow(const uint8_t* in, int64_t size, int64_t& cursor, uint8_t* row, int64_t rowBytes) {
  int64_t got = 0;
  while (got < rowBytes) {
    if (cursor >= size) return false;
    // A header n of 0..127 copies n+1 literal bytes, and -1..-127 repeats the next byte 1-n times.
    // The value -128 is skipped without output.
    const int n = static_cast<int8_t>(in[cursor++]);
    if (n >= 0) {
      const int64_t count = n + 1;
      const int64_t avail = std::min(count, size - cursor);
      const int64_t keep = std::min(avail, rowBytes - got);
      std::memcpy(row + got, in + cursor, static_cast<size_t>(keep));
      got += keep;
      // The cursor moves past the whole literal even when the row keeps only part of it, so it
      // lands on the next header.
      cursor += avail;
      if (avail < count && got < rowBytes) return false;
    } else if (n != -128) {
      if (cursor >= size) return false;
      const uint8_t v = in[cursor++];
      // For example, n = -3 writes the byte four times, cut to what the row still lacks.
      const int64_t keep = std::min<int64_t>(1 - n, rowBytes - got);
      std::memset(row + got, v, static_cast<size_t>(keep));
      got += keep;
    }
  }
  return true;
}

void EncodePackBits(const uint8_t* row, int64_t n, std::vector<uint8_t>& out) {
  int64_t literalStart = 0;
  int64_t literals = 0;
  auto flushLiterals = [&] {
    if (literals == 0) return;
    out.push_back(static_cast<uint8_t>(literals - 1));
    out.insert(out.end(), row + literalStart, row + literalStart + literals);
    literals = 0;
  };
  int64_t i = 0;
  while (i < n) {
    int64_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 4) {
      flushLiterals();
      // A run of 5 gives the header 1-5 = -4, stored as 0xFC.
      out.push_back(static_cast<uint8_t>(1 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    for (int64_t k = 0; k < run; ++k) {
      if (literals == 0) literalStart = i + k;
      ++literals;
      if (literals == 128) flushLiterals();
    }
    i += run;
  }
  flushLiterals();
}
