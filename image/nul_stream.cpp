#include "image/nul_stream.h"

#include <algorithm>

int64_t TNulStream::Advance(int64_t count) {
  count = std::max<int64_t>(count, 0);
  position_ += count;
  size_ = std::max(size_, position_);
  return count;
}

int64_t TNulStream::Read(void*, int64_t count) { return Advance(count); }

int64_t TNulStream::Write(const void*, int64_t count) { return Advance(count); }

int64_t TNulStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : size_;
  const int64_t to = base + offset;
  if (to < 0) return -1;
  position_ = to;
  // Counting streams grow when a seek passes the end, so a later Size shows the span covered.
  if (origin != soEnd) size_ = std::max(size_, position_);
  return position_;
}

void TNulStream::SetSize(int64_t size) { size_ = std::max<int64_t>(size, 0); }
