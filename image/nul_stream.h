// TNulStream: a stream that keeps no data and only counts, for measuring what a writer
// would produce.
#pragma once
#include <cstdint>

#include "platform/stream.h"

class TNulStream : public TStream {
 public:
  TNulStream() = default;
  // Both move the position by count, raise the size when passed, and answer count.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // From the end the offset is added to the size, as on every other stream. A position
  // before the start answers -1 and leaves the position unchanged.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }
  void SetSize(int64_t size) override;

 private:
  int64_t Advance(int64_t count);
  int64_t position_ = 0;
  int64_t size_ = 0;
};
