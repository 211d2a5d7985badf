/*
 * Encodes TIFF LZW one row per call with the shared encoder (8-bit literals, early change) into an
 * MSB-first sink, writing the whole bytes to the stream after each row. The state is created on
 * the first row and kept through stateRef. The null, zero-byte call finishes the encoder, pads and
 * writes the last partial byte, then frees the state.
 */
#include <vector>

#include "codecs/lzw/lzw_core.h"
#include "codecs/lzw/tiff_lzw.h"
#include "platform/stream.h"

namespace {

// Packs codes most significant bit first.
class TMsbSink {
 public:
  void Put(int code, int width) {
    acc_ = (acc_ << width) | static_cast<uint32_t>(code);
    count_ += width;
    while (count_ >= 8) {
      count_ -= 8;
      bytes.push_back(static_cast<uint8_t>(acc_ >> count_));
    }
    acc_ &= (1u << count_) - 1;
  }
  void Close() {
    // The last bits move to the top of the byte, and the low bits are zero padding.
    if (count_ > 0) bytes.push_back(static_cast<uint8_t>(acc_ << (8 - count_)));
    acc_ = 0;
    count_ = 0;
  }
  // Hands the complete bytes to the stream.
  void Drain(TStream& stream) {
    if (!bytes.empty()) stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    bytes.clear();
  }

  std::vector<uint8_t> bytes;

 private:
  uint32_t acc_ = 0;
  int count_ = 0;
};

struct TTiffLzwWriteState {
  TMsbSink sink;  // first: the encoder sends its clear code on construction
  TLzwEncoder<TMsbSink> encoder{8, 1, sink};
};

}  // namespace

void TiffLzwCompress(const uint8_t* row, int rowBytes, TStream& stream, void** stateRef) {
  if (stateRef == nullptr) return;
  auto* s = static_cast<TTiffLzwWriteState*>(*stateRef);
  if (row == nullptr && rowBytes == 0) {
    if (s == nullptr) return;
    s->encoder.Finish();
    s->sink.Close();
    s->sink.Drain(stream);
    delete s;
    *stateRef = nullptr;
    return;
  }
  if (row == nullptr || rowBytes <= 0) return;
  if (s == nullptr) {
    s = new TTiffLzwWriteState;
    *stateRef = s;
  }
  s->encoder.Feed(row, rowBytes);
  // Only whole bytes are written here; a partial byte waits in the accumulator until Close.
  s->sink.Drain(stream);
}
