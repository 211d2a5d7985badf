// Binds the libjpeg shim's stream callbacks to a TStream and a progress record. The
// callbacks run inside libjpeg's C frames, so they swallow every C++ exception: a stream
// that raises reads as ended or takes no bytes.
#pragma once
#include "codecs/jpeg/jpeg_shim.h"

class TStream;
struct TProgressRec;

class TJpegStreamIO {
 public:
  TJpegStreamIO(TStream& stream, TProgressRec& progress);
  TJpegStreamIO(const TJpegStreamIO&) = delete;
  TJpegStreamIO& operator=(const TJpegStreamIO&) = delete;

  const ZxJpegIO* IO() const { return &io_; }

 private:
  TStream& stream_;
  TProgressRec& progress_;
  ZxJpegIO io_;

  static size_t Read(void* ctx, unsigned char* buf, size_t n) noexcept;
  static size_t Write(void* ctx, const unsigned char* buf, size_t n) noexcept;
  static void Fail(void* ctx, const char* why) noexcept;
};
