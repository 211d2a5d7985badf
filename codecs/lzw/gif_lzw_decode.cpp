#include <algorithm>
#include <cstring>

#include "codecs/common/byte_reader.h"
#include "codecs/lzw/gif_lzw.h"
#include "codecs/lzw/gif_row_order.h"
#include "codecs/lzw/lzw_core.h"

namespace {

// Codes packed least significant bit first across the data sub-blocks.
class TSubBlockBits {
 public:
  explicit TSubBlockBits(TByteReader& in) : in_(in) {}

  // The next code of `width` bits, or -1 when the data has ended.
  int Code(int width) {
    while (count_ < width) {
      if (pos_ == len_ && !NextBlock()) return -1;
      acc_ |= static_cast<uint32_t>(block_[pos_++]) << count_;
      count_ += 8;
    }
    const int code = static_cast<int>(acc_ & ((1u << width) - 1));
    acc_ >>= width;
    count_ -= width;
    return code;
  }

  // Skips what is left of the sub-blocks, through the terminator.
  void Drain() {
    while (NextBlock()) pos_ = len_;
  }

 private:
  bool NextBlock() {
    if (ended_) return false;
    const uint8_t n = in_.U8();
    if (!in_.Ok() || n == 0) {
      ended_ = true;
      return false;
    }
    // A truncated sub-block still gives what is there.
    len_ = in_.ReadSome(block_, n);
    pos_ = 0;
    if (len_ < n || len_ == 0) ended_ = true;
    return len_ > 0;
  }

  TByteReader& in_;
  uint8_t block_[255];
  size_t len_ = 0, pos_ = 0;
  uint32_t acc_ = 0;
  int count_ = 0;
  bool ended_ = false;
};

// Places decoded strings into display rows.
class TRowFiller {
 public:
  TRowFiller(uint8_t* indices, int width, int height, bool interlaced)
      : indices_(indices), width_(width), order_(height, interlaced) {
    row_ = width > 0 ? order_.Next() : -1;
  }
  bool Full() const { return row_ < 0; }
  int64_t Stored() const { return stored_; }
  void Put(const uint8_t* s, int n) {
    while (n > 0 && row_ >= 0) {
      const int take = std::min(n, width_ - col_);
      std::memcpy(indices_ + static_cast<size_t>(row_) * width_ + col_, s, static_cast<size_t>(take));
      s += take;
      n -= take;
      col_ += take;
      stored_ += take;
      if (col_ == width_) {
        col_ = 0;
        row_ = order_.Next();
      }
    }
  }

 private:
  uint8_t* indices_;
  int width_;
  TGifRowOrder order_;
  int row_ = -1, col_ = 0;
  int64_t stored_ = 0;
};

}  // namespace

// The largest code size whose first codes (one bit wider) still fit the 12-bit table.
constexpr int kGifMaxCodeSize = kLzwMaxBits - 1;

int64_t GifLzwDecompress(TStream& stream, int height, int width, uint8_t* indices, bool interlaced) {
  TByteReader in(stream);
  const int codeSize = in.U8();
  if (!in.Ok()) return 0;
  TSubBlockBits bits(in);
  int64_t stored = 0;
  if (codeSize >= 1 && codeSize <= kGifMaxCodeSize && indices != nullptr && width > 0 && height > 0) {
    TLzwDecoder decoder(codeSize, 0);
    TRowFiller out(indices, width, height, interlaced);
    uint8_t string[kLzwMaxString];
    while (!out.Full()) {
      const int code = bits.Code(decoder.Width());
      if (code < 0) break;
      const int n = decoder.Step(code, string);
      if (n == TLzwDecoder::kEnd || n == TLzwDecoder::kInvalid) break;
      out.Put(string, n);
    }
    stored = out.Stored();
  }
  bits.Drain();
  return stored;
}
