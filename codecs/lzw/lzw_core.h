// The LZW string table shared by the GIF and TIFF coders: 12-bit codes, a clear code and an
// end code after the literals, and the code width that grows with the table. GIF grows the
// width when the next free code reaches 2^width; TIFF one code earlier ("early change").
#pragma once
#include <cstdint>

constexpr int kLzwMaxBits = 12;
constexpr int kLzwTableSize = 1 << kLzwMaxBits;
// The longest string a code can stand for.
constexpr int kLzwMaxString = kLzwTableSize;

class TLzwDecoder {
 public:
  // literalBits: 1..11 (the literals are 0..2^literalBits-1, stored by their low 8 bits);
  // earlyChange: 0 for GIF, 1 for TIFF.
  TLzwDecoder(int literalBits, int earlyChange);

  enum : int { kClear = 0, kEnd = -1, kInvalid = -2 };
  // Decodes one code into out (room for kLzwMaxString bytes): answers the string length,
  // kClear after a clear code, kEnd at the end code, kInvalid for a code the table does not
  // hold yet (nothing is written then).
  int Step(int code, uint8_t* out);
  // Bits of the next code.
  int Width() const { return width_; }

 private:
  void Reset();
  int Expand(int code, uint8_t* out) const;

  int literals_, early_, initial_width_;
  int clear_, end_;
  int next_ = 0, width_ = 0, prev_ = -1;
  uint16_t prefix_[kLzwTableSize];
  uint16_t length_[kLzwTableSize];
  uint8_t suffix_[kLzwTableSize];
  uint8_t first_[kLzwTableSize];
};

// Encoder side: Sink has Put(int code, int width). The stream begins with a clear code; the
// table is cleared (a clear code sent) before the width would pass 12 bits.
template <class Sink>
class TLzwEncoder {
 public:
  TLzwEncoder(int literalBits, int earlyChange, Sink& sink)
      : sink_(sink), literals_(1 << literalBits), early_(earlyChange), initial_width_(literalBits + 1),
        clear_(literals_), end_(literals_ + 1), limit_(kLzwTableSize - 2 * earlyChange) {
    Reset();
    sink_.Put(clear_, width_);
  }

  void Feed(const uint8_t* data, int64_t count) {
    for (int64_t i = 0; i < count; ++i) Feed(data[i]);
  }

  void Feed(uint8_t c) {
    if (c >= literals_) c = static_cast<uint8_t>(c & (literals_ - 1));  // out-of-range index
    if (current_ < 0) {
      current_ = c;
      return;
    }
    const uint32_t key = (static_cast<uint32_t>(current_) << 8) | c;
    uint32_t slot = Hash(key);
    while (keys_[slot] != kEmpty) {
      if (keys_[slot] == key) {
        current_ = codes_[slot];
        return;
      }
      slot = (slot + 1) & (kHashSize - 1);
    }
    sink_.Put(current_, width_);
    fresh_ = false;
    keys_[slot] = key;
    codes_[slot] = static_cast<uint16_t>(next_);
    const int added = next_++;
    if (added + early_ == (1 << width_) && width_ < kLzwMaxBits) ++width_;
    if (next_ >= limit_) {
      sink_.Put(clear_, width_);
      Reset();
    }
    current_ = c;
  }

  // Sends the pending string and the end code.
  void Finish() {
    if (current_ >= 0) {
      sink_.Put(current_, width_);
      // The decoder adds an entry for this code too (unless it is the first after a clear);
      // the end code must follow at the width the decoder then expects.
      if (!fresh_) {
        const int added = next_++;
        if (added + early_ == (1 << width_) && width_ < kLzwMaxBits) ++width_;
      }
    }
    sink_.Put(end_, width_);
    current_ = -1;
  }

 private:
  static constexpr int kHashSize = 1 << 13;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  static uint32_t Hash(uint32_t key) { return (key * 2654435761u) >> (32 - 13); }

  void Reset() {
    for (auto& k : keys_) k = kEmpty;
    next_ = literals_ + 2;
    width_ = initial_width_;
    fresh_ = true;
  }

  Sink& sink_;
  int literals_, early_, initial_width_, clear_, end_, limit_;
  int next_ = 0, width_ = 0, current_ = -1;
  bool fresh_ = true;  // no code sent since the last clear
  uint32_t keys_[kHashSize];
  uint16_t codes_[kHashSize];
};
