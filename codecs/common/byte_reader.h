// Bounded, buffered reading of codec input. Every read is checked against what is there: a
// short read or a seek outside the window is remembered as a sticky failure (the codec turns
// it into Aborting) and never silently answered with garbage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class TStream;

class TByteReader {
 public:
  // Reads from the stream's current position; limit bounds the bytes available (-1: up to
  // the stream's end).
  explicit TByteReader(TStream& stream, int64_t limit = -1);
  // Leaves the stream right after the last byte consumed.
  ~TByteReader();
  TByteReader(const TByteReader&) = delete;
  TByteReader& operator=(const TByteReader&) = delete;

  bool Ok() const { return failure_ == nullptr; }
  // The first failure, or null.
  const char* Failure() const { return failure_; }
  // Records a failure found by the codec itself (the first one is kept).
  void Fail(const char* why) {
    if (failure_ == nullptr) failure_ = why;
  }

  // On failure these answer 0.
  uint8_t U8();
  uint16_t U16LE();
  uint16_t U16BE();
  uint32_t U32LE();
  uint32_t U32BE();
  int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
  // Exactly n bytes; on a short read the rest of dst is zeroed and false answered.
  bool Read(void* dst, size_t n);
  // Up to n bytes; answers how many were copied (a short count is not a failure).
  size_t ReadSome(void* dst, size_t n);
  bool Skip(int64_t n);
  // Moves to an absolute stream position inside the window [Start(), Start() + limit].
  bool SeekTo(int64_t position);

  int64_t Position() const { return buf_pos_ + static_cast<int64_t>(cur_); }
  int64_t Start() const { return start_; }
  int64_t End() const { return end_; }
  int64_t Remaining() const { return end_ - Position(); }
  // Puts the stream at Position() (for handing it to another reader).
  void Sync();

 private:
  bool Fill();

  TStream& stream_;
  int64_t start_;
  int64_t end_;
  std::vector<uint8_t> buf_;
  int64_t buf_pos_;  // stream position of buf_[0]
  size_t cur_ = 0;
  size_t len_ = 0;
  const char* failure_ = nullptr;
};

// Buffered writing with a sticky failure when the stream accepts fewer bytes than given.
class TByteWriter {
 public:
  explicit TByteWriter(TStream& stream);
  // Flushes; a failure there is recorded but cannot be reported: call Flush() first.
  ~TByteWriter();
  TByteWriter(const TByteWriter&) = delete;
  TByteWriter& operator=(const TByteWriter&) = delete;

  bool Ok() const { return ok_; }
  void U8(uint8_t v);
  void U16LE(uint16_t v);
  void U16BE(uint16_t v);
  void U32LE(uint32_t v);
  void U32BE(uint32_t v);
  void Write(const void* src, size_t n);
  // Writes out what is buffered; answers Ok().
  bool Flush();
  // Stream position of the next byte written.
  int64_t Position() const { return base_ + static_cast<int64_t>(buf_.size()); }

 private:
  TStream& stream_;
  int64_t base_;
  std::vector<uint8_t> buf_;
  bool ok_ = true;
};
