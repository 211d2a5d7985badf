/*
 * Buffered, bounded reading and writing over a TStream. The reader works inside the window
 * [start_, end_] through a 64 KiB buffer whose first byte sits at stream position buf_pos_; cur_
 * counts bytes consumed and len_ bytes held, so Position() is buf_pos_ + cur_. The writer gathers
 * bytes until the buffer would overflow, base_ being the stream position of its first byte.
 */
#include "codecs/common/byte_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/stream.h"

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

// With the stream at 100 and limit 50, end_ is 150 for a 1000-byte stream but stays 120 for a
// 120-byte one; end_ is never below start_.
TByteReader::TByteReader(TStream& stream, int64_t limit) : stream_(stream) {
  start_ = stream.Position();
  if (start_ < 0) start_ = 0;
  const int64_t size = stream.Size();
  end_ = size;
  if (limit >= 0 && start_ + limit < size) end_ = start_ + limit;
  if (end_ < start_) end_ = start_;
  buf_pos_ = start_;
  buf_.resize(kBufferSize);
}

// Reading ahead moves the stream past consumed bytes, so it is put back at Position().
TByteReader::~TByteReader() { Sync(); }

void TByteReader::Sync() { stream_.Seek(Position(), soBeginning); }

// Moves buf_pos_ past the consumed bytes, leaving Position() unchanged, then loads up to a
// buffer's worth, never past end_.
bool TByteReader::Fill() {
  buf_pos_ += static_cast<int64_t>(cur_);
  cur_ = 0;
  len_ = 0;
  const int64_t want = std::min<int64_t>(static_cast<int64_t>(buf_.size()), end_ - buf_pos_);
  if (want <= 0) return false;
  if (stream_.Seek(buf_pos_, soBeginning) != buf_pos_) return false;
  const int64_t got = stream_.Read(buf_.data(), want);
  len_ = got > 0 ? static_cast<size_t>(got) : 0;
  // Later reads and Remaining() then see the real end.
  if (len_ < static_cast<size_t>(want)) end_ = buf_pos_ + static_cast<int64_t>(len_);  // the stream was shorter
  return len_ > 0;
}

uint8_t TByteReader::U8() {
  if (cur_ >= len_ && !Fill()) {
    Fail("unexpected end of data");
    return 0;
  }
  return buf_[cur_++];
}

uint16_t TByteReader::U16LE() {
  uint8_t b[2];
  return Read(b, 2) ? static_cast<uint16_t>(b[0] | (b[1] << 8)) : 0;
}

uint16_t TByteReader::U16BE() {
  uint8_t b[2];
  return Read(b, 2) ? static_cast<uint16_t>((b[0] << 8) | b[1]) : 0;
}

uint32_t TByteReader::U32LE() {
  uint8_t b[4];
  // b[3] is widened first, since shifting a promoted int by 24 could reach its sign bit.
  return Read(b, 4) ? (b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24)) : 0;
}

uint32_t TByteReader::U32BE() {
  uint8_t b[4];
  return Read(b, 4) ? ((static_cast<uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3]) : 0;
}

size_t TByteReader::ReadSome(void* dst, size_t n) {
  auto* out = static_cast<uint8_t*>(dst);
  size_t done = 0;
  while (done < n) {
    if (cur_ >= len_) {
      // Large reads bypass the buffer.
      const int64_t pos = Position();
      // With the buffer empty and at least 64 KiB still wanted, bytes go straight into dst and the
      // buffer restarts, empty, at the new position.
      if (n - done >= buf_.size() && pos < end_) {
        const int64_t want = std::min<int64_t>(static_cast<int64_t>(n - done), end_ - pos);
        if (stream_.Seek(pos, soBeginning) != pos) break;
        const int64_t got = stream_.Read(out + done, want);
        if (got <= 0) break;
        buf_pos_ = pos + got;
        cur_ = len_ = 0;
        done += static_cast<size_t>(got);
        if (got < want) {
          end_ = buf_pos_;
          break;
        }
        continue;
      }
      if (!Fill()) break;
    }
    const size_t k = std::min(n - done, len_ - cur_);
    std::memcpy(out + done, buf_.data() + cur_, k);
    cur_ += k;
    done += k;
  }
  return done;
}

bool TByteReader::Read(void* dst, size_t n) {
  // Once failed, Read only zeroes dst, so the first failure stays the one reported.
  if (!Ok()) {
    std::memset(dst, 0, n);
    return false;
  }
  const size_t got = ReadSome(dst, n);
  if (got == n) return true;
  std::memset(static_cast<uint8_t*>(dst) + got, 0, n - got);
  Fail("unexpected end of data");
  return false;
}

bool TByteReader::Skip(int64_t n) {
  if (n < 0 || Position() + n > end_) {
    Fail("skip beyond the data");
    return false;
  }
  return SeekTo(Position() + n);
}

bool TByteReader::SeekTo(int64_t position) {
  if (position < start_ || position > end_) {
    Fail("offset outside the data");
    return false;
  }
  // A target inside the loaded bytes only moves cur_, e.g. buf_pos_ 0, len_ 65536, target 1000
  // gives cur_ 1000; otherwise the next read refills there.
  if (position >= buf_pos_ && position <= buf_pos_ + static_cast<int64_t>(len_)) {
    cur_ = static_cast<size_t>(position - buf_pos_);
  } else {
    buf_pos_ = position;
    cur_ = len_ = 0;
  }
  return true;
}

// ---- TByteWriter

TByteWriter::TByteWriter(TStream& stream) : stream_(stream), base_(stream.Position()) { buf_.reserve(kBufferSize); }

TByteWriter::~TByteWriter() { Flush(); }

// After a failure buffered bytes are dropped, yet base_ still advances so Position() keeps
// counting what was given.
bool TByteWriter::Flush() {
  if (!buf_.empty()) {
    if (ok_) {
      const int64_t n = static_cast<int64_t>(buf_.size());
      if (stream_.Write(buf_.data(), n) != n) ok_ = false;
    }
    base_ += static_cast<int64_t>(buf_.size());
    buf_.clear();
  }
  return ok_;
}

void TByteWriter::Write(const void* src, size_t n) {
  // Data that would overflow the buffer flushes it first; a block of 64 KiB or more is then
  // written straight through.
  if (buf_.size() + n > kBufferSize) {
    Flush();
    if (n >= kBufferSize) {
      if (ok_ && stream_.Write(src, static_cast<int64_t>(n)) != static_cast<int64_t>(n)) ok_ = false;
      base_ += static_cast<int64_t>(n);
      return;
    }
  }
  const auto* p = static_cast<const uint8_t*>(src);
  buf_.insert(buf_.end(), p, p + n);
}

void TByteWriter::U8(uint8_t v) {
  if (buf_.size() >= kBufferSize) Flush();
  buf_.push_back(v);
}
void TByteWriter::U16LE(uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  Write(b, 2);
}
void TByteWriter::U16BE(uint16_t v) {
  const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
  Write(b, 2);
}
void TByteWriter::U32LE(uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  Write(b, 4);
}
void TByteWriter::U32BE(uint32_t v) {
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  Write(b, 4);
}
