/*
 * Keeps a page's rows in one growing byte vector guarded by a mutex, with a pumping signal that
 * wakes readers whenever rows arrive or the page ends. Every producer call notifies only after
 * releasing the mutex, because the waiter's predicate takes that mutex while holding the signal's
 * own lock, and notifying under it would take the two locks in opposite order.
 */
#include "twain/source/page_buffer.h"

#include <algorithm>
#include <cstring>

bool TPageBuffer::Reserve(size_t rows) {
  std::lock_guard<std::mutex> guard(lock_);
  const size_t rowBytes = format_.RowBytes();
  // Caps the reservation at 2^34 bytes, tested by division so rows * rowBytes cannot overflow; a
  // failed allocation also answers false.
  if (rowBytes != 0 && rows > (size_t(1) << 34) / rowBytes) return false;
  try {
    data_.reserve(rows * rowBytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void TPageBuffer::AppendRows(const uint8_t* rows, size_t count) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (complete_) return;
    // Rows past a known height are dropped: with Height 100 and 98 rows stored, appending 5 keeps
    // 2.
    if (format_.Height >= 0) count = std::min(count, static_cast<size_t>(format_.Height) - rows_);
    data_.insert(data_.end(), rows, rows + count * format_.RowBytes());
    rows_ += count;
  }
  grown_.Notify();
}

void TPageBuffer::Finish() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // An unknown height becomes the number of rows received; Fail leaves it unknown.
    if (format_.Height < 0) format_.Height = static_cast<int32_t>(rows_);
    complete_ = true;
  }
  grown_.Notify();
}

void TPageBuffer::Fail(TW_UINT16 rc) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    failed_ = rc;
    complete_ = true;
  }
  grown_.Notify();
}

size_t TPageBuffer::WaitRows(size_t rows) {
  grown_.Wait([&] {
    std::lock_guard<std::mutex> guard(lock_);
    return rows_ >= rows || complete_;
  });
  std::lock_guard<std::mutex> guard(lock_);
  return rows_;
}

void TPageBuffer::CopyRows(size_t first, size_t count, uint8_t* dest, size_t destRowBytes) const {
  std::lock_guard<std::mutex> guard(lock_);
  const size_t rowBytes = format_.RowBytes();
  // Rows not yet received are skipped and dest keeps its bytes there; each row copies only the
  // shorter of the two widths.
  const size_t n = std::min(count, rows_ > first ? rows_ - first : 0);
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(dest + i * destRowBytes, data_.data() + (first + i) * rowBytes, std::min(rowBytes, destRowBytes));
  }
}

bool TPageBuffer::Complete() const {
  std::lock_guard<std::mutex> guard(lock_);
  return complete_;
}

TW_UINT16 TPageBuffer::FailedWith() const {
  std::lock_guard<std::mutex> guard(lock_);
  return failed_;
}

int32_t TPageBuffer::KnownHeight() const {
  std::lock_guard<std::mutex> guard(lock_);
  return complete_ || format_.Height >= 0 ? (format_.Height >= 0 ? format_.Height : static_cast<int32_t>(rows_))
                                          : -1;
}
