/*
 * Writes GIF image data: the code-size byte, then LZW codes from the shared encoder, then a zero
 * terminator. The codes are packed least significant bit first into length-prefixed sub-blocks of
 * at most 255 bytes. Rows reach the encoder in GIF storage order from TGifRowOrder. The encoder's
 * Finish must run before the sink's Close so that the end code lands in the last bytes.
 */
#include <algorithm>
#include <memory>

#include "codecs/common/byte_reader.h"
#include "codecs/lzw/gif_lzw.h"
#include "codecs/lzw/gif_row_order.h"
#include "codecs/lzw/lzw_core.h"

namespace {

// Packs codes least significant bit first into sub-blocks of up to 255 bytes.
class TSubBlockSink {
 public:
  explicit TSubBlockSink(TByteWriter& out) : out_(out) {}
  void Put(int code, int width) {
    // At most 7 leftover bits plus a code of up to 12 bits stay within the 32-bit accumulator.
    acc_ |= static_cast<uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      Byte(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      count_ -= 8;
    }
  }
  // Writes the last partial byte, the last sub-block and the terminator.
  void Close() {
    if (count_ > 0) Byte(static_cast<uint8_t>(acc_));
    acc_ = 0;
    count_ = 0;
    FlushBlock();
    out_.U8(0);
  }

 private:
  void Byte(uint8_t b) {
    block_[len_++] = b;
    // A block is written as soon as it holds 255 bytes, so the length byte never goes above 255.
    if (len_ == 255) FlushBlock();
  }
  void FlushBlock() {
    if (len_ == 0) return;
    out_.U8(static_cast<uint8_t>(len_));
    out_.Write(block_, len_);
    len_ = 0;
  }

  TByteWriter& out_;
  uint8_t block_[255];
  size_t len_ = 0;
  uint32_t acc_ = 0;
  int count_ = 0;
};

}  // namespace

void GifLzwCompress(TStream& stream, int height, int width, int bitsPerPixel, const uint8_t* indices,
                    bool interlaced) {
  // The code size is held to 2..8, so even a 1-bit image writes 2.
  const int codeSize = std::clamp(bitsPerPixel, 2, 8);
  TByteWriter out(stream);
  out.U8(static_cast<uint8_t>(codeSize));
  TSubBlockSink sink(out);
  {
    // Allocated on the heap because the encoder's hash tables take about 48 KB.
    auto encoder = std::make_unique<TLzwEncoder<TSubBlockSink>>(codeSize, 0, sink);
    if (indices != nullptr && width > 0 && height > 0) {
      TGifRowOrder order(height, interlaced);
      for (int row = order.Next(); row >= 0; row = order.Next())
        encoder->Feed(indices + static_cast<size_t>(row) * width, width);
    }
    // Finish sends the pending string and the end code into the sink, which is closed only after
    // this scope.
    encoder->Finish();
  }
  sink.Close();
  out.Flush();
}
