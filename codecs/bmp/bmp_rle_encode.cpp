#include <algorithm>

#include "codecs/bmp/bmp_rle.h"

namespace {

constexpr int kMaxCode = 255;

// A literal stretch in pieces of at most 255 pixels; one or two pixels go as runs of 1 (RLE8)
// or one run (RLE4), since a literal code needs three.
void FlushLiteral(const uint8_t* p, int k, bool rle4, std::vector<uint8_t>& out) {
  while (k > 0) {
    const int n = std::min(k, kMaxCode);
    if (n == 1) {
      out.insert(out.end(), {1, static_cast<uint8_t>(rle4 ? p[0] << 4 : p[0])});
    } else if (n == 2) {
      if (rle4) {
        out.insert(out.end(), {2, static_cast<uint8_t>((p[0] << 4) | p[1])});
      } else {
        out.insert(out.end(), {1, p[0], 1, p[1]});
      }
    } else {
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(n));
      int bytes = n;
      if (rle4) {
        bytes = (n + 1) / 2;
        for (int i = 0; i + 1 < n; i += 2) out.push_back(static_cast<uint8_t>((p[i] << 4) | p[i + 1]));
        if (n & 1) out.push_back(static_cast<uint8_t>(p[n - 1] << 4));
      } else {
        out.insert(out.end(), p, p + n);
      }
      if (bytes & 1) out.push_back(0);
    }
    p += n;
    k -= n;
  }
}

}  // namespace

void EncodeBmpRleRow(const uint8_t* indices, int count, bool rle4, std::vector<uint8_t>& out) {
  int lit = 0;  // start of the pending literal stretch
  int i = 0;
  while (i < count) {
    if (i - lit >= kMaxCode) {
      FlushLiteral(indices + lit, i - lit, rle4, out);
      lit = i;
    }
    if (i + 1 < count && indices[i] == indices[i + 1]) {
      FlushLiteral(indices + lit, i - lit, rle4, out);
      const uint8_t v = indices[i];
      int j = i + 1;
      while (j < count && indices[j] == v && j - i < kMaxCode) ++j;
      out.push_back(static_cast<uint8_t>(j - i));
      out.push_back(rle4 ? static_cast<uint8_t>(v * 16 + v) : v);
      i = j;
      lit = i;
    } else {
      ++i;
    }
  }
  FlushLiteral(indices + lit, count - lit, rle4, out);
  out.push_back(0);
  out.push_back(0);
}
