// JPEG-compressed strips and tiles (compression 7): each holds an abbreviated JPEG image whose
// tables may sit in the page's JPEGTables; libjpeg decodes it row by row, YCbCr (with its
// subsampling) to RGB, RGB, grey and CMYK as they are.
#pragma once
#include <cstdint>
#include <vector>

#include "codecs/jpeg/jpeg_shim.h"

class TTiffJpegStrip {
 public:
  TTiffJpegStrip() = default;
  ~TTiffJpegStrip();
  TTiffJpegStrip(const TTiffJpegStrip&) = delete;
  TTiffJpegStrip& operator=(const TTiffJpegStrip&) = delete;

  // Starts the strip: `tables` (SOI, tables, EOI; may be empty) then `data` (SOI ... EOI).
  // samples: 1, 3 or 4 components; photometric 6 is converted from YCbCr to RGB. False when
  // the strip is not a JPEG image of at least width x rows with those components.
  bool Begin(const std::vector<uint8_t>& tables, const uint8_t* data, int64_t size, int photometric,
             int samples, int64_t width, int64_t rows);
  // The next row of width x samples bytes; false when it cannot be decoded.
  bool Row(uint8_t* out);

  // Stream access for the libjpeg shim: the tables without their EOI, then the data without
  // its SOI, as one JPEG stream.
  size_t Read(unsigned char* buf, size_t n);
  void Fail(const char* why) { failed_ = why; }

 private:
  const uint8_t* parts_[2] = {nullptr, nullptr};
  int64_t sizes_[2] = {0, 0};
  int part_ = 0;
  int64_t at_ = 0;
  ZxJpegIO io_{};
  ZxJpegDecoder* dec_ = nullptr;
  std::vector<uint8_t> wide_;  // a row of the JPEG image when it is wider than the strip
  int64_t width_ = 0;
  int samples_ = 0;
  const char* failed_ = nullptr;
};
