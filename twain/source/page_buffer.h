// One page on its way from a device to the application: filled by a producer (possibly on a
// worker thread), read by the transfers on the application's thread as rows arrive.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "twain/protocol/twain.h"
#include "twain/source/pumping_wait.h"

// Pixels as TWAIN memory transfers carry them: rows top-down, RowBytes apart, samples in
// red-green-blue order, 16-bit samples in native (little-endian) order, 1- and 4-bit pixels
// most significant first. 1-bit data is chocolate (a set bit is white).
struct TPageFormat {
  int32_t Width = 0;
  int32_t Height = -1;  // -1: not known until the page ends
  int BitsPerPixel = 24;
  int SamplesPerPixel = 3;
  int BitsPerSample = 8;
  TW_UINT16 PixelType = TWPT_RGB;
  bool Bitfields565 = false;  // 16-bit RGB pixels as 5-6-5 rather than 5-5-5
  double XResolution = 72;
  double YResolution = 72;
  std::string Caption;

  size_t RowBytes() const { return (static_cast<size_t>(Width) * BitsPerPixel + 7) / 8; }
};

class TPageBuffer {
 public:
  explicit TPageBuffer(const TPageFormat& format) : format_(format) {}

  const TPageFormat& Format() const { return format_; }

  // Producer side. Rows are appended in order; Finish fixes the height of a page whose
  // length was unknown; Fail ends the page without it (rc TWRC_FAILURE or TWRC_CANCEL).
  bool Reserve(size_t rows);
  void AppendRows(const uint8_t* rows, size_t count);
  void Finish();
  void Fail(TW_UINT16 rc);

  // Consumer side. Waits until at least rows rows exist or the page ended, processing the
  // thread's Qt events meanwhile (input excluded) so the application keeps painting.
  // Answers the number of rows available.
  size_t WaitRows(size_t rows);
  // Copies rows [first, first + count) into dest, each padded to destRowBytes.
  void CopyRows(size_t first, size_t count, uint8_t* dest, size_t destRowBytes) const;
  bool Complete() const;
  TW_UINT16 FailedWith() const;  // TWRC_SUCCESS while not failed
  int32_t KnownHeight() const;   // the height once fixed, else -1

 private:
  mutable std::mutex lock_;
  TPumpingSignal grown_;
  TPageFormat format_;
  std::vector<uint8_t> data_;
  size_t rows_ = 0;
  bool complete_ = false;
  TW_UINT16 failed_ = TWRC_SUCCESS;
};
